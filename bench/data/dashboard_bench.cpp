// Reading and writing a large saved dashboard: 10 boards of 30 panes. The typed read is compared
// with a bare parse of the same text by the JSON parser it is built on.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>

#include "data/dashboard/dashboard.hpp"

namespace {

using namespace dashboard;

// Builds one synthetic dashboard of 300 panes and times three things on it: a plain simdjson parse
// of its JSON text, the typed read of that text, and the writing of it. The panes cycle through
// eight module kinds by index and are hung in nested splits, 30 to a board. Both reading
// benchmarks take their bytes from the one cached string, which makes their times comparable,
// while the writing benchmark builds its own dashboard.
Module pane(std::uint64_t i) {
  MarketId market{1000 + i};
  switch (i % 8) {
    case 0:
      return Module{Module::Chart{.market = market, .interval_width = 8.05f}};
    case 1:
      return Module{Module::OrderBook{.market = market, .grouping = Float{0.5, 2}}};
    case 2:
      return Module{Module::TickChart{.market = market}};
    case 3:
      return Module{Module::Ticker{.market = market, .scale = 1.2f}};
    case 4:
      return Module{Module::Summary{market}};
    case 5:
      return Module{Module::TimeSales{.market = market, .minimum_amount_value = {0.01, 2}}};
    case 6:
      return Module{WatchList{.markets = {MarketId{1}, MarketId{2}, MarketId{3}, MarketId{4}},
                              .label = "Majors",
                              .sorting = Sorting{Column::Last, SortOrder::Ascending},
                              .visibility = {}}};
    default:
      return Module{Text{.content = "Notes for the desk", .scale = 1.5f, .hide_background = false}};
  }
}

// A layout tree over `count` panes, split alternately across and down.
Content layout(std::uint64_t first, std::uint64_t count, int depth) {
  // The count must be at least 1, since zero would split into zero and zero without end. Halving
  // rounds down and the right side takes the rest, so 30 panes become 15 and 15, then 15 becomes 7
  // and 8.
  if (count == 1) return leaf(pane(first));
  std::uint64_t left = count / 2;
  return split(depth % 2 ? Axis::Vertical : Axis::Horizontal, 0.35f, layout(first, left, depth + 1),
               layout(first + left, count - left, depth + 1));
}

Dashboard large_dashboard() {
  Dashboard d;
  auto make = [](int b) {
    // Board b takes panes b * 30 to b * 30 + 29, so board 2 starts at pane 60 and market ids do
    // not repeat across boards outside the watch lists.
    return Board{Uuid::new_v4(), "Board " + std::to_string(b), layout(b * 30, 30, 0)};
  };
  d.boards.selected = make(0);
  for (int b = 1; b < 10; ++b) d.boards.next.push_back(make(b));
  d.update_rate = 10;
  return d;
}

const std::string& text() {
  // Serialized once, on first use, so that building the text stays out of later calls and the
  // fresh board ids do not change between readers.
  static const std::string text = large_dashboard().serialize().dump();
  return text;
}

void BM_BareParse(benchmark::State& state) {
  simdjson::dom::parser parser;
  // The padded copy, which simdjson needs to read past the end, is made before the timed loop.
  simdjson::padded_string padded(text());
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(padded).get(root)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(state.iterations() * text().size());
}
BENCHMARK(BM_BareParse);

void BM_ReadDashboard(benchmark::State& state) {
  for (auto _ : state) {
    auto dashboard = Dashboard::deserialize(text());
    // Two checks, because the result can fail as a whole or hold an empty value.
    if (!dashboard || !*dashboard) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(dashboard);
  }
  state.SetBytesProcessed(state.iterations() * text().size());
}
BENCHMARK(BM_ReadDashboard);

void BM_WriteDashboard(benchmark::State& state) {
  Dashboard dashboard = large_dashboard();
  for (auto _ : state) {
    std::string out = dashboard.serialize().dump();
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_WriteDashboard);

}  // namespace
