#include "src/visualization/pane_state.hpp"

#include <algorithm>

namespace visualization {

namespace {
struct FromModule {
  PaneState operator()(const dashboard::Module::Empty&) const { return {PaneState::Empty{}}; }
  PaneState operator()(const dashboard::Module::Chart& m) const {
    return {CandleChart::from_module(m)};
  }
  PaneState operator()(const dashboard::Module::OrderBook& m) const {
    return {PaneState::OrderBook{m.market, m.grouping, m.bar_mode, m.orientation,
                                 m.amount_in_quote_units}};
  }
  PaneState operator()(const dashboard::Module::TickChart& m) const {
    return {TickChart::from_module(m)};
  }
  PaneState operator()(const dashboard::Module::Ticker& m) const {
    return {PaneState::Ticker{m.market, m.scale, m.show_spread}};
  }
  PaneState operator()(const dashboard::Module::Summary& m) const {
    return {PaneState::Summary{m.market, {}}};
  }
  PaneState operator()(const dashboard::Module::TimeSales& m) const {
    return {PaneState::TimeSales{m.market, m.minimum_amount_value, m.highlight_threshold,
                                 m.accumulate_at_price, m.amount_in_quote_units, m.highlight,
                                 m.color_mode}};
  }
  PaneState operator()(const dashboard::Module::Text& m) const {
    return {PaneState::Text{m.content, m.scale, m.hide_background}};
  }
  PaneState operator()(const dashboard::Module::WatchList& m) const {
    PaneState::WatchList list;
    auto kept = std::min(m.markets.size(), kWatchListLimit);
    list.markets.assign(m.markets.begin(), m.markets.begin() + static_cast<std::ptrdiff_t>(kept));
    list.label = m.label;
    list.sorting = m.sorting;
    list.visibility = m.visibility;
    return {std::move(list)};
  }
  PaneState operator()(const dashboard::Module::Unknown& m) const {
    return {PaneState::Unknown{m.value}};
  }
};
}  // namespace

PaneState PaneState::from_module(const dashboard::Module& module) {
  return std::visit(FromModule{}, module.value);
}

}  // namespace visualization
