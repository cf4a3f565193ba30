/*
 * Translates panes to saved modules and back, and builds the copying of panes on those two steps.
 * ToModule reads a live state into its saved form, and pane_from_module makes a live pane from
 * one. A chart moved to another market takes the full round trip, which is how it loses its scroll
 * and caches, and settings_copy gets the same effect by moving a pane to the market it already
 * shows. The functions leave their input untouched and return new values, except markets_of, whose
 * result points into the pane it was given.
 */
#include "src/screen/dashboard/module_state.hpp"

namespace dashboard {

namespace {

using visualization::PaneState;

// Settings are copied by name: the two forms order their fields differently.
struct ToModule {
  Module operator()(const PaneState::Empty&) const { return Module{Module::Empty{}}; }
  Module operator()(const visualization::CandleChart& c) const {
    return Module{Module::Chart{.market = c.market,
                                .interval_width = c.interval_width,
                                .interval = c.interval,
                                .variant = c.variant,
                                .four_color = c.four_color,
                                .scale_type = c.scale_type,
                                .reject_outliers = c.reject_outliers,
                                .heikin_ashi = c.heikin_ashi}};
  }
  Module operator()(const PaneState::OrderBook& b) const {
    return Module{Module::OrderBook{.market = b.market,
                                    .grouping = b.grouping,
                                    .bar_mode = b.bar_mode,
                                    .orientation = b.orientation,
                                    .amount_in_quote_units = b.amount_in_quote_units}};
  }
  Module operator()(const visualization::TickChart& t) const {
    return Module{Module::TickChart{.market = t.market,
                                    .draw_mode = t.draw_mode,
                                    .spacing = t.spacing,
                                    .spread_mode = t.spread_mode}};
  }
  Module operator()(const PaneState::Summary& s) const {
    return Module{Module::Summary{.market = s.market}};
  }
  Module operator()(const PaneState::Ticker& t) const {
    return Module{
        Module::Ticker{.market = t.market, .scale = t.scale, .show_spread = t.show_spread}};
  }
  // The minimum amount is the one setting here whose name differs between the forms:
  // minimum_amount when live, minimum_amount_value when saved.
  Module operator()(const PaneState::TimeSales& t) const {
    return Module{Module::TimeSales{.market = t.market,
                                    .accumulate_at_price = t.accumulate_at_price,
                                    .amount_in_quote_units = t.amount_in_quote_units,
                                    .minimum_amount_value = t.minimum_amount,
                                    .color_mode = t.color_mode,
                                    .highlight = t.highlight,
                                    .highlight_threshold = t.highlight_threshold}};
  }
  Module operator()(const PaneState::Text& t) const {
    return Module{
        Text{.content = t.content, .scale = t.scale, .hide_background = t.hide_background}};
  }
  // The live list's headers and scroll are left out, as they belong to the widgets and not to the
  // settings.
  Module operator()(const PaneState::WatchList& w) const {
    WatchList saved;
    saved.markets = w.markets;
    saved.label = w.label;
    saved.sorting = w.sorting;
    saved.visibility = w.visibility;
    return Module{std::move(saved)};
  }
  // The value is passed on as it stands, so a module of an unknown kind is written back instead of
  // being lost on the next save.
  Module operator()(const PaneState::Unknown& u) const {
    return Module{Module::Unknown{.value = u.value}};
  }
};

// A chart of the same settings on `market`, scrolled and cached as a new one: the saved form
// carries exactly the settings a copy keeps, and a pane built from it starts fresh.
template <class Chart>
PaneState rebased(const Chart& chart, MarketId market) {
  Module saved = ToModule{}(chart);
  std::visit(
      [market](auto& kind) {
        // std::visit compiles this lambda for every alternative of Module, including those without
        // a market, so the assignment has to sit behind the compile-time test.
        if constexpr (requires { kind.market; }) kind.market = market;
      },
      saved.value);
  return pane_from_module(saved);
}

// An overload for an exact type wins over the template, so charts, summaries and watch lists take
// their own route and the remaining kinds fall to the generic copy. A new kind with a cache needs
// its own overload, or its cache is copied along.
struct WithMarket {
  MarketId market;
  PaneState operator()(const visualization::CandleChart& c) const { return rebased(c, market); }
  PaneState operator()(const visualization::TickChart& t) const { return rebased(t, market); }
  PaneState operator()(const PaneState::Summary&) const {
    return {PaneState::Summary{.market = market, .cache = {}}};
  }
  // The list is replaced, not extended: a watch list of A, B and C asked for B ends up with B
  // alone, keeping its label, sorting and visible columns.
  PaneState operator()(const PaneState::WatchList& w) const {
    PaneState::WatchList out{.markets = {market},
                             .label = w.label,
                             .sorting = w.sorting,
                             .visibility = w.visibility,
                             .headers = w.headers,
                             .scroll = w.scroll};
    return {std::move(out)};
  }
  template <class Kind>
  PaneState operator()(const Kind& kind) const {
    // Copies the pane whole and then changes the market if the kind has one; empty, text and
    // unknown panes skip that step.
    Kind out = kind;
    if constexpr (requires { out.market; }) out.market = market;
    return {std::move(out)};
  }
};

}  // namespace

// The saved form has no offset, so the two chart kinds get their opening scroll here, after the
// conversion. Other kinds come back just as from_module made them.
PaneState pane_from_module(const Module& module) {
  PaneState pane = PaneState::from_module(module);
  if (auto* c = std::get_if<visualization::CandleChart>(&pane.state))
    c->offset = kInitialChartOffset;
  if (auto* t = std::get_if<visualization::TickChart>(&pane.state)) t->offset = kInitialChartOffset;
  return pane;
}

Module saved_module(const PaneState& pane) { return std::visit(ToModule{}, pane.state); }

PaneState with_market(const PaneState& pane, MarketId market) {
  return std::visit(WithMarket{market}, pane.state);
}

// A pane with a single market goes through with_market on that same market, which gives charts and
// summaries an empty cache. Watch lists have no single market, so they are copied as they are with
// all their markets.
PaneState settings_copy(const PaneState& pane) {
  if (const auto market = single_market(pane)) return with_market(pane, *market);
  return pane;
}

// Kinds are told apart by whether they have a member named `market`; a watch list has `markets`
// and so yields none, even when it lists exactly one. The return type is spelled out because the
// two branches would otherwise deduce different types.
std::optional<MarketId> single_market(const PaneState& pane) {
  return std::visit(
      [](const auto& kind) -> std::optional<MarketId> {
        if constexpr (requires { kind.market; })
          return kind.market;
        else
          return std::nullopt;
      },
      pane.state);
}

// The span borrows from the pane, so it must not be used after the pane's state is replaced or its
// watch list grows. Watch lists are handled first, since the generic test below would report them
// as having no market.
std::span<const MarketId> markets_of(const PaneState& pane) {
  if (const auto* list = std::get_if<PaneState::WatchList>(&pane.state)) return list->markets;
  return std::visit(
      [](const auto& kind) -> std::span<const MarketId> {
        if constexpr (requires { kind.market; })
          return {&kind.market, 1};
        else
          return {};
      },
      pane.state);
}

}  // namespace dashboard
