// How many stream messages a second the service delivers to one client subscribed to every
// topic of every market, publishing as fast as it can (1 ms ticks). The client only counts
// frames, so the figure is the service's, not a reader's. Baseline: the same client reading the
// service at its default 100 ms tick, i.e. the rate a normal run offers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/sim/sim_client.hpp"
#include "tests/sim/stream_client.hpp"
#include "tests/support/proc_cpu.hpp"

namespace {

// Every topic of every market the service lists.
std::vector<std::string> every_key(const test_support::SimProcess& sim) {
  const auto cookies = sim_test::signed_in(sim);
  const auto markets = sim_test::json_of(sim.get("/v2/markets", {cookies.header()}))["result"];
  std::vector<std::string> keys;
  for (const auto& market : markets)
    for (const char* suffix : {":orderbook:snapshots", ":orderbook:deltas", ":book:spread",
                               ":summary", ":trades", ":ohlc", ":book:liquidity"})
      keys.push_back("markets:" + std::to_string(market["id"].get<std::uint64_t>()) + suffix);
  return keys;
}

// CPU seconds (user + system) the process has used so far.
double cpu_seconds(int pid) {
  return test_support::cpu_seconds_of("/proc/" + std::to_string(pid) + "/stat");
}

void measure(benchmark::State& state, const char* tick_ms) {
  test_support::SimProcess sim(
      {"--quiet", "--demo-mfa", "none", "--markets", "100", "--tick-ms", tick_ms});
  std::size_t frames = 0;
  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    sim_test::StreamClient measured(sim);
    measured.authenticate(every_key(sim));
    measured.count_frames(std::chrono::milliseconds(300));  // past the first snapshots
    sim_test::StreamClient again(sim);  // count_frames leaves a client unreadable
    again.authenticate(every_key(sim));
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds(sim.pid());
    frames += again.count_frames(std::chrono::milliseconds(2000));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += cpu_seconds(sim.pid()) - cpu_start;
  }
  state.counters["messages_per_second"] = static_cast<double>(frames) / seconds;
  // What the service manages per second of its own CPU time: the figure that does not depend
  // on what else the machine is running.
  state.counters["messages_per_cpu_second"] = static_cast<double>(frames) / cpu;
}

void BM_StreamDefaultTick(benchmark::State& state) { measure(state, "100"); }
void BM_StreamFastestTick(benchmark::State& state) { measure(state, "1"); }

BENCHMARK(BM_StreamDefaultTick)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamFastestTick)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
