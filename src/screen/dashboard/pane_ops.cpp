/*
 * Carries out the edits of the board on LoadedState: its grid, clipboard, editor and screen mode.
 * Operations that name a pane by key or button first look it up with named_pane and do nothing if
 * that fails, while module messages and drops reach the grid directly. Those that can change the
 * board return an Edit, which tells the caller whether there is something to stamp or to subscribe
 * anew. copy_pane fills the clipboard, and the three pastes read it without emptying it, so one
 * copy can be pasted many times.
 */
#include "src/screen/dashboard/pane_ops.hpp"

#include <algorithm>

#include "src/screen/dashboard/module_state.hpp"
#include "src/screen/dashboard/overloaded.hpp"
#include "src/visualization/view_module.hpp"

namespace dashboard {

namespace {

using visualization::kWatchListLimit;
using visualization::PaneState;

// The pane a message names, while the grid is idle; none once it is closed.
BoardPane* named_pane(LoadedState& state, ui::pane_grid::Pane pane) {
  // Null stands for two cases, a grid in the middle of a drag or resize and a pane that is gone,
  // and callers treat them alike. The pointer goes into the grid, so it is for immediate use.
  auto& grid = state.board.grid;
  if (!std::holds_alternative<ui::pane_grid::Action::Idle>(grid.action().value)) return nullptr;
  return grid.get(pane);
}

// The next sort of a clicked column: descending, then ascending, then unsorted.
std::optional<Sorting> next_sorting(const std::optional<Sorting>& current, Column column) {
  // A click on a different column starts over at descending whatever the old order was: with A
  // ascending, clicking B gives B descending, then B ascending, then no sorting.
  if (!current || current->kind != column) return Sorting{column, SortOrder::Descending};
  if (current->order == SortOrder::Descending) return Sorting{column, SortOrder::Ascending};
  return std::nullopt;
}

// The chart's interval one step longer or shorter, where there is one.
Edit step_interval(visualization::CandleChart& chart, bool longer) {
  const auto index = static_cast<std::size_t>(chart.interval);
  // The check has to come before the lookup: at index 0 a shorter step would wrap the unsigned
  // index, and at the last index a longer step would read past the table. The interval's enum
  // value serves as its position in kIntervals, so the two must keep the same order.
  if (longer ? index + 1 >= data::kIntervalCount : index == 0) return Edit::None;
  chart.interval = data::kIntervals[longer ? index + 1 : index - 1];
  chart.clear();
  return Edit::Stamp;
}

// Scrolling returns None while zooming and interval steps return Stamp, matching the saved form:
// ToModule writes interval_width and interval but no offset. Each change clears the chart so that
// it is drawn anew.
Edit chart_message(visualization::CandleChart& chart, const chart::ChartMessage& message) {
  using C = chart::ChartMessage;
  const Overloaded arms{
      [&](const C::Offset& offset) {
        chart.offset = offset.bars;
        chart.clear();
        return Edit::None;
      },
      [&](const C::Zoom& zoom) {
        chart.interval_width = zoom.spacing;
        chart.clear();
        return Edit::Stamp;
      },
      [&](const C::CtrlUp&) { return step_interval(chart, true); },
      [&](const C::CtrlDown&) { return step_interval(chart, false); },
  };
  return std::visit(arms, message.value);
}

// Follows the same rule as chart_message: the spacing is part of the saved module and is stamped,
// the offset is not.
Edit tick_chart_message(visualization::TickChart& chart, const chart::TickChartMessage& message) {
  using T = chart::TickChartMessage;
  const Overloaded arms{
      [&](const T::Offset& offset) {
        chart.offset = offset.ticks;
        chart.clear();
        return Edit::None;
      },
      [&](const T::Spacing& spacing) {
        chart.spacing = spacing.level;
        chart.clear();
        return Edit::Stamp;
      },
  };
  return std::visit(arms, message.value);
}

// A pane that shows one market takes the clipboard's first market; its drawings go stale.
void take_first_market(PaneState& pane, MarketId current, std::span<const MarketId> given) {
  // Returning early when the market is already shown keeps the pane's cache, which is still right
  // for it.
  if (given.empty() || given.front() == current) return;
  std::visit(
      [&](auto& kind) {
        if constexpr (requires { kind.market; }) kind.market = given.front();
      },
      pane.state);
  visualization::clear_visualization_cache(pane);
}

}  // namespace

// Adds at most one market per call, the first candidate not yet listed, and returns whether it
// did. With A and B listed and B, C, D offered, C is added; calling again adds D. It returns false
// when the list is full or already holds every candidate.
bool push_unique_bounded(std::vector<MarketId>& list, const std::vector<MarketId>& candidates) {
  if (list.size() >= kWatchListLimit) return false;
  for (const MarketId candidate : candidates) {
    if (std::ranges::find(list, candidate) != list.end()) continue;
    list.push_back(candidate);
    return true;
  }
  return false;
}

Edit split_pane(LoadedState& state, ui::pane_grid::Pane pane, ui::pane_grid::Axis axis) {
  auto& grid = state.board.grid;
  // The pane limit is tested before the split, so a board already at kMaxPanes stays as it is.
  if (grid.len() >= kMaxPanes || !named_pane(state, pane)) return Edit::None;
  if (grid.split(axis, pane, BoardPane{PaneState{PaneState::Empty{}}})) state.board.editor.reset();
  return Edit::Stamp;
}

// Asks for a new subscription as well, because the closed pane may have been the last to show its
// market. A split does not need this, as its new pane is empty.
Edit close_pane(LoadedState& state, ui::pane_grid::Pane pane) {
  if (!named_pane(state, pane)) return Edit::None;
  state.board.grid.close(pane);
  return Edit::StampAndSubscribe;
}

// The pane only decides whether the request still counts; the reset then sets every split of the
// grid to one half, not just those around that pane.
Edit reset_layout(LoadedState& state, ui::pane_grid::Pane pane) {
  if (!named_pane(state, pane)) return Edit::None;
  for (const auto split : state.board.grid.splits()) state.board.grid.resize(split, 0.5F);
  return Edit::Stamp;
}

// Only a completed drop onto a target changes the board, by swapping the two panes; the other drag
// events pass without an edit.
Edit drop_pane(LoadedState& state, const ui::pane_grid::DragEvent& event) {
  const auto* drop = std::get_if<ui::pane_grid::DragEvent::Dropped>(&event.value);
  if (!drop) return Edit::None;
  state.board.grid.swap(drop->pane, drop->target);
  return Edit::Stamp;
}

void copy_pane(LoadedState& state, ui::pane_grid::Pane pane) {
  if (const BoardPane* named = named_pane(state, pane))
    state.clipboard = settings_copy(named->state);
}

Edit paste(LoadedState& state, ui::pane_grid::Pane target) {
  if (!state.clipboard) return Edit::None;
  BoardPane* pane = named_pane(state, target);
  if (!pane) return Edit::None;
  // Copied, not moved, so that the clipboard stays filled. The pane takes over kind, markets and
  // settings alike, whatever it showed before.
  pane->state = *state.clipboard;
  state.board.editor.reset();
  return Edit::StampAndSubscribe;
}

// Takes the settings from the clipboard but the market from the pane: a chart on A given a copied
// chart of B stays on A. Both must be of the same kind, and that kind must have a market,
// otherwise the pane is left unchanged.
Edit paste_settings(LoadedState& state, ui::pane_grid::Pane target) {
  if (!state.clipboard) return Edit::None;
  BoardPane* pane = named_pane(state, target);
  if (!pane) return Edit::None;
  const PaneState& copied = *state.clipboard;
  using K = visualization::ModuleKind;
  const auto kind = copied.kind();
  if (pane->state.kind() != kind || kind == K::Empty || kind == K::Text || kind == K::Unknown)
    return Edit::Stamp;
  const auto kept = markets_of(pane->state);
  if (kept.empty()) return Edit::Stamp;  // a watch list without markets
  // `kept` points into the state being replaced. The market is passed by value and the new pane is
  // complete before the assignment, but the span must not be read afterwards.
  pane->state = with_market(copied, kept.front());
  state.board.editor.reset();
  return Edit::Stamp;
}

// Kinds may differ here, since only markets move across. A copied watch list of B and C gives a
// chart B, and a copied chart of A adds A to a watch list. Pasting a longer list into a watch list
// adds one missing market per paste.
Edit paste_markets(LoadedState& state, ui::pane_grid::Pane target) {
  if (!state.clipboard) return Edit::None;
  const auto given = markets_of(*state.clipboard);
  using K = visualization::ModuleKind;
  const auto kind = state.clipboard->kind();
  if (kind == K::Empty || kind == K::Text || kind == K::Unknown) return Edit::None;
  BoardPane* pane = named_pane(state, target);
  if (!pane) return Edit::None;
  if (const auto current = single_market(pane->state)) {
    take_first_market(pane->state, *current, given);
  } else if (auto* list = std::get_if<PaneState::WatchList>(&pane->state.state)) {
    // The cache is cleared only when a market was really added, so a paste into a full list keeps
    // it.
    if (push_unique_bounded(list->markets, {given.begin(), given.end()}))
      visualization::clear_visualization_cache(pane->state);
  }
  state.board.editor.reset();
  return Edit::StampAndSubscribe;
}

// Focuses the named pane before switching the mode, because the message may name a pane other than
// the one focused by now.
void configure_pane(LoadedState& state, ui::pane_grid::Pane pane) {
  if (!named_pane(state, pane)) return;
  state.board.grid.focus(pane);
  state.mode.value = ScreenMode::Configure{};
}

// Works in the normal mode only, so arrow moves cannot shift the focus while the configuration is
// open. At the edge of the grid there is no neighbour and the focus stays where it is.
void focus_adjacent(LoadedState& state, ui::pane_grid::Direction direction) {
  if (!state.mode.is<ScreenMode::Normal>()) return;
  auto& grid = state.board.grid;
  const auto focus = grid.idle_focus();
  if (!focus) return;
  if (const auto next = grid.adjacent(*focus, direction)) grid.focus(*next);
}

// Looks the pane up without asking for an idle grid, unlike the operations that use named_pane. A
// message can arrive after its pane was given another module, so each arm checks the kind again
// and answers None on a mismatch.
Edit apply_module_message(LoadedState& state, ui::pane_grid::Pane id,
                          const visualization::ModuleMessage& message) {
  BoardPane* pane = state.board.grid.get(id);
  if (!pane) return Edit::None;
  using MM = visualization::ModuleMessage;
  const Overloaded arms{
      [&](const MM::Configure&) {
        // Only the mode changes here; the focus is left alone, unlike in configure_pane.
        state.mode.value = ScreenMode::Configure{};
        return Edit::None;
      },
      [&](const MM::Chart& m) {
        auto* chart = std::get_if<visualization::CandleChart>(&pane->state.state);
        return chart ? chart_message(*chart, m.message) : Edit::None;
      },
      [&](const MM::TickChart& m) {
        auto* chart = std::get_if<visualization::TickChart>(&pane->state.state);
        return chart ? tick_chart_message(*chart, m.message) : Edit::None;
      },
      [&](const MM::SortWatchList& sort) {
        auto* list = std::get_if<PaneState::WatchList>(&pane->state.state);
        if (!list) return Edit::None;
        list->sorting = next_sorting(list->sorting, sort.column);
        return Edit::Stamp;
      },
  };
  return std::visit(arms, message.value);
}

}  // namespace dashboard
