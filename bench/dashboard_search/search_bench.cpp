// One keystroke of the market search and one build of the list, each beside a baseline over the
// same 5,000 markets: a keystroke against one pass over every key, the build against copying the
// catalogue's markets.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "src/screen/dashboard/search.hpp"

namespace {

constexpr std::size_t kMarkets = 5000;

const data::Catalogue& catalogue() {
  static const data::Catalogue markets = [] {
    const char* exchanges[] = {"exa", "exb", "exc", "exd", "exe"};
    const char* bases[] = {"btc", "eth", "sol", "ada", "xrp", "dot", "ltc", "bnb"};
    const char* quotes[] = {"usd", "usdt", "eur", "btc"};
    const char* periods[] = {"", "-perpetual", "-quarterly-future", "-weekly-future-inverse"};
    data::Catalogue out;
    for (std::uint64_t id = 0; id < kMarkets; ++id) {
      std::string instrument = std::string(bases[id % 8]) + quotes[(id / 8) % 4] +
                               std::to_string(id / 640) + periods[(id / 32) % 4];
      std::string slug = std::string(exchanges[id % 5]) + ":" + instrument;
      data::Market m{data::MarketId{id},
                     slug,
                     {std::string(exchanges[id % 5]) + " name", exchanges[id % 5]},
                     {{bases[id % 8]}, {quotes[(id / 8) % 4]}, data::instrument_label(instrument)},
                     id % 3 == 0 ? data::kUnranked : id};
      out.emplace(m.id, std::move(m));
    }
    return out;
  }();
  return markets;
}

void BM_ScanEveryKeyOnce(benchmark::State& state) {
  const auto list = dashboard::SearchList<data::Market>(dashboard::index_markets(catalogue()));
  std::size_t hits = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < list.size(); ++i)
      hits += list.key(i).find('q') != std::string::npos;
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_ScanEveryKeyOnce);

// Typing the second word of "btc usd": both words are looked for in every key.
void BM_Keystroke(benchmark::State& state) {
  auto list = dashboard::SearchList<data::Market>(dashboard::index_markets(catalogue()));
  for (auto _ : state) {
    list.set_query("btc usd");
    benchmark::DoNotOptimize(list.results().data());
  }
  state.counters["matches"] = static_cast<double>(list.results().size());
}
BENCHMARK(BM_Keystroke);

// Deleting the query: every market is listed again.
void BM_ClearQuery(benchmark::State& state) {
  auto list = dashboard::SearchList<data::Market>(dashboard::index_markets(catalogue()));
  for (auto _ : state) {
    list.set_query("");
    benchmark::DoNotOptimize(list.results().data());
  }
}
BENCHMARK(BM_ClearQuery);

void BM_CopyCatalogueMarkets(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<data::Market> copy;
    copy.reserve(catalogue().size());
    for (const auto& [id, m] : catalogue()) copy.push_back(m);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyCatalogueMarkets);

void BM_BuildMarketSearch(benchmark::State& state) {
  for (auto _ : state) {
    auto list = dashboard::SearchList<data::Market>(dashboard::index_markets(catalogue()));
    benchmark::DoNotOptimize(list.entries().data());
  }
}
BENCHMARK(BM_BuildMarketSearch);

}  // namespace
