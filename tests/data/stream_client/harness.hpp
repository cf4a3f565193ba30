#pragma once
// Drives a stream client on its own io_context thread and lets a test take its items one by one
// with a time limit, against a local service started for the test.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/environment.hpp"
#include "data/stream/client.hpp"
#include "tests/data/stream_client/manual_clock.hpp"
#include "tests/support/sim_process.hpp"

namespace stream::test {

using namespace std::chrono_literals;
using WallClock = std::chrono::steady_clock;

// A market the local service lists, which the tests subscribe to.
constexpr data::MarketId kMarket{87};

// Short waits so that failures, silences and reconnections happen within a test's time.
inline Timing quick_timing() { return Timing{300ms, 800ms, 30'000ms}; }

// The program's waits, counted on `clock`.
inline Timing timing_on(std::shared_ptr<ManualClock> clock) {
  Timing timing;
  timing.clock = std::move(clock);
  return timing;
}

// Starts the local service with the demo account signed in without a second factor.
std::unique_ptr<test_support::SimProcess> start_service(std::vector<std::string> args = {});

// The identity of a signed-in demo user (the snapshots need a session).
data::ClientIdentity signed_in(const test_support::SimProcess& sim);

// Trusts the service's test authority (in TLS mode).
void point_at(const test_support::SimProcess& sim);

// The service's addresses, as the client is handed them.
data::environment::Addresses addresses_of(const test_support::SimProcess& sim);

// The requests the service saw whose target starts with `prefix`.
std::vector<nlohmann::json> requests(const test_support::SimProcess& sim, std::string_view prefix);
std::optional<std::string> header(const nlohmann::json& request, std::string_view name);

class Harness {
 public:
  Harness(data::ClientIdentity identity, const data::environment::Addresses& addresses,
          Timing timing = quick_timing());
  ~Harness();

  // The next item, or nullopt when none came within `limit`.
  std::optional<Item> next(std::chrono::milliseconds limit = 5000ms);
  // Items until one satisfies `wanted` (returned) or `limit` passes (nullopt); every item seen
  // on the way, the matching one included, is appended to `seen` when given.
  std::optional<Item> until(const std::function<bool(const Item&)>& wanted,
                            std::chrono::milliseconds limit, std::vector<Item>* seen = nullptr);

  // For a client on `clock`: takes the items it gives (appended to `items`) until it waits for a
  // time no later than `latest`, then moves the clock there. That time, or nullopt when the
  // client neither gave an item nor waited so within `limit`.
  std::optional<stream::Clock::time_point> advance_to_wait(
      ManualClock& clock, stream::Clock::time_point latest, std::vector<Item>& items,
      std::chrono::milliseconds limit = 5000ms);
  // For a client on `clock`: takes the items it gives and moves the clock to each time it waits
  // for, up to `deadline`, until it waits for `deadline` itself; the clock then stands there. The
  // items given on the way, or nullopt when the client neither gave an item nor came to wait for
  // `deadline` within `limit`.
  std::optional<std::vector<Item>> run_clock_to(ManualClock& clock,
                                                stream::Clock::time_point deadline,
                                                std::chrono::milliseconds limit = 5000ms);

  // For a client on `clock` with a live connection: moves the clock on to `until` a step at a time,
  // with a pause of real time after each, so that the service's messages arrive between the steps
  // much as they would (the clock runs some ten times faster than real time). Takes the items
  // the client gives meanwhile (appended to `items`), and stops early at one that `wanted` (when
  // given) accepts, which it returns.
  std::optional<Item> pace_clock(ManualClock& clock, stream::Clock::time_point until,
                                 std::vector<Item>& items,
                                 const std::function<bool(const Item&)>& wanted = nullptr);

  // Takes Ready and keeps its sender.
  void take_ready();
  Counters counters() const { return events_->counters(); }
  const CommandSender& sender() const { return *sender_; }
  void send(StreamCommand command) { ASSERT_TRUE(sender_->try_send(std::move(command))); }
  // Destroys the client; the sender stays with the test. False when an item that was being
  // produced did not end within two seconds.
  bool drop_client();

 private:
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::unique_ptr<EventStream> events_;
  std::shared_ptr<CommandSender> sender_;
  std::optional<std::future<Item>> pending_;
  std::vector<std::thread> threads_;  // two, as in the program: the client keeps to its strand
};

// Item predicates.
template <class E>
bool is_event(const Item& item) {
  return item && std::holds_alternative<E>(item->value);
}
template <class E>
bool is_error(const Item& item) {
  return !item && std::holds_alternative<E>(item.error().value);
}

}  // namespace stream::test
