#pragma once
// The configuration panel's cached state for one pane: its controls' states, the texts of its
// number inputs and its search lists. The pane's settings live in the pane alone. The editor is
// built when the panel first targets a pane and kept while the pane, its kind and the market list
// stay the same, so queries, texts and scroll positions survive view passes and closing the
// panel. Building one indexes nothing: its searches share entries indexed once.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/dashboard/options.hpp"
#include "data/market.hpp"
#include "src/screen/dashboard/search.hpp"
#include "src/visualization/pane_state.hpp"
#include "ui/pane_grid/node.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/pick_list.hpp"
#include "ui/widget/scrollable.hpp"
#include "ui/widget/slider.hpp"
#include "ui/widget/text_input.hpp"

namespace dashboard {

using visualization::ModuleKind;

// The pick of each module kind, one entry per kind in the kinds' order (checked below); Empty and
// Unknown have none.
struct KindPick {
  ModuleKind key;
  std::optional<ModulePick> pick;
};
inline constexpr KindPick kKindPicks[] = {
    {ModuleKind::Empty, std::nullopt},
    {ModuleKind::Chart, ModulePick::CandleChart},
    {ModuleKind::OrderBook, ModulePick::OrderBook},
    {ModuleKind::TickChart, ModulePick::TickChart},
    {ModuleKind::Summary, ModulePick::Summary},
    {ModuleKind::Ticker, ModulePick::Ticker},
    {ModuleKind::TimeSales, ModulePick::TimeSales},
    {ModuleKind::Text, ModulePick::Text},
    {ModuleKind::WatchList, ModulePick::WatchList},
    {ModuleKind::Unknown, std::nullopt},
};

// The module kind a pick stands for, and back; Empty and Unknown have no pick.
constexpr std::optional<ModulePick> pick_of_kind(ModuleKind kind) {
  return kKindPicks[static_cast<std::size_t>(kind)].pick;
}
constexpr ModuleKind kind_of_pick(ModulePick pick) {
  for (const KindPick& entry : kKindPicks)
    if (entry.pick == pick) return entry.key;
  return ModuleKind::Empty;
}

// A kind added to the panes' states needs its entry here, and a kind that can be picked needs a
// pick with its label: each pick stands for one kind, and each kind's pick leads back to it.
constexpr bool every_pick_stands_for_its_kind() {
  std::size_t picked = 0;
  for (const KindPick& entry : kKindPicks)
    if (entry.pick) {
      ++picked;
      if (kind_of_pick(*entry.pick) != entry.key) return false;
    }
  return picked == std::size(kModulePickLabels);
}
static_assert(std::size(kKindPicks) ==
                  std::variant_size_v<decltype(visualization::PaneState::state)>,
              "every module kind needs its entry in kKindPicks");
static_assert(in_enum_order(kKindPicks));
static_assert(every_pick_stands_for_its_kind(),
              "every kind that can be picked needs one pick with its label in kModulePickLabels");

// Whether a pane of the pick shows one market (the text and the watch list do not).
bool needs_market(ModulePick pick);

// A watch list without markets, name or sorting, showing the default columns.
visualization::PaneState new_watch_list();

// The characters of a number text: ASCII digits and '.', in order.
std::string keep_number_chars(std::string_view text);

struct ChartControls {
  ui::PickListState interval, style, scale_type, color_mode;
  ui::SliderState zoom;
};
struct OrderBookControls {
  ui::TextInputState grouping_input;
  std::string grouping;
  ui::PickListState bar_mode, orientation;
};
struct TimeSalesControls {
  ui::TextInputState minimum_amount_input;
  std::string minimum_amount;
  ui::TextInputState highlight_threshold_input;
  std::string highlight_threshold;
  ui::PickListState color_mode;
};
struct TickChartControls {
  ui::PickListState spread_mode;
  ui::SliderState spacing;
};
struct TickerControls {
  ui::SliderState scale;
};
struct TextControls {
  ui::TextInputState content;
  ui::SliderState scale;
};
struct WatchListControls {
  ui::TextInputState label;
  // Move up, move down and remove of each listed market's row, in row order.
  std::vector<std::array<ui::ButtonState, 3>> rows;
};

struct ConfigurationEditor {
  // A pane without a module (or one this version cannot read): choose a type, then, for a type
  // that shows one market, the market.
  struct ModulePicker {
    struct Pending {
      ModuleKind kind;
      SearchList<data::Market> markets;
    };
    SearchList<ModulePick> kinds;
    std::optional<Pending> pending;
  };
  struct Options {
    SearchList<ModulePick> kinds;
    std::optional<SearchList<data::Market>> markets;  // absent for a text pane
    // The controls of the kind the pane had when the editor was built; none for a summary.
    std::variant<std::monostate, ChartControls, OrderBookControls, TimeSalesControls,
                 TickChartControls, TickerControls, TextControls, WatchListControls>
        controls;
    ui::ButtonState done;
    ui::ScrollableState scroll;
  };
  std::variant<ModulePicker, Options> value;

  // The editor for a pane's module; the market searches list every market of `markets`, the
  // index the screen made when the market list arrived.
  static ConfigurationEditor create(const visualization::PaneState& pane,
                                    const std::shared_ptr<const MarketIndex>& markets);
  // The picker waiting for a market for `kind`.
  static ConfigurationEditor picking_market(ModuleKind kind,
                                            const std::shared_ptr<const MarketIndex>& markets);
};

struct ActiveBoard;
struct BoardPane;

// The pane the panel edits and its editor, or nothing. The editor is built here and nowhere else
// on first use: the pane grid moves the focus inside its own event handling, without a message, so
// the first view pass after a focus change is where a new editor is made, and the panel's messages
// find the same editor in the update.
struct ConfigurationTarget {
  ui::pane_grid::Pane id;
  BoardPane& pane;
  ConfigurationEditor& editor;
};
// The focused pane's; the editor is built again once the focus has moved to another pane (the
// edits that replace a pane's module drop it first).
std::optional<ConfigurationTarget> configuration_target(
    ActiveBoard& board, const std::shared_ptr<const MarketIndex>& markets);
// The given pane's, focused or not (a press on another pane may have moved the focus since the
// panel made its message); nothing when the board has no such pane.
std::optional<ConfigurationTarget> configuration_target(
    ActiveBoard& board, ui::pane_grid::Pane pane,
    const std::shared_ptr<const MarketIndex>& markets);

}  // namespace dashboard
