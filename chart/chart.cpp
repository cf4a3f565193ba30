/*
 * Turns rows of chart elements into layered canvas geometry and turns mouse and keyboard events
 * into messages for the owner. A draw first settles a layout, one horizontal view shared by the
 * rows plus one value scale per row, then paints axes and elements through caches kept in the
 * borrowed state. Events follow the other path: they write the hover point, drag and modifiers
 * directly, while pan and zoom go out as messages and leave the chart's own offset, zoom and
 * spacing level as they were. The stored layout and the caches belong together, so whatever
 * changes one must account for the other.
 */
#include "chart/chart.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/axes.hpp"
#include "chart/numeric.hpp"

namespace chart {

namespace {

constexpr float kValueMargin = 100;  // the value axis right of the plot
constexpr float kTimeBand = 35;      // the time band below the rows

bool earlier(std::int64_t a, std::int64_t b) { return a < b; }
bool earlier(const IndexX& a, const IndexX& b) { return a.index < b.index; }

// Fixed rows take their pixels first and portion rows share what remains by weight. With 500
// available, one fixed row of 100 and weights 3 and 1, the portions get 300 and 100. With no
// portion rows the weight sum stays 0, but nothing divides by it.
template <class Row>
std::vector<float> row_heights(const std::vector<Row>& rows, float available) {
  float fixed = 0, weights = 0;
  for (const Row& row : rows) {
    if (const auto* f = std::get_if<RowHeight::Fixed>(&row.height.value))
      fixed += f->pixels;
    else
      weights += std::get<RowHeight::Portion>(row.height.value).weight;
  }
  const float remaining = available - fixed;
  std::vector<float> heights;
  heights.reserve(rows.size());
  for (const Row& row : rows) {
    if (const auto* f = std::get_if<RowHeight::Fixed>(&row.height.value))
      heights.push_back(f->pixels);
    else
      heights.push_back(std::get<RowHeight::Portion>(row.height.value).weight / weights *
                        remaining);
  }
  return heights;
}

// Left, right or neither for a wheel turn or a key.
enum class Step { None, In, Out };

Step zoom_key(ui::KeyCode key) {
  if (key == ui::KeyCode::NumpadAdd || key == ui::KeyCode::Equals) return Step::In;
  if (key == ui::KeyCode::Minus || key == ui::KeyCode::NumpadSubtract) return Step::Out;
  return Step::None;
}

// Works in int so that level 0 can step to -1 before it is clamped back to 0, and 9 can reach 10
// before it is cut to 9. Any step but In counts as Out, so callers must drop None first.
std::uint8_t step_level(std::uint8_t level, Step step) {
  const int next = step == Step::In ? level + 1 : std::max(level - 1, 0);
  return static_cast<std::uint8_t>(std::min(next, 9));
}

float zoom_step(float zoom, Step step) { return step == Step::In ? zoom_in(zoom) : zoom_out(zoom); }

// The chart never captures an event: the widgets around it see every one too.
template <class M>
std::pair<ui::Status, std::optional<M>> ignored() {
  return {ui::Status::Ignored, std::nullopt};
}
template <class M, class Payload>
std::pair<ui::Status, std::optional<M>> send(Payload payload) {
  return {ui::Status::Ignored, M{payload}};
}

}  // namespace

// Grows by 5 percent, clamps, then rounds to the nearest twentieth: 1 becomes 1.05, and 48 gives
// 50.4, which is clamped to 49.
float zoom_in(float zoom) {
  if (zoom >= 49) return zoom;
  return std::round(nan_min(nan_max(zoom * 1.05f, 1.0f), 49.0f) * 20.0f) / 20.0f;
}

// The inverse step: 49 / 1.05 is about 46.67, which lands on 46.65. Values at or below 1 come back
// unchanged.
float zoom_out(float zoom) {
  if (zoom <= 1) return zoom;
  return std::round(nan_min(nan_max(zoom / 1.05f, 1.0f), 49.0f) * 20.0f) / 20.0f;
}

// Runs in two passes, because an element's value range is asked for with the finished view, and
// that needs the x span merged over all rows first.
template <class A>
std::optional<ChartLayout<A>> Chart<A>::layout(Size size) const {
  bool all_empty = true;
  std::optional<XRange<typename A::X>> span;
  for (const Row<A>& row : rows) {
    for (const auto& element : row.elements) {
      if (!element->is_empty()) all_empty = false;
      const auto range = element->x_range();
      if (!range) continue;
      if (!span) {
        span = range;
        continue;
      }
      // The two ends widen independently: spans 100 to 500 and 60 to 300 merge to 60 to 500. On an
      // index axis equal indexes do not replace each other, so the time of the element seen first
      // stays.
      if (earlier(range->first, span->first)) span->first = range->first;
      if (earlier(span->last, range->last)) span->last = range->last;
    }
  }
  // An element that holds items but names no x range breaks its contract; nothing is drawn.
  if (all_empty || !span) return std::nullopt;

  ChartLayout<A> out;
  out.view = {.axis = &axis,
              .first = span->first,
              .last = span->last,
              .left = 0,
              .right = size.width - kValueMargin};
  const std::vector<float> heights = row_heights(rows, size.height - kTimeBand);
  out.scales.reserve(rows.size());
  float top = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row<A>& row = rows[i];
    const float bottom = top + heights[i];
    // A row with no range of its own and no element that reports one is scaled from 0 to 0, so it
    // still gets a scale and keeps its index.
    ValueRange range{0, 0};
    if (row.range) {
      range = *row.range;
    } else {
      // Starts out unset instead of at 0 to 0, so the first range is taken as it is. Merging into
      // zeros would stretch a row of values near 100 down to 0.
      std::optional<ValueRange> merged;
      for (const auto& element : row.elements) {
        if (element->is_empty()) continue;
        const auto r = element->y_range(out.view);
        if (!r) continue;
        merged =
            merged ? ValueRange{nan_min(merged->low, r->low), nan_max(merged->high, r->high)} : *r;
      }
      if (merged) range = *merged;
    }
    out.scales.push_back(
        make_row_scale(range.low, range.high, top, bottom, row.max_padding, row.logarithmic));
    top = bottom;
  }
  return out;
}

template <class A>
void Chart<A>::draw_elements(Surface& frame, const ChartLayout<A>& layout, Items items) const {
  // Rows and scales are paired by index, and the layout comes from the caller, so a row without a
  // scale is skipped instead of reading past the end.
  const std::size_t n = std::min(rows.size(), layout.scales.size());
  for (std::size_t i = 0; i < n; ++i) {
    for (const auto& element : rows[i].elements) {
      switch (items) {
        case Items::All:
          element->draw(frame, layout.scales[i], layout.view);
          break;
        case Items::AllButNewest:
          element->draw_all_but_newest(frame, layout.scales[i], layout.view);
          break;
        case Items::Newest:
          element->draw_newest(frame, layout.scales[i], layout.view);
          break;
      }
    }
  }
}

// One element that cannot separate its newest item puts the whole chart back to a single elements
// layer.
template <class A>
bool Chart<A>::draws_newest_apart() const {
  return newest_apart && std::ranges::all_of(rows, [](const Row<A>& row) {
           return std::ranges::all_of(row.elements,
                                      [](const auto& e) { return e->draws_newest_apart(); });
         });
}

template <class A>
void Chart<A>::draw_axes(Surface& frame, const ChartLayout<A>& layout) const {
  // The branch is chosen at compile time because the two routines take different chart types; the
  // index form needs no view.
  if constexpr (std::is_same_v<A, TimeAxis>)
    draw_time_axes(*this, layout.view, layout.scales, frame);
  else
    draw_index_axes(*this, layout.scales, frame);
}

template <class A>
std::vector<ui::canvas::Geometry> Chart<A>::draw(const ui::Renderer& renderer, ui::Rectangle bounds,
                                                 ui::Point) const {
  return draw_layers(&renderer, bounds);
}

template <class A>
std::vector<ui::canvas::Geometry> Chart<A>::draw(ui::Rectangle bounds, ui::Point) const {
  return draw_layers(nullptr, bounds);
}

template <class A>
std::vector<ui::canvas::Geometry> Chart<A>::draw_layers(const ui::Renderer* renderer,
                                                        ui::Rectangle bounds) const {
  const Size size = bounds.size();
  const bool all_empty = std::ranges::all_of(rows, [](const Row<A>& row) {
    return std::ranges::all_of(row.elements, [](const auto& e) { return e->is_empty(); });
  });
  if (all_empty) return {};
  // The layout changes only with what the owner clears the caches for, so the one that
  // filled them serves the redraws of the axes while the crosshair moves.
  const bool apart = draws_newest_apart();
  auto& last = state.last_layout;
  // The stored layout is unusable if there is none, if the canvas size differs, or if it was made
  // for the other axis type.
  const bool fresh =
      !last || last->size != size || !std::holds_alternative<ChartLayout<A>>(last->layout);
  if (fresh || state.newest_changed) {
    auto computed = layout(size);
    if (!computed) return {};
    // A newest item that moves the scales or the span (a new high or low, say) moves every
    // item: then everything is drawn again.
    if (!fresh && !(apart && *computed == std::get<ChartLayout<A>>(last->layout))) {
      // When the newest items have no layer of their own, a changed newest item leads here even if
      // the layout is equal, since the elements cache then contains that item.
      state.elements.clear();
      state.newest.clear();
      state.axes.clear();
      state.axes_marks.reset();
    }
    last = ChartState::LastLayout{size, std::move(*computed)};
    // Reset once a layout has been stored; when none could be computed, the flag stays set for the
    // next draw.
    state.newest_changed = false;
  }
  ChartLayout<A>& computed = std::get<ChartLayout<A>>(last->layout);
  // The chart is rebuilt for every view while the stored layout lives on, so its pointer may still
  // refer to the axis of an earlier chart. It must be set to this one before anything draws.
  computed.view.axis = &axis;
  const auto layer = [&](ui::canvas::Cache& cache, Items items) {
    return cache.draw(size, [&](ui::canvas::Frame& frame) {
      FrameSurface surface(frame, renderer);
      draw_elements(surface, computed, items);
    });
  };
  ui::canvas::Geometry axes = state.axes.draw(size, [&](ui::canvas::Frame& frame) {
    FrameSurface surface(frame, renderer);
    draw_axes(surface, computed);
  });
  if (!apart) return {std::move(axes), layer(state.elements, Items::All)};
  return {std::move(axes), layer(state.elements, Items::AllButNewest),
          layer(state.newest, Items::Newest)};
}

template <class A>
ui::MouseInteraction Chart<A>::mouse_interaction(ui::Rectangle, ui::Point) const {
  return drag.dragging == 1 ? ui::MouseInteraction::Grabbing : ui::MouseInteraction::Idle;
}

template <class A>
std::pair<ui::Status, std::optional<typename Chart<A>::Message>> Chart<A>::update(
    const ui::Event& event, ui::Rectangle bounds, ui::Point cursor) {
  if (const auto* keyboard = std::get_if<ui::keyboard::Event>(&event))
    return on_keyboard(*keyboard);
  const auto* mouse = std::get_if<ui::mouse::Event>(&event);
  if (!mouse) return ignored<Message>();

  const bool available = !(cursor.x < 0 || cursor.y < 0);
  // The edges count as inside. The cursor and bounds share one coordinate system, and positions
  // are made relative to the chart before they are stored.
  const bool inside = available && bounds.x <= cursor.x && cursor.x <= bounds.x + bounds.width &&
                      bounds.y <= cursor.y && cursor.y <= bounds.y + bounds.height;
  if (std::holds_alternative<ui::mouse::CursorMoved>(*mouse)) {
    hover(inside ? std::optional<ui::Point>(ui::Point{cursor.x - bounds.x, cursor.y - bounds.y})
                 : std::nullopt);
    // A drag goes on when the pointer leaves the chart, as long as the cursor is available; only
    // the crosshair disappears.
    if (drag.dragging != 1 || !available) return ignored<Message>();
    return on_drag(cursor.x - bounds.x);
  }
  if (const auto* press = std::get_if<ui::mouse::ButtonPressed>(mouse)) {
    // The current offset is saved with the start point, so that later moves are measured from the
    // start of the drag and rounding does not add up.
    if (press->button == ui::MouseButton::Left && inside)
      drag = {.dragging = 1, .start_x = cursor.x - bounds.x, .start_offset = offset};
    return ignored<Message>();
  }
  if (const auto* release = std::get_if<ui::mouse::ButtonReleased>(mouse)) {
    // A release counts wherever the pointer is, or letting go outside the chart would leave it
    // panning.
    if (release->button == ui::MouseButton::Left) drag.dragging = 0;
    return ignored<Message>();
  }
  if (const auto* wheel = std::get_if<ui::mouse::WheelScrolled>(mouse))
    return on_wheel(wheel->delta.y, inside);
  return ignored<Message>();
}

template <class A>
auto Chart<A>::on_keyboard(const ui::keyboard::Event& event) -> Update {
  if (const auto* changed = std::get_if<ui::keyboard::ModifiersChanged>(&event)) {
    // Stored before the focus test, because the wheel consults the modifiers even when the chart
    // has no focus.
    modifiers = changed->modifiers;
    return ignored<Message>();
  }
  const auto* pressed = std::get_if<ui::keyboard::KeyPressed>(&event);
  if (!pressed || !focused) return ignored<Message>();
  if constexpr (std::is_same_v<A, TimeAxis>) {
    // With control held, plus and minus do not zoom a time chart. The modifiers come from the key
    // event itself, not from the stored ones.
    if (pressed->modifiers.control) {
      if (pressed->key == ui::KeyCode::Up) return send<Message>(ChartMessage::CtrlUp{});
      if (pressed->key == ui::KeyCode::Down) return send<Message>(ChartMessage::CtrlDown{});
      return ignored<Message>();
    }
    const Step step = zoom_key(pressed->key);
    if (step == Step::None) return ignored<Message>();
    return send<Message>(ChartMessage::Zoom{zoom_step(zoom, step)});
  } else {
    const Step step = zoom_key(pressed->key);
    if (step == Step::None) return ignored<Message>();
    return send<Message>(TickChartMessage::Spacing{step_level(spacing_level, step)});
  }
}

// The crosshair follows the pointer; only the axes layer draws it, so only its cache goes.
template <class A>
void Chart<A>::hover(std::optional<ui::Point> at) {
  // Compares presence first, so the stored point is read only when both exist. An unchanged
  // position keeps the axes cache.
  const bool differs = at.has_value() != state.hover.has_value() ||
                       (at && (at->x != state.hover->x || at->y != state.hover->y));
  if (!differs) return;
  state.hover = at;
  state.axes.clear();
}

// Panning: the offset the drag has moved to from where it began, within reach of the items.
template <class A>
auto Chart<A>::on_drag(float x) -> Update {
  // Pixels per bar or tick, which turns the pointer's travel into a number of items.
  const float divisor = std::is_same_v<A, TimeAxis> ? zoom : static_cast<float>(spacing_level + 1);
  const float t = (x - drag.start_x) / divisor;
  const std::int64_t moved = saturating_cast<std::int32_t>(t);
  // Dragging right lowers the offset and brings older items in: from offset 0 at zoom 6, a move of
  // 60 pixels gives -10. The 64-bit type keeps the difference of two 32-bit values from
  // overflowing.
  std::int64_t next = std::int64_t{drag.start_offset} - moved;
  next = std::min<std::int64_t>(next, 3);
  // The count is capped at 2^40 so that it fits a signed value. For 100 items the offset runs from
  // -97 to 3, which keeps three of 100 consecutive bars in reach at the oldest end. With no items
  // both bounds are 3.
  const std::int64_t count =
      static_cast<std::int64_t>(std::min<std::uint64_t>(item_count, std::uint64_t{1} << 40));
  next = std::max<std::int64_t>(next, 3 - count);
  const std::int32_t bars = saturating_cast<std::int32_t>(static_cast<double>(next));
  // Moves too small to reach another whole item send nothing.
  if (bars == offset) return ignored<Message>();
  return send<Message>(typename Message::Offset{bars});
}

// A wheel turn over the chart zooms, unless a modifier or a drag is on.
template <class A>
auto Chart<A>::on_wheel(float delta, bool inside) -> Update {
  // A zoom during a drag would change the divisor used for panning while the start point stayed,
  // and the chart would jump.
  if (modifiers.control || modifiers.logo || !inside || delta == 0 || drag.dragging != 0)
    return ignored<Message>();
  // The sign alone decides, so a large turn is still one step per event.
  const Step step = delta > 0 ? Step::In : Step::Out;
  if constexpr (std::is_same_v<A, TimeAxis>) {
    return send<Message>(ChartMessage::Zoom{zoom_step(zoom, step)});
  } else {
    const std::uint8_t level = step_level(spacing_level, step);
    // At level 0 or 9 a step can leave the level as it was, and then no message is sent. The key
    // path sends its level regardless.
    if (level == spacing_level) return ignored<Message>();
    return send<Message>(TickChartMessage::Spacing{level});
  }
}

// The member templates are defined here and the header declares these two instances extern, so
// other units link against them; a further axis type needs its own line.
template struct Chart<TimeAxis>;
template struct Chart<IndexAxis>;

}  // namespace chart
