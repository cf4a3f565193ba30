#pragma once
// A drop-down list of labelled rows drawn as an overlay: hover highlights a row, a click picks
// it, the wheel scrolls a long list. The highlighted index lives with the owner, so a widget can
// also move it from the keyboard; a pick goes to the owner's callback, which may return a message.
// The list hangs under its owner, or stands above it where the room below holds less of it than
// the room above; it never reaches past the window, and scrolls where it is longer than its room.
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/element.hpp"
#include "ui/widget/text.hpp"

namespace ui {

// Scroll position of an open list; owners reset it when they reopen the list.
struct MenuState {
  float scroll = 0;
  // The highlighted row the list last scrolled to; a change brings the new row into view.
  std::optional<std::size_t> followed;
  void reset() {
    scroll = 0;
    followed.reset();
  }
};

struct MenuStyle {
  Color text_color = Color::BLACK;
  Color background = Color::WHITE;
  float border_width = 1;
  Color border_color = Color::rgb8(0x7F, 0x7F, 0x7F);
  Color selected_text_color = Color::WHITE;
  Color selected_background = Color::rgb8(0x5E, 0x7B, 0xB6);
};

namespace detail::menu {

// Heights of one row and of the visible list.
struct Metrics {
  float row_height = 0;
  float height = 0;
};

Metrics measure(Renderer& renderer, std::size_t rows, float text_size, Font font,
                const Padding& padding, float max_height);
// Where the list, `metrics.height` tall, goes in a `window`, `under` being the point under its
// owner's bottom-left corner and `owner_height` the owner's height: under the owner where the
// list fits there or the room there is not less than above, else above the owner; in whole rows
// of the room it takes, and inside the window. Cuts `metrics.height` to the room taken.
Point place(Metrics& metrics, Size window, Point under, float owner_height, float width);
// The row under a point of the list's bounds, if any.
std::optional<std::size_t> row_at(Rectangle bounds, Point cursor, float row_height, float scroll,
                                  std::size_t rows);
// Keeps `row` inside the visible part and the scroll inside the list.
void keep_visible(MenuState& state, std::optional<std::size_t> row, const Metrics& metrics,
                  std::size_t rows);
void draw(Renderer& renderer, const MenuStyle& style, const std::vector<std::string>& labels,
          std::optional<std::size_t> highlighted, const MenuState& state, Rectangle bounds,
          float row_height, float text_size, Font font, const Padding& padding, Cut cut);

}  // namespace detail::menu

template <class M>
class Menu final : public OverlayWidget<M> {
 public:
  // `highlighted` belongs to the owner; `on_picked` gets the picked row's index.
  Menu(MenuState& state, std::vector<std::string> labels, std::optional<std::size_t>& highlighted,
       std::function<std::optional<M>(std::size_t)> on_picked, float width)
      : Menu(state, std::make_shared<const std::vector<std::string>>(std::move(labels)),
             highlighted, std::move(on_picked), width) {}
  // Rows an owner keeps between view passes (a long search result list): shared, not copied.
  Menu(MenuState& state, std::shared_ptr<const std::vector<std::string>> labels,
       std::optional<std::size_t>& highlighted,
       std::function<std::optional<M>(std::size_t)> on_picked, float width)
      : state_(&state),
        labels_(labels ? std::move(labels) : std::make_shared<const std::vector<std::string>>()),
        highlighted_(&highlighted),
        on_picked_(std::move(on_picked)),
        width_(std::isfinite(width) && width > 0 ? width : 0) {}

  Menu& padding(Padding p) & {
    padding_ = p.sanitized();
    return *this;
  }
  Menu&& padding(Padding p) && { return std::move(padding(p)); }
  Menu& text_size(float s) & {
    text_size_ = s;
    return *this;
  }
  Menu&& text_size(float s) && { return std::move(text_size(s)); }
  Menu& font(Font f) & {
    font_ = f;
    return *this;
  }
  Menu&& font(Font f) && { return std::move(font(f)); }
  Menu& max_height(float h) & {
    max_height_ = h;
    return *this;
  }
  Menu&& max_height(float h) && { return std::move(max_height(h)); }
  Menu& style(const MenuStyle& s) & {
    style_ = s;
    return *this;
  }
  Menu&& style(const MenuStyle& s) && { return std::move(style(s)); }
  // Where a label too long for its row is cut.
  Menu& cut(Cut c) & {
    cut_ = c;
    return *this;
  }
  Menu&& cut(Cut c) && { return std::move(cut(c)); }
  // The height of the owner the list hangs from: where it opens above, it stands above that.
  Menu& owner_height(float h) & {
    owner_height_ = std::isfinite(h) && h > 0 ? h : 0;
    return *this;
  }
  Menu&& owner_height(float h) && { return std::move(owner_height(h)); }

  ui::Node layout(Renderer& renderer, Size bounds, Point position) override {
    metrics_ =
        detail::menu::measure(renderer, labels_->size(), text_size_, font_, padding_, max_height_);
    const Point at = detail::menu::place(metrics_, bounds, position, owner_height_, width_);
    const bool moved = *highlighted_ != state_->followed;
    state_->followed = *highlighted_;
    detail::menu::keep_visible(*state_, moved ? *highlighted_ : std::nullopt, metrics_,
                               labels_->size());
    ui::Node node(Size{width_, metrics_.height});
    node.move_to(at);
    return node;
  }

  MouseInteraction draw(Renderer& renderer, const Defaults&, Layout layout, Point cursor) override {
    detail::menu::draw(renderer, style_, *labels_, *highlighted_, *state_, layout.bounds(),
                       metrics_.row_height, text_size_, font_, padding_, cut_);
    return layout.bounds().contains(cursor) ? MouseInteraction::Pointer : MouseInteraction::Idle;
  }

  Status on_event(const Event& event, Layout layout, Point cursor, Renderer&, Clipboard&,
                  Shell<M>& shell) override {
    const auto* mouse_event = std::get_if<mouse::Event>(&event);
    const Rectangle bounds = layout.bounds();
    if (!mouse_event || !bounds.contains(cursor)) return Status::Ignored;
    const auto row =
        detail::menu::row_at(bounds, cursor, metrics_.row_height, state_->scroll, labels_->size());
    if (std::holds_alternative<mouse::CursorMoved>(*mouse_event)) {
      if (row) *highlighted_ = row;
      return Status::Ignored;  // widgets beneath still learn where the pointer went
    }
    if (const auto* press = std::get_if<mouse::ButtonPressed>(mouse_event)) {
      if (press->button == MouseButton::Left && row) {
        *highlighted_ = row;
        if (auto message = on_picked_(*row)) shell.publish(std::move(*message));
      }
      return Status::Captured;
    }
    if (const auto* wheel = std::get_if<mouse::WheelScrolled>(mouse_event)) {
      const float by = wheel->delta.unit == mouse::ScrollDelta::Unit::Lines
                           ? wheel->delta.y * metrics_.row_height
                           : wheel->delta.y;
      if (std::isfinite(by)) state_->scroll -= by;
      detail::menu::keep_visible(*state_, std::nullopt, metrics_, labels_->size());
      return Status::Captured;
    }
    return Status::Ignored;
  }

 private:
  MenuState* state_;
  std::shared_ptr<const std::vector<std::string>> labels_;
  std::optional<std::size_t>* highlighted_;
  std::function<std::optional<M>(std::size_t)> on_picked_;
  float width_;
  Padding padding_{5};
  float text_size_ = kDefaultTextSize;
  Font font_ = Font::DEFAULT;
  float max_height_ = kUnbounded;
  MenuStyle style_;
  Cut cut_ = Cut::End;
  float owner_height_ = 0;
  detail::menu::Metrics metrics_;
};

// The menu as an overlay at `position` (usually the bottom-left corner of its owner).
template <class M>
OverlayElement<M> menu_overlay(Point position, Menu<M> menu) {
  return OverlayElement<M>(position, std::make_unique<Menu<M>>(std::move(menu)));
}

}  // namespace ui
