#include "src/screen/dashboard/configuration_editor.hpp"

#include "src/screen/dashboard/active_board.hpp"

namespace dashboard {

namespace {

using visualization::PaneState;

// The control states and number texts of a pane's kind; one arm per kind, so that a new kind
// does not compile until it says which controls it has.
struct ControlsOf {
  using Controls = decltype(ConfigurationEditor::Options::controls);
  Controls operator()(const visualization::CandleChart&) const { return ChartControls{}; }
  Controls operator()(const PaneState::OrderBook& b) const {
    OrderBookControls c;
    if (b.grouping) c.grouping = b.grouping->to_string();
    return c;
  }
  Controls operator()(const PaneState::TimeSales& t) const {
    TimeSalesControls c;
    c.minimum_amount = t.minimum_amount.to_string();
    c.highlight_threshold = t.highlight_threshold.to_string();
    return c;
  }
  Controls operator()(const visualization::TickChart&) const { return TickChartControls{}; }
  Controls operator()(const PaneState::Ticker&) const { return TickerControls{}; }
  Controls operator()(const PaneState::Text&) const { return TextControls{}; }
  Controls operator()(const PaneState::WatchList&) const { return WatchListControls{}; }
  // A summary has no options; an empty or unknown pane shows the module picker instead.
  Controls operator()(const PaneState::Summary&) const { return std::monostate{}; }
  Controls operator()(const PaneState::Empty&) const { return std::monostate{}; }
  Controls operator()(const PaneState::Unknown&) const { return std::monostate{}; }
};

// A fresh search over the module types, whose entries are indexed once.
SearchList<ModulePick> module_kinds() {
  static const SearchList<ModulePick> fresh = index_module_kinds(kModulePicks);
  return fresh;
}

}  // namespace

bool needs_market(ModulePick pick) {
  // Every pick named, so that a new one is not taken to show one market unasked.
  switch (pick) {
    case ModulePick::CandleChart:
    case ModulePick::OrderBook:
    case ModulePick::Summary:
    case ModulePick::TickChart:
    case ModulePick::Ticker:
    case ModulePick::TimeSales:
      return true;
    case ModulePick::Text:
    case ModulePick::WatchList:
      return false;
  }
  return true;
}

std::string keep_number_chars(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (c == '.' || (c >= '0' && c <= '9')) out += c;
  return out;
}

ConfigurationEditor ConfigurationEditor::create(const PaneState& pane,
                                                const std::shared_ptr<const MarketIndex>& markets) {
  const ModuleKind kind = pane.kind();
  if (kind == ModuleKind::Empty || kind == ModuleKind::Unknown)
    return {ModulePicker{module_kinds(), std::nullopt}};
  Options options{.kinds = module_kinds(),
                  .markets = std::nullopt,
                  .controls = std::visit(ControlsOf{}, pane.state),
                  .done = {},
                  .scroll = {}};
  if (kind != ModuleKind::Text) options.markets.emplace(markets);
  return {std::move(options)};
}

ConfigurationEditor ConfigurationEditor::picking_market(
    ModuleKind kind, const std::shared_ptr<const MarketIndex>& markets) {
  ModulePicker picker{module_kinds(),
                      ModulePicker::Pending{kind, SearchList<data::Market>(markets)}};
  return {std::move(picker)};
}

std::optional<ConfigurationTarget> configuration_target(
    ActiveBoard& board, const std::shared_ptr<const MarketIndex>& markets) {
  const auto focus = board.grid.active();
  if (!focus) return std::nullopt;
  return configuration_target(board, *focus, markets);
}

std::optional<ConfigurationTarget> configuration_target(
    ActiveBoard& board, ui::pane_grid::Pane id, const std::shared_ptr<const MarketIndex>& markets) {
  BoardPane* pane = board.grid.get(id);
  if (!pane) return std::nullopt;
  if (!board.editor || board.editor_pane != id) {
    board.editor = ConfigurationEditor::create(pane->state, markets);
    board.editor_pane = id;
  }
  return ConfigurationTarget{id, *pane, *board.editor};
}

}  // namespace dashboard
