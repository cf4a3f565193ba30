#pragma once
// A vertical list that scrolls: the wheel and a draggable scroller move the content, which is
// cut to the viewport. The offset is kept in the application's state, which can put it back to
// the top from `update`.
#include <concepts>
#include <optional>

#include "ui/widget/flex.hpp"

namespace ui {

struct ScrollableState {
  float offset = 0;                          // pixels scrolled from the top
  std::optional<float> scroller_grabbed_at;  // where on the scroller it is held, 0 top to 1 bottom

  void snap_to_top() { offset = 0; }
  bool is_scroller_grabbed() const { return scroller_grabbed_at.has_value(); }
};

struct Scroller {
  Color color = Color::rgb8(0x99, 0x99, 0x99);
  float border_radius = 5;
  float border_width = 0;
  Color border_color = Color::TRANSPARENT;
};

struct ScrollbarStyle {
  std::optional<Color> background;
  float border_radius = 5;
  float border_width = 0;
  Color border_color = Color::TRANSPARENT;
  Scroller scroller;
};

template <class S>
concept ScrollbarStyleSheet = requires(const S& s) {
  { s.active() } -> std::convertible_to<ScrollbarStyle>;
  { s.hovered() } -> std::convertible_to<ScrollbarStyle>;
  { s.dragging() } -> std::convertible_to<ScrollbarStyle>;
};

struct DefaultScrollbarStyle {
  ScrollbarStyle active() const { return {}; }
  ScrollbarStyle hovered() const {
    ScrollbarStyle s;
    s.background = Color{0, 0, 0, 0.05f};
    s.scroller.color = Color::rgb8(0x77, 0x77, 0x77);
    return s;
  }
  ScrollbarStyle dragging() const { return hovered(); }
};

namespace detail::scrollable {

inline constexpr float kLine = 60;  // pixels per wheel line

struct Looks {
  ScrollbarStyle active, hovered, dragging;
};

// Where the bar and its scroller sit for a content height; none when everything fits.
struct Bar {
  Rectangle track;
  Rectangle scroller;
  float max_offset = 0;
};
std::optional<Bar> bar(Rectangle bounds, float content_height, float offset, float bar_width,
                       float scroller_width);
float clamp_offset(float offset, float max_offset);
// Moves `offset` the least that brings each part of `content` that asks to be seen
// (`Node::reveal`) into a viewport `height` high, top to bottom, a part taller than it by its
// top, and answers the asks.
void reveal(const Node& content, float height, float& offset);
// The offset that puts the scroller, held at `grabbed_at`, under the pointer.
float offset_for(const Bar& bar, float pointer_y, float grabbed_at);
void draw_bar(Renderer& renderer, const Looks& looks, const ScrollableState& state, const Bar& bar,
              Point cursor);

}  // namespace detail::scrollable

template <class M>
class Scrollable final : public Widget<M> {
 public:
  explicit Scrollable(ScrollableState& state) : state_(&state) {}

  Scrollable& push(Element<M> child) & {
    content_.push(std::move(child));
    return *this;
  }
  Scrollable&& push(Element<M> child) && { return std::move(push(std::move(child))); }
  Scrollable& spacing(float s) & {
    content_.spacing(s);
    return *this;
  }
  Scrollable&& spacing(float s) && { return std::move(spacing(s)); }
  Scrollable& padding(Padding p) & {
    content_.padding(p);
    return *this;
  }
  Scrollable&& padding(Padding p) && { return std::move(padding(p)); }
  Scrollable& align_items(Alignment a) & {
    content_.align_items(a);
    return *this;
  }
  Scrollable&& align_items(Alignment a) && { return std::move(align_items(a)); }
  Scrollable& width(Length w) & {
    width_ = w;
    content_.width(w);
    return *this;
  }
  Scrollable&& width(Length w) && { return std::move(width(w)); }
  Scrollable& height(Length h) & {
    height_ = h;
    return *this;
  }
  Scrollable&& height(Length h) && { return std::move(height(h)); }
  Scrollable& max_height(float h) & {
    max_height_ = h;
    return *this;
  }
  Scrollable&& max_height(float h) && { return std::move(max_height(h)); }
  Scrollable& scrollbar_width(float w) & {
    bar_width_ = w;
    return *this;
  }
  Scrollable&& scrollbar_width(float w) && { return std::move(scrollbar_width(w)); }
  Scrollable& scroller_width(float w) & {
    scroller_width_ = w;
    return *this;
  }
  Scrollable&& scroller_width(float w) && { return std::move(scroller_width(w)); }
  template <ScrollbarStyleSheet S>
  Scrollable& style(const S& sheet) & {
    looks_ = {sheet.active(), sheet.hovered(), sheet.dragging()};
    return *this;
  }
  template <ScrollbarStyleSheet S>
  Scrollable&& style(const S& sheet) && {
    return std::move(style(sheet));
  }

  Length width() const override { return width_; }
  Length height() const override { return height_; }

  ui::Node layout(Renderer& renderer, const Limits& limits) override {
    const Limits own = limits.max_height(max_height_).width(width_).height(height_);
    // The content may be as tall as it likes; the viewport shows a part of it. It is at least as
    // tall as the viewport it fills, so that what fills it reaches the viewport's bottom.
    ui::Node content = content_.layout(
        renderer, Limits({own.min().width, own.fill().height}, {own.max().width, kUnbounded}));
    const Size size = own.resolve(content.size());
    detail::scrollable::reveal(content, size.height, state_->offset);
    std::vector<ui::Node> children;
    children.push_back(std::move(content));
    return ui::Node(size, std::move(children));
  }

  MouseInteraction draw(Renderer& renderer, const Defaults& defaults, Layout layout, Point cursor,
                        const Rectangle&) override {
    const Rectangle bounds = layout.bounds();
    const auto bar = scroll_bar(layout);
    const float offset = bar ? state_->offset : 0;
    const Point inner = content_cursor(bounds, bar, cursor, offset);
    MouseInteraction interaction = MouseInteraction::Idle;
    renderer.with_clip(bounds, [&] {
      renderer.with_translation({0, -offset}, [&] {
        interaction = content_.draw(renderer, defaults, layout.child(0), inner,
                                    bounds.translate({0, offset}));
      });
    });
    if (bar) detail::scrollable::draw_bar(renderer, looks_, *state_, *bar, cursor);
    return interaction;
  }

  void hash_layout(Hasher& h) const override {
    h.write_kind("scrollable", width_, height_, max_height_);
    content_.hash_layout(h);
  }

  void describe(Description& out, Layout layout) const override {
    out.start("scrollable", layout.bounds());
    out.children.resize(1);
    content_.describe(out.children[0], layout.child(0));
  }

  Status on_event(const Event& event, Layout layout, Point cursor, Renderer& renderer,
                  Clipboard& clipboard, Shell<M>& shell) override {
    const Rectangle bounds = layout.bounds();
    const auto bar = scroll_bar(layout);
    if (const auto* mouse_event = std::get_if<mouse::Event>(&event); mouse_event && bar) {
      if (state_->scroller_grabbed_at) {
        if (std::holds_alternative<mouse::CursorMoved>(*mouse_event)) {
          state_->offset =
              detail::scrollable::offset_for(*bar, cursor.y, *state_->scroller_grabbed_at);
          return Status::Captured;
        }
        if (const auto* release = std::get_if<mouse::ButtonReleased>(mouse_event);
            release && release->button == MouseButton::Left) {
          state_->scroller_grabbed_at.reset();
          return Status::Captured;
        }
      }
      if (const auto* press = std::get_if<mouse::ButtonPressed>(mouse_event);
          press && press->button == MouseButton::Left && bar->track.contains(cursor) &&
          bounds.contains(cursor)) {
        // On the scroller it is held where it was pressed; on the track it jumps there, centred.
        const Rectangle& s = bar->scroller;
        const float at = s.contains(cursor) && s.height > 0 ? (cursor.y - s.y) / s.height : 0.5f;
        state_->scroller_grabbed_at = at;
        state_->offset = detail::scrollable::offset_for(*bar, cursor.y, at);
        return Status::Captured;
      }
    }
    const float offset = bar ? state_->offset : 0;
    const Layout content(layout.child(0).node(), Vector{bounds.x, bounds.y});
    // The part of the content that shows, as drawing is given it.
    const Status status = renderer.with_event_viewport(bounds.translate({0, offset}), [&] {
      return content_.on_event(event, content, content_cursor(bounds, bar, cursor, offset),
                               renderer, clipboard, shell);
    });
    if (status == Status::Captured || !bar) return status;
    if (const auto* mouse_event = std::get_if<mouse::Event>(&event)) {
      if (const auto* wheel = std::get_if<mouse::WheelScrolled>(mouse_event);
          wheel && bounds.contains(cursor)) {
        const float by = wheel->delta.unit == mouse::ScrollDelta::Unit::Lines
                             ? wheel->delta.y * detail::scrollable::kLine
                             : wheel->delta.y;
        if (std::isfinite(by))
          state_->offset = detail::scrollable::clamp_offset(state_->offset - by, bar->max_offset);
        return Status::Captured;
      }
    }
    return status;
  }

  std::optional<OverlayElement<M>> overlay(Layout layout) override {
    const Rectangle bounds = layout.bounds();
    const float offset = scroll_bar(layout) ? state_->offset : 0;
    return content_.overlay(Layout(layout.child(0).node(), Vector{bounds.x, bounds.y - offset}));
  }

 private:
  // Also brings an offset from an earlier, longer content back inside the list.
  std::optional<detail::scrollable::Bar> scroll_bar(Layout layout) const {
    const auto bar = detail::scrollable::bar(layout.bounds(), layout.child(0).bounds().height,
                                             state_->offset, bar_width_, scroller_width_);
    state_->offset = bar ? detail::scrollable::clamp_offset(state_->offset, bar->max_offset) : 0;
    return bar;
  }

  // The pointer in the content's unscrolled coordinates; nowhere when off the viewport or on the
  // bar.
  static Point content_cursor(Rectangle bounds, const std::optional<detail::scrollable::Bar>& bar,
                              Point cursor, float offset) {
    if (!bounds.contains(cursor) || (bar && bar->track.contains(cursor))) return kNoCursor;
    return {cursor.x, cursor.y + offset};
  }

  ScrollableState* state_;
  Column<M> content_;
  Length width_ = Length::Shrink;
  Length height_ = Length::Shrink;
  float max_height_ = kUnbounded;
  float bar_width_ = 10;
  float scroller_width_ = 10;
  detail::scrollable::Looks looks_{DefaultScrollbarStyle{}.active(),
                                   DefaultScrollbarStyle{}.hovered(),
                                   DefaultScrollbarStyle{}.dragging()};
};

template <class M>
Scrollable<M> scrollable(ScrollableState& state) {
  return Scrollable<M>(state);
}

}  // namespace ui
