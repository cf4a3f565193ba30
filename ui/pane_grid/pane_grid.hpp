#pragma once
// The pane grid widget: lays the panes of a grid state out with spacing between them, focuses
// the pane a press lands in, carries panes by their title bars, moves dividers, and hands Ctrl
// key presses of an idle, focused grid to the application.
#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "ui/element.hpp"
#include "ui/pane_grid/content.hpp"
#include "ui/pane_grid/hit.hpp"
#include "ui/pane_grid/state.hpp"

namespace ui::pane_grid {

namespace detail {

// Lays one pane out at `region`: the title bar above the body. The title bar's node holds the
// title in all of the bar's room, the title in the room the controls leave, and the controls that
// fit whole at the bar's right end (see `TitleBarParts`).
template <class M>
ui::Node layout_pane(Renderer& renderer, const Content<M>& content, Rectangle region);
// Feeds the split tree into a layout hash.
void hash_tree(Hasher& hasher, const Node& node);

// The laid-out parts of a pane's title bar.
struct TitleBarParts {
  Layout bar;
  Layout title;         // in the whole bar: shown while the controls are hidden
  Layout narrow_title;  // left of the controls that fit
  Layout controls;      // a child per control that fits whole: the last ones
  Layout left_out;      // a child per control before them, never drawn

  explicit TitleBarParts(Layout pane);
  // Index of the first control that fits.
  std::size_t first_shown() const { return left_out.child_count(); }
  // The controls that fit show while the pointer is over the pane.
  bool controls_shown(Layout pane, Point cursor) const {
    return controls.child_count() > 0 && pane.bounds().contains(cursor);
  }
};

void draw_style(Renderer& renderer, const ContainerStyle& style, ui::Rectangle bounds);
MouseInteraction resize_interaction(Axis axis);

}  // namespace detail

template <class M>
class PaneGrid final : public Widget<M> {
 public:
  // Builds each pane's content with `view(pane, state, focus)`.
  template <class T, class F>
  PaneGrid(State<T>& state, F&& view) : internal_(&state.internal()) {
    const Action& action = state.action();
    const auto focused = action.focus();
    const auto* dragging = std::get_if<Action::Dragging>(&action.value);
    for (auto& [pane, value] : state.panes()) {
      std::optional<Focus> focus;
      if (focused == pane)
        focus = dragging && dragging->pane == pane ? Focus::Dragging : Focus::Idle;
      panes_.push_back(pane);
      contents_.push_back(view(pane, value, focus));
    }
  }

  PaneGrid& width(Length w) & {
    width_ = w;
    return *this;
  }
  PaneGrid&& width(Length w) && { return std::move(width(w)); }
  PaneGrid& height(Length h) & {
    height_ = h;
    return *this;
  }
  PaneGrid&& height(Length h) && { return std::move(height(h)); }
  PaneGrid& spacing(float s) & {
    spacing_ = std::isfinite(s) && s > 0 ? s : 0;
    return *this;
  }
  PaneGrid&& spacing(float s) && { return std::move(spacing(s)); }
  // Carrying a pane by its title bar reports Picked, then Dropped or Canceled.
  PaneGrid& on_drag(std::function<M(DragEvent)> f) & {
    on_drag_ = std::move(f);
    return *this;
  }
  PaneGrid&& on_drag(std::function<M(DragEvent)> f) && { return std::move(on_drag(std::move(f))); }
  // Dragging a divider grabbed within `leeway` of its line reports the new ratio.
  PaneGrid& on_resize(float leeway, std::function<M(ResizeEvent)> f) & {
    leeway_ = leeway;
    on_resize_ = std::move(f);
    return *this;
  }
  PaneGrid&& on_resize(float leeway, std::function<M(ResizeEvent)> f) && {
    return std::move(on_resize(leeway, std::move(f)));
  }
  // Called for key presses with Ctrl held while a pane is focused and the grid idle, unless a
  // widget inside took the key or a text input anywhere in the view holds the keyboard focus. It
  // is given the focused pane: the message can name the pane the key was meant for, whatever the
  // events after it do to the focus before the message is applied.
  using KeyHandler = std::function<std::optional<M>(Pane, KeyCode, Modifiers)>;
  PaneGrid& on_key_press(KeyHandler f) & {
    on_key_ = std::move(f);
    return *this;
  }
  PaneGrid&& on_key_press(KeyHandler f) && { return std::move(on_key_press(std::move(f))); }

  Length width() const override { return width_; }
  Length height() const override { return height_; }

  ui::Node layout(Renderer& renderer, const Limits& limits) override {
    Size size = limits.width(width_).height(height_).resolve({0, 0});
    if (!std::isfinite(size.width)) size.width = 0;
    if (!std::isfinite(size.height)) size.height = 0;
    pane_grid::layout(internal_->layout(), {0, 0, size.width, size.height}, spacing_, regions_,
                      splits_);
    slots_.clear();
    std::vector<ui::Node> children;
    for (const auto& region : regions_) {
      const auto index = content_index(region.pane);
      if (!index) continue;
      slots_.push_back(*index);
      const auto& r = region.bounds;
      children.push_back(
          detail::layout_pane(renderer, contents_[*index], {r.x, r.y, r.width, r.height}));
    }
    return ui::Node(size, std::move(children));
  }

  MouseInteraction draw(Renderer& renderer, const Defaults& defaults, Layout layout, Point cursor,
                        const ui::Rectangle& viewport) override {
    MouseInteraction interaction = MouseInteraction::Idle;
    for (std::size_t i = 0; i < slots_.size() && i < layout.child_count(); ++i) {
      const Content<M>& content = contents_[slots_[i]];
      const Layout pane = layout.child(i);
      const ui::Rectangle bounds = pane.bounds();
      detail::draw_style(renderer, content.style(), bounds);
      Defaults inner{content.style().text_color.value_or(defaults.text_color)};
      std::size_t body = 0;
      if (const auto& bar = content.title_bar()) {
        const detail::TitleBarParts parts(pane);
        detail::draw_style(renderer, bar->style(), parts.bar.bounds());
        Defaults bar_defaults{bar->style().text_color.value_or(inner.text_color)};
        const bool shown = parts.controls_shown(pane, cursor);
        interaction =
            std::max(interaction, bar->title()->draw(renderer, bar_defaults,
                                                     shown ? parts.narrow_title : parts.title,
                                                     cursor, viewport));
        if (shown)
          for (std::size_t c = 0; c < parts.controls.child_count(); ++c)
            interaction = std::max(interaction, bar->controls()[parts.first_shown() + c]->draw(
                                                    renderer, bar_defaults, parts.controls.child(c),
                                                    cursor, viewport));
        if (on_drag_ && grabs_title(pane, content, cursor))
          interaction = std::max(interaction, MouseInteraction::Grab);
        body = 1;
      }
      const Layout body_layout = pane.child(body);
      renderer.with_clip(body_layout.bounds(), [&] {
        interaction = std::max(
            interaction, content.body()->draw(renderer, inner, body_layout, cursor, viewport));
      });
    }
    const Action& action = internal_->action();
    if (const auto* dragging = std::get_if<Action::Dragging>(&action.value)) {
      if (auto target = pane_under(layout, cursor); target && *target != dragging->pane) {
        for (std::size_t i = 0; i < slots_.size(); ++i)
          if (panes_[slots_[i]] == *target)
            renderer.fill_quad(
                {layout.child(i).bounds(), Color{1, 1, 1, 0.15f}, 0, 1, Color{1, 1, 1, 0.4f}});
      }
      return MouseInteraction::Grabbing;
    }
    if (const auto* resizing = std::get_if<Action::Resizing>(&action.value))
      return detail::resize_interaction(resizing->axis);
    if (on_resize_ && layout.bounds().contains(cursor)) {
      const ui::Rectangle b = layout.bounds();
      if (const auto* split = split_at(splits_, cursor.x - b.x, cursor.y - b.y, leeway_))
        return detail::resize_interaction(split->axis);
    }
    return interaction;
  }

  void hash_layout(Hasher& h) const override {
    h.write_kind("pane_grid", width_, height_, spacing_);
    detail::hash_tree(h, internal_->layout());
    for (const auto& c : contents_) {
      if (const auto& bar = c.title_bar()) {
        h.write(bar->padding());
        h.write(bar->controls_spacing());
        bar->title()->hash_layout(h);
        for (const auto& control : bar->controls()) control->hash_layout(h);
      }
      c.body()->hash_layout(h);
    }
  }

  void describe(Description& out, Layout layout) const override {
    out.start("pane_grid", layout.bounds());
    out.children.resize(slots_.size());
    for (std::size_t i = 0; i < slots_.size() && i < layout.child_count(); ++i) {
      const Content<M>& content = contents_[slots_[i]];
      const Layout pane = layout.child(i);
      Description& d = out.children[i];
      d.kind = "pane";
      d.bounds = pane.bounds();
      std::size_t body = 0;
      if (const auto& bar = content.title_bar()) {
        // The title in the whole bar, then the controls that fit (the hover shows them).
        const detail::TitleBarParts parts(pane);
        Description title_bar;
        title_bar.start("title_bar", parts.bar.bounds());
        title_bar.children.resize(1);
        bar->title()->describe(title_bar.children[0], parts.title);
        if (parts.controls.child_count() > 0) {
          Description& controls = title_bar.children.emplace_back();
          controls.start("controls", parts.controls.bounds());
          controls.children.resize(parts.controls.child_count());
          for (std::size_t c = 0; c < parts.controls.child_count(); ++c)
            bar->controls()[parts.first_shown() + c]->describe(controls.children[c],
                                                               parts.controls.child(c));
        }
        d.children.push_back(std::move(title_bar));
        body = 1;
      }
      d.children.emplace_back();
      content.body()->describe(d.children.back(), pane.child(body));
    }
  }

  Status on_event(const Event& event, Layout layout, Point cursor, Renderer& renderer,
                  Clipboard& clipboard, Shell<M>& shell) override {
    const ui::Rectangle bounds = layout.bounds();
    const Point local{cursor.x - bounds.x, cursor.y - bounds.y};
    if (const auto* mouse_event = std::get_if<mouse::Event>(&event)) {
      if (const auto* press = std::get_if<mouse::ButtonPressed>(mouse_event);
          press && press->button == MouseButton::Left && bounds.contains(cursor)) {
        if (on_resize_) {
          if (const auto* split = split_at(splits_, local.x, local.y, leeway_)) {
            internal_->set_action(
                Action{Action::Resizing{split->split, split->axis, internal_->active()}});
            return Status::Captured;
          }
        }
        if (auto pane = pane_under(layout, cursor)) {
          // The pane is focused before anything inside it sees the press.
          internal_->focus(*pane);
          Status status = deliver(event, layout, cursor, renderer, clipboard, shell);
          if (status == Status::Ignored && on_drag_) {
            for (std::size_t i = 0; i < slots_.size(); ++i) {
              if (panes_[slots_[i]] != *pane) continue;
              if (!grabs_title(layout.child(i), contents_[slots_[i]], cursor)) break;
              internal_->set_action(Action{Action::Dragging{*pane, pane}});
              shell.publish(on_drag_(DragEvent{DragEvent::Picked{*pane}}));
              return Status::Captured;
            }
          }
          return status;
        }
      }
      const Action& action = internal_->action();
      if (const auto* resizing = std::get_if<Action::Resizing>(&action.value)) {
        if (std::holds_alternative<mouse::CursorMoved>(*mouse_event)) {
          for (const auto& split : splits_) {
            if (split.split != resizing->split) continue;
            if (on_resize_)
              shell.publish(
                  on_resize_(ResizeEvent{split.split, ratio_at(split, local.x, local.y)}));
            return Status::Captured;
          }
        }
        if (released(*mouse_event)) {
          internal_->set_action(Action{Action::Idle{resizing->focus}});
          return Status::Captured;
        }
      }
      if (const auto* dragging = std::get_if<Action::Dragging>(&action.value);
          dragging && released(*mouse_event)) {
        const Pane carried = dragging->pane;
        const auto focus = dragging->focus;
        const auto target = pane_under(layout, cursor);
        internal_->set_action(Action{Action::Idle{focus}});
        if (on_drag_) {
          shell.publish(on_drag_(target ? DragEvent{DragEvent::Dropped{carried, *target}}
                                        : DragEvent{DragEvent::Canceled{carried}}));
        }
        return Status::Captured;
      }
    }
    Status status = deliver(event, layout, cursor, renderer, clipboard, shell);
    if (const auto* keys = std::get_if<keyboard::Event>(&event)) {
      const auto* press = std::get_if<keyboard::KeyPressed>(keys);
      const auto focus = internal_->idle_focus();
      if (press && status == Status::Ignored && on_key_ && press->modifiers.control &&
          !renderer.text_input_focused() && focus) {
        if (auto message = on_key_(*focus, press->key, press->modifiers)) {
          shell.publish(std::move(*message));
          return Status::Captured;
        }
      }
    }
    return status;
  }

  std::optional<OverlayElement<M>> overlay(Layout layout) override {
    for (std::size_t i = 0; i < slots_.size() && i < layout.child_count(); ++i) {
      const Content<M>& content = contents_[slots_[i]];
      const Layout pane = layout.child(i);
      std::size_t body = 0;
      if (const auto& bar = content.title_bar()) {
        const detail::TitleBarParts parts(pane);
        if (auto o = bar->title()->overlay(parts.title)) return o;
        for (std::size_t c = 0; c < parts.controls.child_count(); ++c)
          if (auto o = bar->controls()[parts.first_shown() + c]->overlay(parts.controls.child(c)))
            return o;
        body = 1;
      }
      if (auto o = content.body()->overlay(pane.child(body))) return o;
    }
    return std::nullopt;
  }

 private:
  static bool released(const mouse::Event& event) {
    const auto* release = std::get_if<mouse::ButtonReleased>(&event);
    return release && release->button == MouseButton::Left;
  }

  std::optional<std::size_t> content_index(Pane pane) const {
    for (std::size_t i = 0; i < panes_.size(); ++i)
      if (panes_[i] == pane) return i;
    return std::nullopt;
  }

  std::optional<Pane> pane_under(Layout layout, Point cursor) const {
    if (!layout.bounds().contains(cursor)) return std::nullopt;
    for (std::size_t i = 0; i < slots_.size() && i < layout.child_count(); ++i)
      if (layout.child(i).bounds().contains(cursor)) return panes_[slots_[i]];
    return std::nullopt;
  }

  // Whether a press at `cursor` would pick the pane up: on its title bar, off its controls shown.
  static bool grabs_title(Layout pane, const Content<M>& content, Point cursor) {
    const auto& bar = content.title_bar();
    if (!bar || !pane.child(0).bounds().contains(cursor)) return false;
    const detail::TitleBarParts parts(pane);
    for (std::size_t c = 0; c < parts.controls.child_count(); ++c)
      if (parts.controls.child(c).bounds().contains(cursor)) return false;
    return true;
  }

  // Hands an event to every pane's elements as they are drawn: the title as shown, and the
  // pointer to the controls only while they show and only to those that fit.
  Status deliver(const Event& event, Layout layout, Point cursor, Renderer& renderer,
                 Clipboard& clipboard, Shell<M>& shell) {
    Status status = Status::Ignored;
    for (std::size_t i = 0; i < slots_.size() && i < layout.child_count(); ++i) {
      const Content<M>& content = contents_[slots_[i]];
      const Layout pane = layout.child(i);
      std::size_t body = 0;
      if (const auto& bar = content.title_bar()) {
        const detail::TitleBarParts parts(pane);
        const bool shown = parts.controls_shown(pane, cursor);
        status =
            merge(status, bar->title()->on_event(event, shown ? parts.narrow_title : parts.title,
                                                 cursor, renderer, clipboard, shell));
        // Hidden or left out, a control still hears that the pointer is nowhere near it: a press
        // it took before it went cannot click it on a later release.
        for (std::size_t c = 0; c < parts.controls.child_count(); ++c)
          status = merge(status, bar->controls()[parts.first_shown() + c]->on_event(
                                     event, parts.controls.child(c), shown ? cursor : kNoCursor,
                                     renderer, clipboard, shell));
        for (std::size_t c = 0; c < parts.left_out.child_count(); ++c)
          status =
              merge(status, bar->controls()[c]->on_event(event, parts.left_out.child(c), kNoCursor,
                                                         renderer, clipboard, shell));
        body = 1;
      }
      status = merge(status, content.body()->on_event(event, pane.child(body), cursor, renderer,
                                                      clipboard, shell));
    }
    return status;
  }

  Internal* internal_;
  std::vector<Pane> panes_;
  std::vector<Content<M>> contents_;
  std::vector<PaneRegion> regions_;
  std::vector<SplitRegion> splits_;
  std::vector<std::size_t> slots_;  // content index of each laid-out pane, in layout order
  Length width_ = Length::Fill;
  Length height_ = Length::Fill;
  float spacing_ = 0;
  float leeway_ = 0;
  std::function<M(DragEvent)> on_drag_;
  std::function<M(ResizeEvent)> on_resize_;
  KeyHandler on_key_;
};

template <class M, class T, class F>
PaneGrid<M> pane_grid(State<T>& state, F&& view) {
  return PaneGrid<M>(state, std::forward<F>(view));
}

namespace detail {

template <class M>
ui::Node layout_pane(Renderer& renderer, const Content<M>& content, Rectangle region) {
  std::vector<ui::Node> children;
  float top = 0;
  if (const auto& bar = content.title_bar()) {
    const Padding& pad = bar->padding();
    const float inner_width = std::max(0.0f, region.width - pad.horizontal());
    const float inner_height = std::max(0.0f, region.height - pad.vertical());
    // Each control at its own width, never squeezed; from the last one back, those that fit whole
    // beside the ones after them.
    const auto& controls = bar->controls();
    const float spacing = bar->controls_spacing();
    std::vector<ui::Node> nodes;
    nodes.reserve(controls.size());
    for (const auto& control : controls)
      nodes.push_back(control->layout(renderer, Limits({0, 0}, {kUnbounded, inner_height})));
    std::size_t first_shown = nodes.size();
    float height = 0, controls_width = 0;
    for (std::size_t k = nodes.size(); k-- > 0;) {
      height = std::max(height, nodes[k].size().height);
      const float width =
          controls_width + (k + 1 < nodes.size() ? spacing : 0) + nodes[k].size().width;
      if (first_shown == k + 1 && width <= inner_width) {
        first_shown = k;
        controls_width = width;
      }
    }
    // Placed from the right end; the controls left out keep their nodes (they hear where the
    // pointer is not), in a row of their own.
    float x = controls_width;
    for (std::size_t k = nodes.size(); k-- > 0;) {
      x -= nodes[k].size().width;
      nodes[k].move_to({x, 0});
      x -= spacing;
    }
    const auto split = nodes.begin() + static_cast<std::ptrdiff_t>(first_shown);
    std::vector<ui::Node> left_out(std::make_move_iterator(nodes.begin()),
                                   std::make_move_iterator(split));
    nodes.erase(nodes.begin(), split);
    ui::Node row(Size{controls_width, height}, std::move(nodes));
    row.move_to({pad.left + inner_width - controls_width, pad.top});
    ui::Node left_out_row(Size{0, 0}, std::move(left_out));
    left_out_row.move_to(row.bounds.position());
    const float narrow = std::max(0.0f, inner_width - controls_width);
    ui::Node title = bar->title()->layout(renderer, Limits({0, 0}, {inner_width, inner_height}));
    ui::Node narrow_title = bar->title()->layout(renderer, Limits({0, 0}, {narrow, inner_height}));
    title.move_to({pad.left, pad.top});
    narrow_title.move_to({pad.left, pad.top});
    height = std::max({height, title.size().height, narrow_title.size().height});
    std::vector<ui::Node> parts;
    parts.push_back(std::move(title));
    parts.push_back(std::move(narrow_title));
    parts.push_back(std::move(row));
    parts.push_back(std::move(left_out_row));
    top = std::min(region.height, height + pad.vertical());
    children.emplace_back(Size{region.width, top}, std::move(parts));
  }
  ui::Node body = content.body()->layout(
      renderer, Limits({0, 0}, {region.width, std::max(0.0f, region.height - top)}));
  body.move_to({0, top});
  children.push_back(std::move(body));
  ui::Node pane(Size{region.width, region.height}, std::move(children));
  pane.move_to({region.x, region.y});
  return pane;
}

}  // namespace detail
}  // namespace ui::pane_grid
