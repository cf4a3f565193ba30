#include "src/screen/dashboard/module_state.hpp"

namespace dashboard {

namespace {

using visualization::PaneState;

struct ToModule {
  Module operator()(const PaneState::Empty&) const { return Module{Module::Empty{}}; }
  Module operator()(const visualization::CandleChart& c) const {
    return Module{Module::Chart{c.market, c.interval_width, c.interval, c.variant, c.four_color,
                                c.scale_type, c.reject_outliers, c.heikin_ashi}};
  }
  Module operator()(const PaneState::OrderBook& b) const {
    return Module{Module::OrderBook{b.market, b.grouping, b.bar_mode, b.orientation,
                                    b.amount_in_quote_units}};
  }
  Module operator()(const visualization::TickChart& t) const {
    return Module{Module::TickChart{t.market, t.draw_mode, t.spacing, t.spread_mode}};
  }
  Module operator()(const PaneState::Summary& s) const { return Module{Module::Summary{s.market}}; }
  Module operator()(const PaneState::Ticker& t) const {
    return Module{Module::Ticker{t.market, t.scale, t.show_spread}};
  }
  Module operator()(const PaneState::TimeSales& t) const {
    return Module{Module::TimeSales{t.market, t.accumulate_at_price, t.amount_in_quote_units,
                                    t.minimum_amount, t.color_mode, t.highlight,
                                    t.highlight_threshold}};
  }
  Module operator()(const PaneState::Text& t) const {
    return Module{Text{t.content, t.scale, t.hide_background}};
  }
  Module operator()(const PaneState::WatchList& w) const {
    WatchList saved;
    saved.markets = w.markets;
    saved.label = w.label;
    saved.sorting = w.sorting;
    saved.visibility = w.visibility;
    return Module{std::move(saved)};
  }
  Module operator()(const PaneState::Unknown& u) const { return Module{Module::Unknown{u.value}}; }
};

// A chart of the same settings on `market`, scrolled and cached as a new one: the saved form
// carries exactly the settings a copy keeps, and a pane built from it starts fresh.
template <class Chart>
PaneState rebased(const Chart& chart, MarketId market) {
  Module saved = ToModule{}(chart);
  std::visit(
      [market](auto& kind) {
        if constexpr (requires { kind.market; }) kind.market = market;
      },
      saved.value);
  return pane_from_module(saved);
}

struct WithMarket {
  MarketId market;
  PaneState operator()(const visualization::CandleChart& c) const { return rebased(c, market); }
  PaneState operator()(const visualization::TickChart& t) const { return rebased(t, market); }
  PaneState operator()(const PaneState::Summary&) const { return {PaneState::Summary{market, {}}}; }
  PaneState operator()(const PaneState::WatchList& w) const {
    PaneState::WatchList out{{market}, w.label, w.sorting, w.visibility, w.headers, w.scroll};
    return {std::move(out)};
  }
  template <class Kind>
  PaneState operator()(const Kind& kind) const {
    Kind out = kind;
    if constexpr (requires { out.market; }) out.market = market;
    return {std::move(out)};
  }
};

}  // namespace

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

PaneState settings_copy(const PaneState& pane) {
  if (const auto market = single_market(pane)) return with_market(pane, *market);
  return pane;
}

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
