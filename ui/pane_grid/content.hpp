#pragma once
#include <optional>

#include "ui/element.hpp"
#include "ui/style.hpp"

namespace ui::pane_grid {

// How a pane takes part in the grid's focus: idle while focused, dragging while carried.
enum class Focus : std::uint8_t { Idle, Dragging };

// A pane's title bar: a title, and controls shown only while the pointer is over the pane.
template <class M>
class TitleBar {
 public:
  explicit TitleBar(Element<M> title) : title_(std::move(title)) {}

  TitleBar& controls(Element<M> controls) & {
    controls_ = std::move(controls);
    return *this;
  }
  TitleBar&& controls(Element<M> controls) && {
    return std::move(this->controls(std::move(controls)));
  }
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
  const std::optional<Element<M>>& controls() const { return controls_; }
  const Padding& padding() const { return padding_; }
  const ContainerStyle& style() const { return style_; }

 private:
  Element<M> title_;
  std::optional<Element<M>> controls_;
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
