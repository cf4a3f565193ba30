// Order-book level changes on books of 1,000 levels a side, with the traffic a market sends (most
// changes within 20 levels of the top, a few far away; entries, exits and amount changes mixed;
// NaN prices and crossed books rare): the store's book against the plain sorted vectors searched
// by halving (the baseline), both in this run. Prints the CPU time per level change and the ratio
// to the baseline, from the medians when repetitions are asked for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/market_data.hpp"
#include "data/order_book.hpp"
#include "tests/support/book_traffic.hpp"
#include "tests/support/order_book_reference.hpp"

namespace {

using namespace data;

struct Traffic {
  reference::Book first;
  std::vector<BookDelta> deltas;
  std::size_t changes = 0;
};

const Traffic& traffic() {
  static const Traffic t = [] {
    reference::BookTraffic source(7);
    Traffic out{source.first_book(), {}, 0};
    for (int i = 0; i < 20'000; ++i) out.deltas.push_back(source.next(out.changes));
    return out;
  }();
  return t;
}

// Each iteration replays the whole traffic on a fresh copy of the first book. The deltas are
// copied a few hundred at a time with the timer paused, so that they are as fresh in the cache
// as the stream's just-decoded deltas; every book consumes them (frees their lists) as the store
// does.
template <class Apply, class Fresh>
void Replay(benchmark::State& state, Fresh fresh, Apply apply) {
  const Traffic& t = traffic();
  constexpr std::size_t kBatch = 500;
  std::vector<BookDelta> batch;
  batch.reserve(kBatch);
  for (auto _ : state) {
    state.PauseTiming();
    auto book = fresh(t.first);
    for (std::size_t from = 0; from < t.deltas.size(); from += kBatch) {
      batch.assign(
          t.deltas.begin() + static_cast<std::ptrdiff_t>(from),
          t.deltas.begin() + static_cast<std::ptrdiff_t>(std::min(from + kBatch, t.deltas.size())));
      state.ResumeTiming();
      for (BookDelta& delta : batch) apply(book, delta);
      state.PauseTiming();
    }
    benchmark::DoNotOptimize(book);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t.changes));
  state.counters["changes"] = static_cast<double>(t.changes);
}

void SortedVectors(benchmark::State& state) {
  Replay(
      state, [](const reference::Book& first) { return first; },
      [](reference::Book& book, BookDelta& delta) {
        BookDelta consumed = std::move(delta);
        book.apply_delta(consumed);
      });
}

void StoreBook(benchmark::State& state) {
  Replay(
      state,
      [](const reference::Book& first) {
        return OrderBook{MarketId{1}, first.asks, first.bids, first.seq_num};
      },
      [](OrderBook& book, BookDelta& delta) { book.apply_delta(std::move(delta)); });
}

// The same through the store's update, as the stream client delivers deltas.
void StoreUpdate(benchmark::State& state) {
  Replay(
      state,
      [](const reference::Book& first) {
        auto store = std::make_unique<MarketData>();
        store->update({MarketId{1}, MarketUpdate::OrderBookSnapshot{OrderBook{
                                        MarketId{1}, first.asks, first.bids, first.seq_num}}});
        return store;
      },
      [](std::unique_ptr<MarketData>& store, BookDelta& delta) {
        store->update({MarketId{1}, MarketUpdate::OrderBookDelta{std::move(delta)}});
      });
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred &&
          (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
        times[run.run_name.function_name] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("OrderBook/sorted_vectors", SortedVectors)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OrderBook/store_book", StoreBook)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OrderBook/store_update", StoreUpdate)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const double changes = static_cast<double>(traffic().changes);
  const auto& t = reporter.times;
  auto ns = [&](const char* name) { return t.at(name) * 1e6 / changes; };  // times are in ms
  std::printf("\nCPU time per level change (target <= 50 ns), ratio to the sorted vectors:\n");
  for (const char* name :
       {"OrderBook/sorted_vectors", "OrderBook/store_book", "OrderBook/store_update"})
    if (t.contains(name) && t.contains("OrderBook/sorted_vectors"))
      std::printf("  %-26s %6.1f ns   %.2f\n", name, ns(name),
                  t.at(name) / t.at("OrderBook/sorted_vectors"));
  benchmark::Shutdown();
  return 0;
}
