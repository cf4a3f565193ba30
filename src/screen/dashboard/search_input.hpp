#pragma once
// A text field that filters a SearchList while the user types and shows the matches in a
// drop-down list under it (above it, where the window has more room there) while it has the
// focus. Up, Down and Enter move through the matches and choose one, as does a click on a row;
// the only message it sends is the chosen entry's.
#include <functional>
#include <string>
#include <string_view>

#include "src/screen/dashboard/search.hpp"
#include "src/style/pick_list.hpp"
#include "src/style/text_input.hpp"
#include "src/theme/palette.hpp"
#include "ui/element.hpp"
#include "ui/style.hpp"
#include "ui/widget/menu.hpp"
#include "ui/widget/text_input.hpp"

namespace dashboard {

template <class M, class T>
class SearchInput final : public ui::Widget<M> {
 public:
  // `value` is shown while the field is neither focused nor holds a query.
  SearchInput(SearchList<T>& list, std::string_view placeholder, std::string_view value,
              std::function<M(T)> choose)
      : list_(&list), choose_(std::move(choose)) {
    core_.state = &list.input;
    core_.placeholder = std::string(placeholder);
    core_.value =
        list.input.is_focused() || !list.query().empty() ? list.query() : std::string(value);
  }

  SearchInput& padding(ui::Padding p) & {
    core_.padding = p.sanitized();
    return *this;
  }
  SearchInput&& padding(ui::Padding p) && { return std::move(padding(p)); }
  SearchInput& width(ui::Length w) & {
    core_.width = w;
    return *this;
  }
  SearchInput&& width(ui::Length w) && { return std::move(width(w)); }
  template <ui::TextInputStyleSheet S>
  SearchInput& style(const S& sheet) & {
    core_.looks = ui::TextInputLooks::from(sheet);
    return *this;
  }
  template <ui::TextInputStyleSheet S>
  SearchInput&& style(const S& sheet) && {
    return std::move(style(sheet));
  }
  SearchInput& menu_style(const ui::MenuStyle& s) & {
    menu_style_ = s;
    return *this;
  }
  SearchInput&& menu_style(const ui::MenuStyle& s) && { return std::move(menu_style(s)); }

  ui::Length width() const override { return core_.width; }
  ui::Length height() const override { return ui::Length::Shrink; }
  ui::Node layout(ui::Renderer& r, const ui::Limits& limits) override {
    return core_.layout(r, limits);
  }
  ui::MouseInteraction draw(ui::Renderer& r, const ui::Defaults&, ui::Layout l, ui::Point cursor,
                            const ui::Rectangle&) override {
    return core_.draw(r, l, cursor);
  }
  void hash_layout(ui::Hasher& h) const override { core_.hash_layout(h); }
  void describe(ui::Description& out, ui::Layout l) const override {
    core_.describe(out, l);
    out.kind = "search_input";
  }

  ui::Status on_event(const ui::Event& event, ui::Layout layout, ui::Point cursor,
                      ui::Renderer& renderer, ui::Clipboard& clipboard,
                      ui::Shell<M>& shell) override {
    SearchList<T>& list = *list_;
    ui::Status status = ui::Status::Ignored;
    // The toolkit hides the pointer from the view beneath an open overlay; such mouse events
    // belong to the drop-down list and must not take the focus from the field.
    const bool over_list = list.input.is_focused() &&
                           std::holds_alternative<ui::mouse::Event>(event) && cursor.x < 0 &&
                           cursor.y < 0;
    if (!over_list) {
      const bool was_focused = list.input.is_focused();
      auto outcome = core_.on_event(event, layout, cursor, renderer, clipboard);
      status = outcome.status;
      if (!was_focused && list.input.is_focused()) core_.value = list.query();
      if (outcome.changed) {
        core_.value = *outcome.changed;
        list.set_query(std::move(*outcome.changed));
      }
      if (list.input.is_focused() && navigate(event)) status = ui::Status::Captured;
    }
    if (auto message = finish_pick()) {
      shell.publish(std::move(*message));
      core_.value = list.query();
    }
    return status;
  }

  std::optional<ui::OverlayElement<M>> overlay(ui::Layout layout) override {
    if (!list_->input.is_focused()) return std::nullopt;
    const ui::Rectangle bounds = layout.bounds();
    SearchList<T>* list = list_;
    auto shown = list->result_labels();
    auto choose = choose_;
    ui::Menu<M> menu(
        list->list, shown, list->highlighted,
        [list, shown, choose](std::size_t row) -> std::optional<M> {
          // Rows of an earlier set of matches (two clicks in one batch) choose nothing.
          if (list->result_labels() != shown || row >= list->results().size()) return std::nullopt;
          list->picked = list->entries()[list->results()[row]];
          auto picked = list->take_picked();
          return choose(std::move(*picked));
        },
        bounds.width);
    menu.padding(core_.padding).font(core_.font).style(menu_style_).owner_height(bounds.height);
    return ui::menu_overlay<M>({bounds.x, bounds.bottom()}, std::move(menu));
  }

 private:
  // Up, Down and Enter while the field has the focus; true when the key was one of them.
  bool navigate(const ui::Event& event) {
    const auto* keys = std::get_if<ui::keyboard::Event>(&event);
    const auto* press = keys ? std::get_if<ui::keyboard::KeyPressed>(keys) : nullptr;
    if (!press) return false;
    SearchList<T>& list = *list_;
    switch (press->key) {
      case ui::KeyCode::Up:
        list.highlight_previous();
        return true;
      case ui::KeyCode::Down:
        list.highlight_next();
        return true;
      case ui::KeyCode::Enter:
        if (auto entry = list.highlighted_entry()) list.picked = list.entries()[*entry];
        return true;
      default:
        return false;
    }
  }

  std::optional<M> finish_pick() {
    auto picked = list_->take_picked();
    if (!picked) return std::nullopt;
    return choose_(std::move(*picked));
  }

  SearchList<T>* list_;
  std::function<M(T)> choose_;
  ui::detail::TextInputCore core_;
  ui::MenuStyle menu_style_;
};

template <class M, class T, class F>
SearchInput<M, T> search_input(SearchList<T>& list, std::string_view placeholder,
                               std::string_view value, F choose) {
  return SearchInput<M, T>(list, placeholder, value, std::function<M(T)>(std::move(choose)));
}

// The field in the palette's colours, its drop-down list like a pick list's.
template <class M, class T>
SearchInput<M, T> themed_text_input(SearchInput<M, T> input, const Palette& palette) {
  return std::move(input)
      .style(ThemedTextInputStyle{palette})
      .menu_style(PickListStyle{palette}.menu());
}

}  // namespace dashboard
