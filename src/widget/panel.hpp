/*
 * Places a body and an optional side element in a row and passes drawing, events and overlays on
 * to them. Without a side, the layout node is the body's own and has no panel level around it.
 * With one, the node has two children, the body at index 0 and the side at index 1, and the other
 * methods find their layouts by that order. A layout handed to them must therefore come from a
 * panel with the same side present or absent.
 */
#pragma once
// The dashboard's pane grid with an optional side element to its right. The side sees every
// event first; a mouse press outside the pane grid reaches only the side, so a click in the
// configuration panel never also acts on a pane.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "ui/element.hpp"

namespace widget {

namespace detail {
// Inclusive on all four edges: a press exactly on the grid's border belongs to the grid.
inline bool contains_inclusive(const ui::Rectangle& r, ui::Point p) {
  return p.x >= r.x && p.x <= r.right() && p.y >= r.y && p.y <= r.bottom();
}
}  // namespace detail

template <class M>
class Panel final : public ui::Widget<M> {
 public:
  Panel(ui::Element<M> body, std::optional<ui::Element<M>> side, std::uint16_t spacing)
      : body_(std::move(body)), side_(std::move(side)), spacing_(spacing) {}

  ui::Length width() const override { return ui::Length::Fill; }
  ui::Length height() const override { return ui::Length::Fill; }

  ui::Node layout(ui::Renderer& renderer, const ui::Limits& limits) override {
    if (!side_) return body_->layout(renderer, limits);
    // The side is measured first against the full limits, and the body gets what is left: of 1000
    // wide, a side of 300 and a spacing of 8 leave 692.
    ui::Node side = (*side_)->layout(renderer, limits);
    const float gap = spacing_;
    const ui::Size max = limits.max();
    ui::Limits body_limits({0, 0}, {max.width - side.size().width - gap, max.height});
    ui::Node body = body_->layout(renderer, body_limits);
    const ui::Size b = body.size(), s = side.size();
    body.move_to({0, 0});
    side.move_to({b.width + gap, 0});
    // std::max returns its first argument when a comparison with NaN fails, so a NaN body height
    // would spread to the panel. A NaN side height needs no test, as the body's height is then
    // kept.
    const float height = std::isnan(b.height) ? s.height : std::max(b.height, s.height);
    std::vector<ui::Node> children;
    children.push_back(std::move(body));
    children.push_back(std::move(side));
    return ui::Node({s.width + b.width + gap, height}, std::move(children));
  }

  ui::MouseInteraction draw(ui::Renderer& renderer, const ui::Defaults& defaults, ui::Layout layout,
                            ui::Point cursor, const ui::Rectangle& viewport) override {
    if (!side_) return body_->draw(renderer, defaults, layout, cursor, viewport);
    auto body = body_->draw(renderer, defaults, layout.child(0), cursor, viewport);
    auto side = (*side_)->draw(renderer, defaults, layout.child(1), cursor, viewport);
    // The larger enumerator wins, so the order of the values in MouseInteraction decides which
    // cursor shows.
    return std::max(body, side);
  }

  void hash_layout(ui::Hasher& hasher) const override {
    hasher.write(std::string_view("widget::panel"));
    // The spacing narrows the body and shifts the side, so a change to it has to change the hash.
    hasher.write(spacing_);
    body_->hash_layout(hasher);
    if (side_) (*side_)->hash_layout(hasher);
  }

  void describe(ui::Description& out, ui::Layout layout) const override {
    if (!side_) {
      body_->describe(out, layout);
      return;
    }
    out.kind = "panel";
    out.bounds = layout.bounds();
    out.children.resize(2);
    body_->describe(out.children[0], layout.child(0));
    (*side_)->describe(out.children[1], layout.child(1));
  }

  ui::Status on_event(const ui::Event& event, ui::Layout layout, ui::Point cursor,
                      ui::Renderer& renderer, ui::Clipboard& clipboard,
                      ui::Shell<M>& shell) override {
    ui::Status status = ui::Status::Ignored;
    ui::Layout body = layout;
    if (side_) {
      status = (*side_)->on_event(event, layout.child(1), cursor, renderer, clipboard, shell);
      body = layout.child(0);
    }
    // The position is tested for presses alone: moves and releases reach the body wherever the
    // cursor is, so a drag that leaves the grid still gets its release.
    if (is_press(event) && !detail::contains_inclusive(body.bounds(), cursor)) return status;
    return ui::merge(status, body_->on_event(event, body, cursor, renderer, clipboard, shell));
  }

  std::optional<ui::OverlayElement<M>> overlay(ui::Layout layout) override {
    if (!side_) return body_->overlay(layout);
    // The side's overlay takes precedence, and while it has one the body is not asked.
    if (auto side = (*side_)->overlay(layout.child(1))) return side;
    return body_->overlay(layout.child(0));
  }

 private:
  // The button is not looked at, so a press of any mouse button counts.
  static bool is_press(const ui::Event& event) {
    const auto* mouse = std::get_if<ui::mouse::Event>(&event);
    return mouse && std::holds_alternative<ui::mouse::ButtonPressed>(*mouse);
  }

  ui::Element<M> body_;
  std::optional<ui::Element<M>> side_;
  std::uint16_t spacing_;
};

template <class M>
Panel<M> panel(ui::Element<M> body, std::optional<ui::Element<M>> side, std::uint16_t spacing) {
  return Panel<M>(std::move(body), std::move(side), spacing);
}

}  // namespace widget
