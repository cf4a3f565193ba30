// What the service's publishing thread does each tick for 100 markets: step every market and
// build the frames of every topic, as one client subscribed to everything receives them. The
// figure is frames per second of that thread's CPU. Baseline in the same run: the liquidity of
// one market worked out by walking its whole book (what every tick once did), against the
// liquidity the market keeps as its book changes, each after a step of the market.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "sim/stream_frames.hpp"
#include "sim/universe.hpp"

namespace {

constexpr std::int64_t kTickNs = 1'000'000;
constexpr std::int64_t kSnapshotEveryTicks = 50;

std::int64_t start_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void PublishTick(benchmark::State& state) {
  sim::Universe universe(1, start_ns(), 100);
  std::int64_t now = start_ns();
  std::int64_t tick = 0, frames = 0;
  for (auto _ : state) {
    now += kTickNs;
    ++tick;
    std::size_t index = 0;
    for (sim::Market& market : universe.markets()) {
      const sim::StepResult step = market.step(now);
      if ((tick + static_cast<std::int64_t>(index++)) % kSnapshotEveryTicks == 0) {
        benchmark::DoNotOptimize(sim::snapshot_frame(market));
        ++frames;
      }
      if (!step.delta.empty()) {
        benchmark::DoNotOptimize(sim::delta_frame(market, step.delta));
        ++frames;
      }
      if (!step.trades.empty()) {
        benchmark::DoNotOptimize(sim::trades_frame(market, step.trades));
        ++frames;
      }
      benchmark::DoNotOptimize(sim::spread_frame(market, now / 1'000'000));
      benchmark::DoNotOptimize(sim::summary_frame(market));
      benchmark::DoNotOptimize(sim::candles_frame(market));
      benchmark::DoNotOptimize(sim::liquidity_frame(market));
      frames += 4;
    }
  }
  state.counters["messages_per_second"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// The walk over the whole book, as a reference.
sim::Liquidity walked_liquidity(const sim::Market& market) {
  sim::Liquidity liquidity;
  const double mid =
      static_cast<double>(market.bids().begin()->first + market.asks().begin()->first) / 2.0;
  auto accumulate = [&](const auto& side, auto& depths, bool bid) {
    auto it = side.begin();
    sim::LiquidityDepth total;
    for (std::size_t d = 0; d < sim::kLiquidityDepthsBp.size(); ++d) {
      const double distance = mid * sim::kLiquidityDepthsBp[d] / 10'000.0;
      for (; it != side.end(); ++it) {
        const double price = static_cast<double>(it->first);
        if (bid ? price < mid - distance : price > mid + distance) break;
        const double base = static_cast<double>(it->second) / market.amount_scale();
        total.base += base;
        total.quote += base * price / market.price_scale();
      }
      depths[d] = total;
    }
  };
  accumulate(market.bids(), liquidity.bid, true);
  accumulate(market.asks(), liquidity.ask, false);
  return liquidity;
}

template <bool Walk>
void LiquidityAfterStep(benchmark::State& state) {
  sim::Universe universe(1, start_ns(), 100);
  std::int64_t now = start_ns();
  std::size_t index = 0;
  for (auto _ : state) {
    // A step of one market after another, as on the publishing thread; the step is measured too.
    sim::Market& market = universe.markets()[index++ % universe.markets().size()];
    now += kTickNs / 100;
    benchmark::DoNotOptimize(market.step(now));
    benchmark::DoNotOptimize(Walk ? walked_liquidity(market) : market.liquidity());
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
        times[run.run_name.function_name] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

BENCHMARK(PublishTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(LiquidityAfterStep<true>)->Name("LiquidityWalk");
BENCHMARK(LiquidityAfterStep<false>)->Name("LiquidityKept");

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.times;
  if (t.contains("LiquidityWalk") && t.contains("LiquidityKept"))
    std::printf(
        "\nA market's step and liquidity: %.1fx faster with the kept liquidity than walking the "
        "book\n",
        t.at("LiquidityWalk") / t.at("LiquidityKept"));
  benchmark::Shutdown();
}
