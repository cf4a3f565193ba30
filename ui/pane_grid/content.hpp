#pragma once
#include <cmath>
#include <optional>
#include <vector>

#include "ui/element.hpp"
#include "ui/style.hpp"

namespace ui::pane_grid {

// How a pane takes part in the grid's focus: idle while focused, dragging while carried.
enum class Focus : std::uint8_t { Idle, Dragging };

// A pane's title bar: a title, and controls in a row at its right end, shown only while the
// pointer is over the pane. While they are hidden the title may take their room too. A control
// that does not fit whole beside the ones after it (in a narrow pane) is left out: not drawn, and
// deaf to input.
template <class M>
class TitleBar {
 public:
  explicit TitleBar(Element<M> title) : title_(std::move(title)) {}

  // The controls from left to right, `spacing` apart; the leading ones give way first, so the last
  // stays at the pane's right edge.
  TitleBar& controls(std::vector<Element<M>> controls, float spacing = 0) & {
    controls_ = std::move(controls);
    controls_spacing_ = std::isfinite(spacing) && spacing > 0 ? spacing : 0;
    return *this;
  }
  TitleBar&& controls(std::vector<Element<M>> controls, float spacing = 0) && {
    return std::move(this->controls(std::move(controls), spacing));
  }
  TitleBar& controls(Element<M> control) & {
    return controls(std::vector<Element<M>>{std::move(control)});
  }
  TitleBar&& controls(Element<M> control) && { return std::move(controls(std::move(control))); }
  TitleBar& padding(Padding p) & {
    padding_ = p.sanitized();
    return *this;
  }
  TitleBar&& padding(Padding p) && { return std::move(padding(p)); }
  template <ContainerStyleSheet S>
  TitleBar& style(const S& sheet) & {
    style_ = sheet.style();
    return *this;
  }
  template <ContainerStyleSheet S>
  TitleBar&& style(const S& sheet) && {
    return std::move(style(sheet));
  }

  const Element<M>& title() const { return title_; }
  const std::vector<Element<M>>& controls() const { return controls_; }
  float controls_spacing() const { return controls_spacing_; }
  const Padding& padding() const { return padding_; }
  const ContainerStyle& style() const { return style_; }

 private:
  Element<M> title_;
  std::vector<Element<M>> controls_;
  float controls_spacing_ = 0;
  Padding padding_{0};
  ContainerStyle style_;
};

// What a pane shows: an optional title bar above its body, on a container style.
template <class M>
class Content {
 public:
  Content(Element<M> body) : body_(std::move(body)) {}  // NOLINT: a body alone is a content

  Content& title_bar(TitleBar<M> bar) & {
    title_bar_ = std::move(bar);
    return *this;
  }
  Content&& title_bar(TitleBar<M> bar) && { return std::move(title_bar(std::move(bar))); }
  template <ContainerStyleSheet S>
  Content& style(const S& sheet) & {
    style_ = sheet.style();
    return *this;
  }
  template <ContainerStyleSheet S>
  Content&& style(const S& sheet) && {
    return std::move(style(sheet));
  }

  const Element<M>& body() const { return body_; }
  const std::optional<TitleBar<M>>& title_bar() const { return title_bar_; }
  const ContainerStyle& style() const { return style_; }

 private:
  Element<M> body_;
  std::optional<TitleBar<M>> title_bar_;
  ContainerStyle style_;
};

}  // namespace ui::pane_grid
