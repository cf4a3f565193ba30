// Typed reading of the three large market-data replies against a bare simdjson DOM parse of the
// same bytes (the baseline) and against nlohmann::json reading them into the same records; and
// the store's hot paths: order-book deltas on 1,000-level books, 10,000-trade batches.
// The program prints each reader's CPU time as a ratio to the baseline measured in the same run
// (CPU time, so that other work on the machine does not skew the ratios).
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "bench/support/heap_allocations.hpp"
#include "data/market.hpp"
#include "data/market_data.hpp"
#include "data/order_book_fetch.hpp"
#include "data/request.hpp"
#include "data/trade_fetch.hpp"

namespace {

using namespace data;

// Generates JSON replies and order-book deltas, then times how fast they are read and how fast the
// store takes them in. Each payload goes through three readers, simdjson's DOM, the typed reader
// and nlohmann::json, registered in main under names of the form reader/payload. The reporter
// gathers CPU times under those names while the benchmarks run, and main looks them up afterwards
// to print the ratios. All random values come from this one generator, whose fixed seed makes the
// payloads, built first, the same in every run.
std::mt19937_64 rng(42);

// Prints with a fixed number of decimals, so 1.5 with 2 decimals gives "1.50" and trailing zeros
// stay in the payload. snprintf cuts off whatever does not fit the buffer.
std::string decimal(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// Both sides start at the best price and move away from it by 0.00000001 a level, the smallest
// step that eight decimals can show, so neighbouring levels stay distinct. With 5,000 levels the
// asks run from 0.07310000 to 0.07314999. Amounts lie from 1 up to just under 2.
std::string book_json(int levels) {
  std::string out = R"({"result":{"asks":[)";
  for (int i = 0; i < levels; ++i) {
    if (i) out += ',';
    out += "[\"" + decimal(0.0731 + i * 0.00000001, 8) + "\",\"" +
           decimal(1 + (rng() % 100000000) / 1e8, 8) + "\"]";
  }
  out += R"(],"bids":[)";
  for (int i = 0; i < levels; ++i) {
    if (i) out += ',';
    out += "[\"" + decimal(0.0730 - i * 0.00000001, 8) + "\",\"" +
           decimal(1 + (rng() % 100000000) / 1e8, 8) + "\"]";
  }
  out += R"(],"seqNum":123456789}})";
  return out;
}

std::string trades_json(int count) {
  std::string out = R"({"result":[)";
  for (int i = 0; i < count; ++i) {
    if (i) out += ',';
    // The LL suffixes keep the arithmetic in 64 bits, which a time of this size needs. Prices fall
    // between 43210.50 and 43310.49, and the sides alternate, starting with "s".
    out += R"({"t":)" + std::to_string(1765000000000000000LL + i * 1000003LL) + R"(,"p":")" +
           decimal(43210.5 + (rng() % 10000) / 100.0, 2) + R"(","a":")" +
           decimal((rng() % 100000000) / 1e8, 8) + R"(","s":")" + (i % 2 ? "b" : "s") + "\"}";
  }
  return out + "]}";
}

std::string markets_json(int count) {
  std::string out = R"({"result":[)";
  for (int i = 0; i < count; ++i) {
    if (i) out += ',';
    out += R"({"id":)" + std::to_string(i + 1) + R"(,"slug":"exchange)" + std::to_string(i % 40) +
           ":btc" + std::to_string(i) + R"(-usd-perpetual-future","exchange":{"name":"Exchange )" +
           std::to_string(i % 40) +
           R"("},"instrument":{"base":{"symbol":"btc"},"quote":{"symbol":"usd"}},"active":)" +
           (i % 7 ? "true" : "false") + "}";
  }
  return out + "]}";
}

// The same records through nlohmann::json.
Float float_of(const nlohmann::json& j) {
  // Prices and amounts arrive as quoted strings, so this is the branch the payloads take. The
  // reference avoids copying the string, and the text must be a valid number because the parse
  // result is dereferenced directly.
  if (j.is_string()) return *Float::from_str(j.get_ref<const std::string&>());
  return Float{j.get<double>(), 0};
}

// Parses the whole document first and then copies it into the record type the typed reader fills,
// so both are timed to the same end result. A missing key makes at() throw.
EndpointOrderBook book_via_nlohmann(const std::string& text) {
  auto doc = nlohmann::json::parse(text);
  const auto& r = doc.at("result");
  EndpointOrderBook book;
  for (const auto& level : r.at("asks"))
    book.asks.push_back({float_of(level.at(0)), float_of(level.at(1))});
  for (const auto& level : r.at("bids"))
    book.bids.push_back({float_of(level.at(0)), float_of(level.at(1))});
  book.seqNum = r.at("seqNum").get<std::int64_t>();
  return book;
}

std::vector<EndpointTrade> trades_via_nlohmann(const std::string& text) {
  auto doc = nlohmann::json::parse(text);
  std::vector<EndpointTrade> out;
  for (const auto& t : doc.at("result"))
    out.push_back({t.at("t").get<std::int64_t>(), float_of(t.at("p")), float_of(t.at("a")),
                   t.at("s").get<std::string>()});
  return out;
}

std::vector<ResponseMarket> markets_via_nlohmann(const std::string& text) {
  auto doc = nlohmann::json::parse(text);
  std::vector<ResponseMarket> out;
  for (const auto& m : doc.at("result"))
    out.push_back({m.at("id").get<std::uint64_t>(),
                   m.at("slug").get<std::string>(),
                   {m.at("exchange").at("name").get<std::string>()},
                   {{m.at("instrument").at("base").at("symbol").get<std::string>()},
                    {m.at("instrument").at("quote").at("symbol").get<std::string>()}},
                   m.at("active").get<bool>()});
  return out;
}

// The name is the second half of each benchmark's name and also the key main uses to find the
// times again, so it has to match the names registered there by hand.
struct Payload {
  const char* name;
  std::string text;
};

std::vector<Payload>& payloads() {
  // Benchmarks keep pointers to these elements, so the vector must not grow or shrink once
  // registration has begun. Main also picks the elements by index, so their order matters.
  static std::vector<Payload> all = {
      {"book_5000_levels", book_json(5000)},
      {"trades_1000", trades_json(1000)},
      {"markets_5000", markets_json(5000)},
  };
  return all;
}

void Dom(benchmark::State& state, const Payload* p) {
  simdjson::dom::parser parser;
  // Parser and padded copy live outside the loop, so the baseline covers parsing alone and the
  // parser can reuse its buffers from one iteration to the next.
  simdjson::padded_string padded(p->text);
  for (auto _ : state) {
    simdjson::dom::element doc;
    if (parser.parse(padded).get(doc)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p->text.size()));
}

template <class T>
void Typed(benchmark::State& state, const Payload* p) {
  // A private copy, because the padding is added to the string itself and the payload is shared
  // with the other readers. Every iteration reads this same copy, so the reader has to leave its
  // contents usable for the next one.
  std::string text = p->text;
  json::reserve_padding(text);  // as reply bodies are kept
  for (auto _ : state) {
    auto value = json::read_in_place<Response<T>>(text);
    if (!value) state.SkipWithError(value.error().message.c_str());
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p->text.size()));
}

template <class F>
void Nlohmann(benchmark::State& state, const Payload* p, F read) {
  for (auto _ : state) {
    auto value = read(p->text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p->text.size()));
}

// ---- the store

Float price(double v) { return Float{v, 8}; }

// Level i lies at start + i * step, so a negative step builds the bids downwards from the best
// price.
std::vector<Order> side(double start, double step, int n) {
  std::vector<Order> out;
  for (int i = 0; i < n; ++i) out.push_back({price(start + i * step), price(1)});
  return out;
}

// A stream delta as it usually comes: per side, four levels take new amounts; and one level
// leaves the book while another enters it (alternating sides), so the book keeps its 1,000 levels
// a side. 10 level changes per delta.
std::vector<BookDelta> deltas(int count) {
  // Uses the same arithmetic as side() with the store's starting book: 100 + k * 0.01 for asks and
  // 99.99 - k * 0.01 for bids, k from 0 to 999. A drawn price therefore equals an existing level
  // exactly, and setting it changes an amount instead of adding a level.
  auto ask_price = [] { return price(100 + static_cast<int>(rng() % 1000) * 0.01); };
  auto bid_price = [] { return price(99.99 - static_cast<int>(rng() % 1000) * 0.01); };
  std::vector<BookDelta> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    BookDelta delta{MarketId{1}, {}, {}, i};
    for (int k = 0; k < 4; ++k) {
      delta.asks.set.push_back({ask_price(), price(2)});
      delta.bids.set.push_back({bid_price(), price(2)});
    }
    SideDelta& side = i % 2 ? delta.asks : delta.bids;
    // Chosen by the same parity as the side above. An ask price sent to the bids would match no
    // level there and would make the book grow.
    Float gone = i % 2 ? ask_price() : bid_price();
    side.remove.push_back(gone);
    side.set.push_back({gone, price(3)});  // back at the same price: the book keeps its size
    out.push_back(std::move(delta));
  }
  return out;
}

void ApplyDeltas(benchmark::State& state) {
  MarketData store;
  store.update(
      {MarketId{1}, MarketUpdate::OrderBookSnapshot{OrderBook{MarketId{1}, side(100, 0.01, 1000),
                                                              side(99.99, -0.01, 1000), 0}}});
  std::vector<BookDelta> pool;
  std::size_t next = 0;
  for (auto _ : state) {
    // Deltas are moved into the store and cannot be used twice, so a new pool is made whenever the
    // last one runs out. The empty pool triggers the first fill as well. Making 100,000 at a time
    // keeps the pauses of the timer rare.
    if (next == pool.size()) {
      state.PauseTiming();
      pool = deltas(100'000);
      next = 0;
      state.ResumeTiming();
    }
    store.update({MarketId{1}, MarketUpdate::OrderBookDelta{std::move(pool[next++])}});
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 10));
  const OrderBook& book = *store.order_book(MarketId{1}).loaded();
  // Guards the measurement: each delta names one price in both its removals and its sets, so the
  // size holds only if the store removes before it sets. A changed size would mean that later
  // deltas were timed on a different book.
  if (book.asks.size() != 1000 || book.bids.size() != 1000)
    state.SkipWithError("book size changed");
}

void AppendTrades(benchmark::State& state) {
  std::vector<Trade> batch;
  for (int i = 0; i < 10'000; ++i)
    batch.push_back(Trade{price(100), price(1), Timestamp(std::chrono::nanoseconds(i)), Side::Bid});
  std::size_t allocations = 0, batches = 0;
  for (auto _ : state) {
    // Each iteration gets a new store that already holds one batch, so the append starts from the
    // same state each time and the store does not grow with the iteration count. The copy is also
    // made while the timer is paused, leaving the timed update just a move.
    state.PauseTiming();
    MarketData store;
    store.update({MarketId{1}, MarketUpdate::Trades{std::vector<Trade>(batch)}});
    std::vector<Trade> copy = batch;
    // The allocation count is read on both sides of the update, so the set-up above does not enter
    // the reported average.
    std::size_t before = bench::heap_allocations();
    state.ResumeTiming();
    store.update({MarketId{1}, MarketUpdate::NewTrades{std::move(copy)}});
    state.PauseTiming();
    allocations += bench::heap_allocations() - before;
    ++batches;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 10'000));
  state.counters["allocations_per_batch"] =
      static_cast<double>(allocations) / static_cast<double>(batches);
}

// Collects each benchmark's median CPU time so the ratios can be printed at the end: the median
// aggregate when there are repetitions (also with --benchmark_report_aggregates_only, when only
// aggregates arrive here), else the median of the single runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // A failed run leaves no time behind, so median() gives 0 for it unless other runs of that
      // name succeeded.
      if (run.error_occurred) continue;
      // The run name carries no aggregate suffix, so single runs and their median are filed under
      // the same key.
      std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians[name] = run.GetAdjustedCPUTime();
      } else {
        singles[name].push_back(run.GetAdjustedCPUTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Returns 0 for a name without times, which callers must test before dividing. With an even
  // number of runs it averages the middle two: 4, 1, 3 and 2 sort to 1, 2, 3, 4 and give 2.5.
  double median(const std::string& name) {
    if (auto it = medians.find(name); it != medians.end()) return it->second;
    auto it = singles.find(name);
    if (it == singles.end() || it->second.empty()) return 0;
    std::vector<double>& times = it->second;
    std::sort(times.begin(), times.end());
    std::size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  }

 private:
  std::map<std::string, double> medians;
  std::map<std::string, std::vector<double>> singles;
};

}  // namespace

int main(int argc, char** argv) {
  for (const Payload& p : payloads()) {
    benchmark::RegisterBenchmark((std::string("Dom/") + p.name).c_str(), Dom, &p);
  }
  const Payload* book = &payloads()[0];
  const Payload* trades = &payloads()[1];
  const Payload* markets = &payloads()[2];
  benchmark::RegisterBenchmark("Typed/book_5000_levels", Typed<EndpointOrderBook>, book);
  benchmark::RegisterBenchmark("Typed/trades_1000", Typed<std::vector<EndpointTrade>>, trades);
  benchmark::RegisterBenchmark("Typed/markets_5000", Typed<std::vector<ResponseMarket>>, markets);
  // The lambda fixes which reader is used, leaving a callable that takes just the state and the
  // payload, like the other registrations.
  benchmark::RegisterBenchmark(
      "Nlohmann/book_5000_levels",
      [](benchmark::State& s, const Payload* p) { Nlohmann(s, p, book_via_nlohmann); }, book);
  benchmark::RegisterBenchmark(
      "Nlohmann/trades_1000",
      [](benchmark::State& s, const Payload* p) { Nlohmann(s, p, trades_via_nlohmann); }, trades);
  benchmark::RegisterBenchmark(
      "Nlohmann/markets_5000",
      [](benchmark::State& s, const Payload* p) { Nlohmann(s, p, markets_via_nlohmann); }, markets);
  benchmark::RegisterBenchmark("Store/apply_delta_1000_levels", ApplyDeltas);
  benchmark::RegisterBenchmark("Store/append_10000_trades", AppendTrades);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf(
      "\nTyped reading against the DOM parse of the same bytes (target <= 2.0), and\n"
      "nlohmann::json against typed reading (target >= 8.0), from median CPU times:\n");
  for (const Payload& p : payloads()) {
    auto get = [&](const char* kind) { return reporter.median(std::string(kind) + "/" + p.name); };
    double dom = get("Dom"), typed = get("Typed"), slow = get("Nlohmann");
    // A row needs both the baseline and the typed time, so a filter that drops either one drops
    // the row, while a missing nlohmann time prints as 0.0. With medians of 2, 3 and 27 the row
    // shows 1.50 and 9.0. The targets are printed for the reader and do not affect the exit code.
    if (dom > 0 && typed > 0)
      std::printf("  %-18s typed/dom %.2f   nlohmann/typed %.1f\n", p.name, typed / dom,
                  slow > 0 ? slow / typed : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
