/*
 * Turns a saved dashboard module into the live state of its pane. from_module visits the saved
 * variant, and the overload for the alternative it holds builds the new state, so the choice goes
 * by type and never by index. The cache and widget states that PaneState itself declares are not
 * taken from the module: they start at their defaults.
 */
#include "src/visualization/pane_state.hpp"

#include <algorithm>

namespace visualization {

namespace {
// Settings are copied by name: the two forms order their fields differently.
struct FromModule {
  PaneState operator()(const dashboard::Module::Empty&) const { return {PaneState::Empty{}}; }
  PaneState operator()(const dashboard::Module::Chart& m) const {
    return {CandleChart::from_module(m)};
  }
  PaneState operator()(const dashboard::Module::OrderBook& m) const {
    return {PaneState::OrderBook{.market = m.market,
                                 .grouping = m.grouping,
                                 .bar_mode = m.bar_mode,
                                 .orientation = m.orientation,
                                 .amount_in_quote_units = m.amount_in_quote_units}};
  }
  PaneState operator()(const dashboard::Module::TickChart& m) const {
    return {TickChart::from_module(m)};
  }
  PaneState operator()(const dashboard::Module::Ticker& m) const {
    return {PaneState::Ticker{.market = m.market, .scale = m.scale, .show_spread = m.show_spread}};
  }
  // With an empty cache there is no kept geometry to reuse, so the first draw of the price line
  // makes both of its parts.
  PaneState operator()(const dashboard::Module::Summary& m) const {
    return {PaneState::Summary{.market = m.market, .cache = {}}};
  }
  PaneState operator()(const dashboard::Module::TimeSales& m) const {
    return {PaneState::TimeSales{.market = m.market,
                                 .minimum_amount = m.minimum_amount_value,
                                 .highlight_threshold = m.highlight_threshold,
                                 .accumulate_at_price = m.accumulate_at_price,
                                 .amount_in_quote_units = m.amount_in_quote_units,
                                 .highlight = m.highlight,
                                 .color_mode = m.color_mode}};
  }
  PaneState operator()(const dashboard::Module::Text& m) const {
    return {PaneState::Text{
        .content = m.content, .scale = m.scale, .hide_background = m.hide_background}};
  }
  PaneState operator()(const dashboard::Module::WatchList& m) const {
    PaneState::WatchList list;
    // The first 50 markets are kept in their saved order: a list of 60 loses its last 10, a list
    // of 3 stays whole and an empty one stays empty.
    auto kept = std::min(m.markets.size(), kWatchListLimit);
    list.markets.assign(m.markets.begin(), m.markets.begin() + static_cast<std::ptrdiff_t>(kept));
    list.label = m.label;
    list.sorting = m.sorting;
    list.visibility = m.visibility;
    return {std::move(list)};
  }
  PaneState operator()(const dashboard::Module::Unknown& m) const {
    return {PaneState::Unknown{.value = m.value}};
  }
};
}  // namespace

// std::visit compiles only if the visitor accepts each alternative, so a kind added to the saved
// module needs an overload in FromModule that takes it.
PaneState PaneState::from_module(const dashboard::Module& module) {
  return std::visit(FromModule{}, module.value);
}

}  // namespace visualization
