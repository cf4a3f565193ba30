// The stream client under load: 100 markets with all six topics subscribed, the local service
// publishing about 100,000 messages a second, the screen asking for 30 batches a second. The
// client runs on an io_context of its own on one thread. It must keep up (the service never has
// to skip a frame for it, and once the service stops publishing the client has delivered every
// message within a batch or two) on at most one core, and the batches must hold every update.
//
// Baseline, in the same run against the same service: a client that only walks the websocket
// frame headers and counts them (no decoding, no batching), i.e. the cheapest possible reader.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <numeric>
#include <sstream>
#include <thread>

#include "data/environment.hpp"
#include "data/market_data.hpp"
#include "data/stream/client.hpp"
#include "tests/sim/sim_client.hpp"
#include "tests/sim/stream_client.hpp"
#include "tests/support/proc_cpu.hpp"

// The replaced operator new below pairs with the replaced deletes; g++ cannot see that through
// inlined library code.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Heap allocations made on the client's thread, counted so that the run can report them per
// message.
static thread_local bool t_count_allocations = false;
static std::atomic<std::uint64_t> g_client_allocations{0};
void* operator new(std::size_t size) {
  if (t_count_allocations) g_client_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// With 100 markets and every key subscribed the service writes about 490 messages a tick (four
// every tick per market, book deltas and trades on most ticks, a book snapshot every 50th). At
// 4 ms ticks it sent 103,000 to 120,000 messages a second here (timer slack keeps it below the
// nominal 122,000); 5 ms gave 81,000 to 97,000 (measured through /_sim/stream-stats).
constexpr const char* kTickMs = "4";
constexpr const char* kMarkets = "100";
constexpr std::uint16_t kUpdateRate = 30;
constexpr auto kWindow = 4s;

double seconds_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// CPU seconds (user + system) of one thread of this process.
double thread_cpu_seconds(int tid) {
  return test_support::cpu_seconds_of("/proc/self/task/" + std::to_string(tid) + "/stat");
}

double calling_thread_cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One service for the whole run, with its market ids and a signed-in session.
struct Service {
  test_support::SimProcess sim{
      {"--markets", kMarkets, "--demo-mfa", "none", "--quiet", "--tick-ms", kTickMs}};
  sim_test::Cookies cookies = sim_test::signed_in(sim);
  std::vector<std::uint64_t> ids;

  Service() {
    const auto markets = sim_test::json_of(sim.get("/v2/markets", {cookies.header()})).at("result");
    for (const auto& market : markets) ids.push_back(market.at("id").get<std::uint64_t>());
  }
  // Market frames the service has written to stream clients so far, and those it had to skip.
  std::pair<std::uint64_t, std::uint64_t> frames() const {
    const auto stats = sim_test::json_of(sim.get("/_sim/stream-stats"));
    return {stats.at("market_frames").get<std::uint64_t>(),
            stats.at("skipped_frames").get<std::uint64_t>()};
  }
  void publish(bool on) const {
    sim.set_faults(on ? R"({"stream":{"paused":false}})" : R"({"stream":{"paused":true}})");
  }
  data::ClientIdentity identity() const {
    session::Token token;
    token.id = data::Secret(cookies.client_id);
    token.account_id = data::Secret(cookies.account_id);
    token.token = data::Secret(cookies.token);
    token.mfa_token = data::Secret(cookies.mfa_token);
    token.expires_at =
        session::kUnixEpochCount + std::stoll(cookies.expires) * session::kCountsPerSecond;
    return {"VantorraDesktop", "0.2.2", std::move(token)};
  }
};

Service& service() {
  static Service instance;
  return instance;
}

// CPU seconds per message of the frame-counting reader, for the ratio.
double baseline_cpu_per_message = 0;

void BM_FrameCountingReader(benchmark::State& state) {
  Service& s = service();
  std::vector<std::string> keys;
  for (std::uint64_t id : s.ids)
    for (const char* suffix : {":orderbook:snapshots", ":orderbook:deltas", ":book:spread",
                               ":summary", ":trades", ":ohlc", ":book:liquidity"})
      keys.push_back("markets:" + std::to_string(id) + suffix);
  s.publish(true);
  for (auto _ : state) {
    sim_test::StreamClient reader(s.sim);
    reader.authenticate(keys);
    const auto [frames_before, skipped_before] = s.frames();
    const auto start = Clock::now();
    const double cpu_start = calling_thread_cpu_seconds();
    const std::size_t counted = reader.count_frames(kWindow);
    const double cpu = calling_thread_cpu_seconds() - cpu_start;
    const double wall = seconds_between(start, Clock::now());
    const auto [frames_after, skipped_after] = s.frames();
    baseline_cpu_per_message = cpu / static_cast<double>(counted);
    state.counters["messages_per_second"] =
        static_cast<double>(frames_after - frames_before) / wall;
    state.counters["reader_cpu_cores"] = cpu / wall;
    state.counters["cpu_us_per_message"] = baseline_cpu_per_message * 1e6;
    state.counters["skipped_by_service"] = static_cast<double>(skipped_after - skipped_before);
  }
  // Let the service notice the reader has gone before the next measurement counts frames.
  s.publish(false);
  std::this_thread::sleep_for(300ms);
}

// What the consumer of the client's items has seen; written on the client's thread.
struct Seen {
  std::atomic<int> tid{0};
  std::atomic<bool> failed{false};
  std::atomic<std::uint64_t> batches{0};
  std::atomic<std::uint64_t> updates{0};
  std::atomic<std::uint64_t> rest_only_kinds{
      0};  // book, trade list and candle set: REST snapshots only
  std::array<std::atomic<std::uint64_t>, std::variant_size_v<data::MarketUpdate::Kind>> by_kind{};
  std::atomic<std::uint64_t> connections{0};
  std::atomic<std::uint64_t> errors{0};
};

// Counts every batch; with a store, also applies each update to it as the dashboard does, so
// that the figures cover the whole path from the socket to the market data.
asio::awaitable<void> consume(std::unique_ptr<stream::EventStream> events, stream::TopicSet wanted,
                              Seen& seen, data::MarketData* store) {
  auto ready = co_await events->next();
  if (!ready || !std::holds_alternative<stream::StreamEvent::Ready>(ready->value)) {
    seen.failed = true;
    co_return;
  }
  const auto sender = std::get<stream::StreamEvent::Ready>(ready->value).sender;
  if (!sender->try_send(stream::StreamCommand::SetSubscriptions{std::move(wanted)}) ||
      !sender->try_send(stream::StreamCommand::SetUpdateRate{kUpdateRate})) {
    seen.failed = true;
    co_return;
  }
  for (;;) {
    auto item = co_await events->next();
    if (!item) {
      seen.errors.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    if (std::holds_alternative<stream::StreamEvent::Connected>(item->value))
      seen.connections.fetch_add(1, std::memory_order_relaxed);
    auto* batch = std::get_if<stream::StreamEvent::Updates>(&item->value);
    if (!batch) continue;
    std::uint64_t rest_only = 0;
    for (data::MarketUpdate& update : batch->updates) {
      seen.by_kind[update.kind.index()].fetch_add(1, std::memory_order_relaxed);
      rest_only += std::holds_alternative<data::MarketUpdate::OrderBook>(update.kind) ||
                   std::holds_alternative<data::MarketUpdate::Trades>(update.kind) ||
                   std::holds_alternative<data::MarketUpdate::Candles>(update.kind);
      if (store) store->update(std::move(update));
    }
    seen.rest_only_kinds.fetch_add(rest_only, std::memory_order_relaxed);
    seen.updates.fetch_add(batch->updates.size(), std::memory_order_relaxed);
    seen.batches.fetch_add(1, std::memory_order_relaxed);
  }
}

// Polls until `done` holds or the time is up; true when it held.
template <typename F>
bool wait_until(F done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Waits until the client has delivered everything sent and nothing more arrives for a while
// (the snapshots have all loaded); false when the client failed or the time is up.
template <typename F>
bool wait_until_steady(const Seen& seen, F caught_up, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline && !seen.failed) {
    const std::uint64_t updates = seen.updates.load();
    if (caught_up()) {
      std::this_thread::sleep_for(300ms);
      if (seen.updates.load() == updates && caught_up()) return true;
    }
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Argument 1: the updates are applied to a market data store on the client's thread.
void BM_StreamClient(benchmark::State& state) {
  Service& s = service();
  const bool applied = state.range(0) == 1;
  const data::environment::Addresses addresses{s.sim.api_base(), s.sim.web_base(),
                                               s.sim.stream_endpoint()};
  stream::TopicSet wanted;
  for (std::uint64_t id : s.ids)
    for (auto topic : {stream::Topic::Trades, stream::Topic::Candles, stream::Topic::OrderBook,
                       stream::Topic::Spread, stream::Topic::Summary, stream::Topic::Liquidity})
      wanted.insert({topic, data::MarketId{id}});
  // Every pair gets one REST snapshot; the rest of what the client delivers came over the stream.
  const std::uint64_t snapshots = wanted.size();

  for (auto _ : state) {
    // The client subscribes while the markets are quiet: only the book snapshots that answer a
    // subscription come over the stream, and the REST snapshots load.
    s.publish(false);
    const auto [base, skipped_base] = s.frames();
    Seen seen;  // outlives the io_context, whose end destroys the consumer
    data::MarketData store([](std::string_view) {});
    asio::io_context io(1);
    auto work = asio::make_work_guard(io);
    asio::co_spawn(io,
                   consume(stream::events(s.identity(), addresses, io.get_executor()), wanted, seen,
                           applied ? &store : nullptr),
                   asio::detached);
    std::thread runner([&] {
      seen.tid = static_cast<int>(::gettid());
      t_count_allocations = true;
      io.run();
    });
    auto delivered_stream = [&] {
      const std::uint64_t updates = seen.updates.load();
      return updates > snapshots ? updates - snapshots : 0;
    };
    auto caught_up = [&] {
      return seen.updates.load() >= snapshots && delivered_stream() == s.frames().first - base;
    };
    const auto subscribed = Clock::now();
    if (!wait_until_steady(seen, caught_up, 30s)) {
      std::vector<std::uint64_t> by_kind;
      for (const auto& count : seen.by_kind) by_kind.push_back(count.load());
      const std::string why = fmt::format(
          "the client did not settle: {} updates ({} by kind), {} stream frames "
          "sent, {} errors",
          seen.updates.load(), fmt::join(by_kind, " "), s.frames().first - base,
          seen.errors.load());
      state.SkipWithError(why.c_str());
    } else {
      // Less the 300 ms that show nothing more is coming.
      state.counters["snapshots_loaded_ms"] = seconds_between(subscribed, Clock::now()) * 1e3 - 300;
      const auto batches_start = seen.batches.load();
      const std::uint64_t frames_start = s.frames().first;
      const double cpu_start = thread_cpu_seconds(seen.tid);
      const std::uint64_t allocations_start = g_client_allocations.load();
      const auto start = Clock::now();
      s.publish(true);
      // What the client has not yet delivered (socket buffers, its own queue, the batch being
      // gathered), sampled while it runs: the mean of the first and of the last second show
      // whether it grows.
      std::uint64_t max_backlog = 0;
      std::vector<double> backlog;
      while (Clock::now() - start < kWindow) {
        std::this_thread::sleep_for(100ms);
        const std::uint64_t sent = s.frames().first - base, delivered = delivered_stream();
        backlog.push_back(sent > delivered ? static_cast<double>(sent - delivered) : 0.0);
        max_backlog = std::max(max_backlog, sent > delivered ? sent - delivered : 0);
      }
      const std::size_t second = std::min<std::size_t>(10, backlog.size());
      auto mean = [](auto first, auto last) {
        return std::accumulate(first, last, 0.0) / static_cast<double>(last - first);
      };
      s.publish(false);
      const auto stopped = Clock::now();
      const std::uint64_t frames_stop = s.frames().first;
      const double cpu = thread_cpu_seconds(seen.tid) - cpu_start;
      const double wall = seconds_between(start, stopped);
      const auto batches = seen.batches.load() - batches_start;
      // Everything written before the pause, delivered: the time this takes is the lag.
      const bool drained = wait_until(caught_up, 10s);
      const double lag = seconds_between(stopped, Clock::now());
      const double cpu_drained = thread_cpu_seconds(seen.tid) - cpu_start;
      const std::uint64_t allocations = g_client_allocations.load() - allocations_start;
      const auto [frames_end, skipped_end] = s.frames();
      const double window_frames = static_cast<double>(frames_stop - frames_start);

      state.counters["messages_per_second"] = window_frames / wall;
      state.counters["client_cpu_cores"] = cpu / wall;
      state.counters["cpu_us_per_message"] =
          cpu_drained / static_cast<double>(frames_end - frames_start) * 1e6;
      state.counters["allocations_per_message"] =
          static_cast<double>(allocations) / static_cast<double>(frames_end - frames_start);
      state.counters["delivered_fraction"] =
          static_cast<double>(delivered_stream()) / static_cast<double>(frames_end - base);
      state.counters["batches_per_second"] = static_cast<double>(batches) / wall;
      state.counters["max_backlog_messages"] = static_cast<double>(max_backlog);
      state.counters["backlog_first_second"] = mean(backlog.begin(), backlog.begin() + second);
      state.counters["backlog_last_second"] = mean(backlog.end() - second, backlog.end());
      state.counters["drain_lag_ms"] = drained ? lag * 1e3 : -1;
      state.counters["skipped_by_service"] = static_cast<double>(skipped_end - skipped_base);
      state.counters["connections"] = static_cast<double>(seen.connections.load());
      state.counters["errors"] = static_cast<double>(seen.errors.load());
      state.counters["rest_only_updates"] = static_cast<double>(seen.rest_only_kinds.load());
      if (baseline_cpu_per_message > 0)
        state.counters["cpu_per_message_vs_reader"] =
            cpu_drained / static_cast<double>(frames_end - frames_start) / baseline_cpu_per_message;
    }
    // The client's state lives on this io_context: stop it, then let its destruction end the
    // client.
    io.stop();
    runner.join();
  }
}

BENCHMARK(BM_FrameCountingReader)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamClient)
    ->ArgName("applied")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
