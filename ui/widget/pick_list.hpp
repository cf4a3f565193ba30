/*
 * Turns a press on the field into an open flag in `PickListState`, and that flag into a `Menu`
 * overlay when `overlay` is next asked for. The state belongs to the caller and is held by
 * pointer, so it must outlive both the widget and the menu. The menu writes its highlight and
 * scroll position straight into that state, and reports a pick by row index. The index leads back
 * to the option, which `on_selected` turns into the message. The widget never changes its own
 * selection: a new one shows once the widget is built again with it.
 */
#pragma once
// A field showing the selected option; a press opens the list of options under it (above it,
// where the window has more room there), as wide as the field. Hovering highlights a row, a click
// picks it and closes the list; Escape or a press anywhere else closes it without a choice.
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/widget/menu.hpp"

namespace ui {

// What has to last while widgets are rebuilt. The field and the open menu both write to it.
struct PickListState {
  bool is_open = false;
  // Index of the highlighted row. Opening sets it to the selected option, then the menu moves it
  // with the pointer.
  std::optional<std::size_t> hovered;
  MenuState menu;
  // Drops highlight and scroll along with the flag, so nothing of this opening carries over to the
  // next.
  void close() {
    is_open = false;
    hovered.reset();
    menu.reset();
  }
};

struct PickListStyle {
  Color text_color = Color::BLACK;
  Color background = Color::rgb8(0xEE, 0xEE, 0xEE);
  float border_radius = 0;
  float border_width = 1;
  Color border_color = Color::rgb8(0xAA, 0xAA, 0xAA);
  float icon_size = 0.5f;  // the arrow's width as a share of the text size
};

template <class S>
concept PickListStyleSheet = requires(const S& s) {
  { s.active() } -> std::convertible_to<PickListStyle>;
  { s.hovered() } -> std::convertible_to<PickListStyle>;
  { s.menu() } -> std::convertible_to<MenuStyle>;
};

struct DefaultPickListStyle {
  PickListStyle active() const { return {}; }
  PickListStyle hovered() const {
    PickListStyle s;
    s.border_color = Color::BLACK;
    return s;
  }
  MenuStyle menu() const { return {}; }
};

namespace detail::pick_list {

// The sheet's answers as plain values, so the drawing code need not be a template over the sheet's
// type.
struct Looks {
  PickListStyle active, hovered;
  MenuStyle menu;
};

// Height of the field and the width a Shrink field needs for its longest label.
Size measure(Renderer& renderer, const std::vector<std::string>& labels, float text_size, Font font,
             const Padding& padding);
MouseInteraction draw(Renderer& renderer, const Looks& looks, const PickListState& state,
                      const std::string* selected, Rectangle bounds, Point cursor, float text_size,
                      Font font, const Padding& padding, Cut cut);

// The option's display text: a string, or whatever `to_string` makes of it.
template <class T>
std::string label_of(const T& value) {
  if constexpr (std::convertible_to<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else {
    // Unqualified on purpose of lookup by argument: an enum or class finds a `to_string` declared
    // in its own namespace.
    return to_string(value);
  }
}

}  // namespace detail::pick_list

template <class M, class T>
class PickList final : public Widget<M> {
 public:
  // `label` is called once per option here and not stored, so later changes to what it would
  // return do not show in this widget.
  PickList(PickListState& state, std::vector<T> options, std::optional<T> selected,
           std::function<M(T)> on_selected,
           std::function<std::string(const T&)> label = &detail::pick_list::label_of<T>)
      : state_(&state), shared_(std::make_shared<Shared>()) {
    shared_->options = std::move(options);
    shared_->on_selected = std::move(on_selected);
    for (const T& option : shared_->options) {
      // The label count before the push is the index of this option. Among equal options the last
      // wins: for A, B, A with A selected, the index goes from 0 to 2. A selected value that
      // matches no option leaves the index empty, and the field shows no text.
      if (selected && option == *selected) selected_ = shared_->labels.size();
      shared_->labels.push_back(label(option));
    }
  }

  PickList& font(Font f) & {
    font_ = f;
    return *this;
  }
  // Inside an `&&` setter `*this` is an lvalue, so the inner call takes the `&` overload instead
  // of calling itself. The same holds for the setters below.
  PickList&& font(Font f) && { return std::move(font(f)); }
  PickList& padding(Padding p) & {
    padding_ = p.sanitized();
    return *this;
  }
  PickList&& padding(Padding p) && { return std::move(padding(p)); }
  PickList& text_size(float s) & {
    text_size_ = s;
    return *this;
  }
  PickList&& text_size(float s) && { return std::move(text_size(s)); }
  PickList& width(Length w) & {
    width_ = w;
    return *this;
  }
  PickList&& width(Length w) && { return std::move(width(w)); }
  // Where a label too long for the field or the list is cut.
  PickList& cut(Cut c) & {
    cut_ = c;
    return *this;
  }
  PickList&& cut(Cut c) && { return std::move(cut(c)); }
  template <PickListStyleSheet S>
  PickList& style(const S& sheet) & {
    // The sheet is asked at once and not kept, so a temporary will do.
    looks_ = {sheet.active(), sheet.hovered(), sheet.menu()};
    return *this;
  }
  template <PickListStyleSheet S>
  PickList&& style(const S& sheet) && {
    return std::move(style(sheet));
  }

  Length width() const override { return width_; }
  Length height() const override { return Length::Shrink; }

  // The intrinsic width covers the longest of all labels, not just the selected one, so a Shrink
  // field keeps its width when the selection changes.
  ui::Node layout(Renderer& renderer, const Limits& limits) override {
    const Size intrinsic =
        detail::pick_list::measure(renderer, shared_->labels, text_size_, font_, padding_);
    return ui::Node(limits.width(width_).height(Length::Shrink).resolve(intrinsic));
  }

  MouseInteraction draw(Renderer& renderer, const Defaults&, Layout layout, Point cursor,
                        const Rectangle&) override {
    const std::string* selected = selected_ ? &shared_->labels[*selected_] : nullptr;
    return detail::pick_list::draw(renderer, looks_, *state_, selected, layout.bounds(), cursor,
                                   text_size_, font_, padding_, cut_);
  }

  void hash_layout(Hasher& h) const override {
    h.write_kind("pick_list", width_, padding_, text_size_);
    for (const auto& label : shared_->labels) h.write(std::string_view(label));
  }

  void describe(Description& out, Layout layout) const override {
    out.start("pick_list", layout.bounds());
    out.text = selected_ ? shared_->labels[*selected_] : std::string();
  }

  Status on_event(const Event& event, Layout layout, Point cursor, Renderer&, Clipboard&,
                  Shell<M>&) override {
    if (const auto* keys = std::get_if<keyboard::Event>(&event)) {
      const auto* press = std::get_if<keyboard::KeyPressed>(keys);
      // Escape is captured only while the list is open; otherwise it stays available to other
      // handlers.
      if (press && press->key == KeyCode::Escape && state_->is_open) {
        state_->close();
        return Status::Captured;
      }
      return Status::Ignored;
    }
    const auto* mouse_event = std::get_if<mouse::Event>(&event);
    const auto* press = mouse_event ? std::get_if<mouse::ButtonPressed>(mouse_event) : nullptr;
    // Other buttons do nothing here, even with the list open.
    if (!press || press->button != MouseButton::Left) return Status::Ignored;
    const bool inside = layout.bounds().contains(cursor);
    if (state_->is_open) {
      // A press on the field or anywhere else closes the list; only the field keeps the press.
      state_->close();
      return inside ? Status::Captured : Status::Ignored;
    }
    if (!inside) return Status::Ignored;
    state_->is_open = true;
    state_->hovered = selected_;
    // With `followed` empty, the menu's first layout takes a selected row for a moved highlight
    // and scrolls it into view. With no selection both are empty and the list starts at its top.
    state_->menu.reset();
    return Status::Captured;
  }

  std::optional<OverlayElement<M>> overlay(Layout layout) override {
    if (!state_->is_open) return std::nullopt;
    const Rectangle bounds = layout.bounds();
    // The callback captures these copies rather than `this`, so it still has the options and the
    // state if the widget goes before the menu does.
    auto shared = shared_;
    PickListState* state = state_;
    Menu<M> list(
        state_->menu, shared_->labels, state_->hovered,
        [shared, state](std::size_t i) -> std::optional<M> {
          // An index past the options yields no message and leaves the list open.
          if (i >= shared->options.size()) return std::nullopt;
          // Closing comes before the handler, which therefore finds the list already shut if it
          // looks at the state.
          state->close();
          return shared->on_selected(shared->options[i]);
        },
        bounds.width);
    // Rows take the field's own text settings. The height tells the menu how far up to go when it
    // opens above the field.
    list.padding(padding_)
        .text_size(text_size_)
        .font(font_)
        .style(looks_.menu)
        .cut(cut_)
        .owner_height(bounds.height);
    return menu_overlay<M>({bounds.x, bounds.bottom()}, std::move(list));
  }

 private:
  // Kept alive by the open menu as long as it needs the options.
  struct Shared {
    // `labels[i]` is the text of `options[i]`. Both are filled in the constructor and must keep
    // the same order and length, since a picked row's index is used on the options.
    std::vector<T> options;
    std::vector<std::string> labels;
    std::function<M(T)> on_selected;
  };

  PickListState* state_;
  std::shared_ptr<Shared> shared_;
  // Index into both lists of `shared_`, empty when nothing is selected.
  std::optional<std::size_t> selected_;
  Font font_ = Font::DEFAULT;
  Padding padding_{5};
  float text_size_ = kDefaultTextSize;
  Length width_ = Length::Shrink;
  Cut cut_ = Cut::End;
  detail::pick_list::Looks looks_{DefaultPickListStyle{}.active(), DefaultPickListStyle{}.hovered(),
                                  DefaultPickListStyle{}.menu()};
};

// `M` cannot be deduced and has to be named by the caller. `T` comes from the arguments, so a bare
// `std::nullopt` for `selected` needs `T` named as well. Labels come from `label_of`; another
// labelling goes through the constructor.
template <class M, class T, class F>
PickList<M, T> pick_list(PickListState& state, std::vector<T> options, std::optional<T> selected,
                         F on_selected) {
  return PickList<M, T>(state, std::move(options), std::move(selected), std::move(on_selected));
}

}  // namespace ui
