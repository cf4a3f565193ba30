/*
 * Runs a stream client on background threads and lets a test take its items synchronously, against
 * a local service process. Items pass through next(), which keeps at most one request to the
 * client open, so an item that misses one call's time limit is still there for the following call.
 * The clock helpers alternate between taking items and moving a ManualClock. On destruction the
 * client goes first and the threads last.
 */
#include "tests/data/stream_client/harness.hpp"

#include <strings.h>

#include "data/session/login.hpp"
#include "tests/support/run_task.hpp"

namespace stream::test {

std::unique_ptr<test_support::SimProcess> start_service(std::vector<std::string> args) {
  args.insert(args.end(), {"--quiet", "--demo-mfa", "none"});
  return std::make_unique<test_support::SimProcess>(std::move(args));
}

data::environment::Addresses addresses_of(const test_support::SimProcess& sim) {
  return {sim.api_base(), sim.web_base(), sim.stream_endpoint()};
}

void point_at(const test_support::SimProcess& sim) {
  data::environment::Transport transport;
  transport.extra_ca_file = sim.ca_file();
  data::environment::set_transport(transport);
}

data::ClientIdentity signed_in(const test_support::SimProcess& sim) {
  point_at(sim);
  auto outcome = test_support::run(session::token::login(
      addresses_of(sim), sim.username(), data::Secret(std::string_view(sim.password()))));
  EXPECT_TRUE(outcome.has_value());
  data::ClientIdentity identity{"VantorraDesktop", "0.2.2", {}};
  // The check above does not end the function, so after a failed login the identity goes back with
  // its token still empty. An outcome other than LoggedIn makes std::get throw.
  if (outcome) identity.token = std::get<session::LoginOutcome::LoggedIn>(outcome->value).token;
  return identity;
}

std::vector<nlohmann::json> requests(const test_support::SimProcess& sim, std::string_view prefix) {
  std::vector<nlohmann::json> found;
  for (auto& request : nlohmann::json::parse(sim.get("/_sim/requests").body))
    if (request["target"].get<std::string>().starts_with(prefix)) found.push_back(request);
  return found;
}

std::optional<std::string> header(const nlohmann::json& request, std::string_view name) {
  // Headers are name and value pairs; names match without regard to case and the first match wins.
  for (const auto& pair : request["headers"])
    if (strcasecmp(pair[0].get<std::string>().c_str(), std::string(name).c_str()) == 0)
      return pair[1].get<std::string>();
  return std::nullopt;
}

Harness::Harness(data::ClientIdentity identity, const data::environment::Addresses& addresses,
                 Timing timing)
    : work_(boost::asio::make_work_guard(io_)),
      events_(events(std::move(identity), addresses, io_.get_executor(), timing)) {
  // The threads start once the members they use exist. The work guard keeps run() from returning
  // while nothing is queued.
  for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { io_.run(); });
}

Harness::~Harness() {
  drop_client();
  work_.reset();
  // Let the client's own tasks wind down, then stop whatever still waits (snapshot requests).
  std::this_thread::sleep_for(50ms);
  // Makes run() return even though operations still wait; otherwise the joins could block.
  io_.stop();
  for (auto& thread : threads_) thread.join();
}

std::optional<Item> Harness::next(std::chrono::milliseconds limit) {
  if (!events_) return std::nullopt;
  // A request left open by an earlier timeout is taken up again, not doubled, which is what lets
  // callers poll with 0ms.
  if (!pending_) pending_ = boost::asio::co_spawn(io_, events_->next(), boost::asio::use_future);
  if (pending_->wait_for(limit) != std::future_status::ready) return std::nullopt;
  Item item = pending_->get();
  pending_.reset();
  return item;
}

std::optional<Item> Harness::until(const std::function<bool(const Item&)>& wanted,
                                   std::chrono::milliseconds limit, std::vector<Item>* seen) {
  const auto deadline = WallClock::now() + limit;
  while (WallClock::now() < deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WallClock::now());
    // The cast drops fractions, so with less than a millisecond left it would give 0.
    auto item = next(std::max(left, 1ms));
    if (!item) return std::nullopt;
    if (seen) seen->push_back(*item);
    if (wanted(*item)) return item;
  }
  return std::nullopt;
}

std::optional<stream::Clock::time_point> Harness::advance_to_wait(ManualClock& clock,
                                                                  stream::Clock::time_point latest,
                                                                  std::vector<Item>& items,
                                                                  std::chrono::milliseconds limit) {
  const auto give_up = WallClock::now() + limit;
  while (WallClock::now() < give_up) {
    // Items already given are collected before time moves. A wait beyond `latest` leaves the clock
    // alone, and polling goes on until `limit`, which is real time for the whole call.
    if (auto item = next(0ms)) {
      items.push_back(std::move(*item));
      continue;
    }
    if (auto wait = clock.earliest_wait(); wait && *wait <= latest) {
      clock.advance_to(*wait);
      return wait;
    }
    std::this_thread::sleep_for(1ms);
  }
  return std::nullopt;
}

std::optional<std::vector<Item>> Harness::run_clock_to(ManualClock& clock,
                                                       stream::Clock::time_point deadline,
                                                       std::chrono::milliseconds limit) {
  std::vector<Item> items;
  for (;;) {
    auto moved_to = advance_to_wait(clock, deadline, items, limit);
    if (!moved_to) return std::nullopt;
    // No step passes `deadline`: with waits at 300ms and then 800ms and a deadline of 800ms, the
    // clock moves twice. Each step has the full `limit` to itself.
    if (*moved_to == deadline) return items;
  }
}

std::optional<Item> Harness::pace_clock(ManualClock& clock, stream::Clock::time_point until,
                                        std::vector<Item>& items,
                                        const std::function<bool(const Item&)>& wanted) {
  constexpr auto kStep = 10ms;
  for (;;) {
    while (auto item = next(0ms)) {
      items.push_back(*item);
      if (wanted && wanted(*item)) return item;
    }
    if (clock.now() >= until) return std::nullopt;
    // The last step is cut to land on the target: 25ms away takes steps of 10, 10 and 5. Items are
    // drained once more after it, before the time check returns.
    clock.advance_to(std::min(clock.now() + kStep, until));
    std::this_thread::sleep_for(1ms);
  }
}

void Harness::take_ready() {
  auto item = next();
  ASSERT_TRUE(item && is_event<StreamEvent::Ready>(*item));
  sender_ = std::get<StreamEvent::Ready>((*item)->value).sender;
}

bool Harness::drop_client() {
  // Already dropped, as when the destructor runs after a test has called this.
  if (!events_) return true;
  events_.reset();
  // A pending item belongs to a client that is gone; wait for it to be given up.
  const bool ended = !pending_ || pending_->wait_for(2000ms) == std::future_status::ready;
  pending_.reset();
  return ended;
}

}  // namespace stream::test
