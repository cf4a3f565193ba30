// How many stream messages a second the service delivers to one client subscribed to every
// topic of every market, publishing as fast as it can (1 ms ticks). The client only counts
// frames, so the figure is the service's, not a reader's. Baseline: the same client reading the
// service at its default 100 ms tick, i.e. the rate a normal run offers.
#include <benchmark/benchmark.h>

#include "tests/sim/stream_client.hpp"

namespace {

std::vector<std::string> every_key(const test_support::SimProcess& sim) {
  const std::string body = sim.get("/_sim/health").body;  // wait until it answers
  (void)body;
  std::vector<std::string> keys;
  // The service's market ids are not known here without signing in; the ranking lists most.
  for (int id : {87, 579, 247, 65, 588, 96, 4961, 68, 95, 5, 11356, 61194, 52519, 133, 1128, 137, 61771, 33359, 25})
    for (const char* suffix : {":orderbook:snapshots", ":orderbook:deltas", ":book:spread", ":summary", ":trades",
                               ":ohlc", ":book:liquidity"})
      keys.push_back("markets:" + std::to_string(id) + suffix);
  return keys;
}

void measure(benchmark::State& state, const char* tick_ms) {
  test_support::SimProcess sim({"--quiet", "--tick-ms", tick_ms});
  std::size_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    sim_test::StreamClient client(sim);
    client.authenticate(every_key(sim));
    client.count_frames(std::chrono::milliseconds(200));  // settle
    sim_test::StreamClient measured(sim);
    measured.authenticate(every_key(sim));
    const auto start = std::chrono::steady_clock::now();
    frames += measured.count_frames(std::chrono::milliseconds(2000));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["messages_per_second"] = static_cast<double>(frames) / seconds;
}

void BM_StreamDefaultTick(benchmark::State& state) { measure(state, "100"); }
void BM_StreamFastestTick(benchmark::State& state) { measure(state, "1"); }
void BM_Stream10(benchmark::State& state) { measure(state, "10"); }
BENCHMARK(BM_Stream10)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StreamDefaultTick)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamFastestTick)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
