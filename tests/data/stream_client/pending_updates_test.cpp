// Batching on explicit instants: the period of each rate, ticks on an absolute schedule, rate
// changes at ticks, and what a connection hands to the next.
#include "data/stream/pending_updates.hpp"

#include <gtest/gtest.h>

namespace stream {
namespace {

using namespace std::chrono_literals;
using Instant = SteadyClock::time_point;

data::MarketUpdate update(std::uint64_t market) {
  return {data::MarketId{market}, data::MarketUpdate::Unsupported{}};
}

std::vector<std::uint64_t> markets(const std::vector<data::MarketUpdate>& batch) {
  std::vector<std::uint64_t> ids;
  for (const auto& u : batch) ids.push_back(u.market.value);
  return ids;
}

TEST(PendingUpdates, PeriodsAreWholeMillisecondsAndOddRatesAreClamped) {
  struct Case {
    std::uint16_t rate;
    std::chrono::milliseconds period;
  };
  for (const Case& c :
       {Case{5, 200ms}, Case{3, 333ms}, Case{7, 142ms}, Case{30, 33ms}, Case{1, 1000ms},
        Case{0, 1000ms}, Case{31, 33ms}, Case{1001, 33ms}, Case{65535, 33ms}})
    EXPECT_EQ(flush_period(c.rate), c.period) << c.rate;
}

TEST(PendingUpdates, ATickTakesEverythingInArrivalOrderAndAnEmptyTickYieldsNothing) {
  const Instant start{};
  PendingUpdates pending(5, start);
  pending.push(update(1));
  pending.push(update(2));
  EXPECT_EQ(pending.take_tick(start + 199ms), std::nullopt);
  auto batch = pending.take_tick(start + 200ms);
  ASSERT_TRUE(batch);
  EXPECT_EQ(markets(*batch), (std::vector<std::uint64_t>{1, 2}));
  batch = pending.take_tick(start + 400ms);
  ASSERT_TRUE(batch);
  EXPECT_TRUE(batch->empty());
  pending.push(update(3));
  EXPECT_EQ(pending.take_tick(start + 599ms), std::nullopt);  // never flushed on its own
  EXPECT_EQ(markets(*pending.take_tick(start + 600ms)), std::vector<std::uint64_t>{3});
}

TEST(PendingUpdates, MissedTicksComeLateOneAtATimeUntilTheScheduleCatchesUp) {
  const Instant start{};
  PendingUpdates pending(10, start);
  const Instant late = start + 450ms;  // ticks at 100, 200, 300 and 400 were missed
  int due = 0;
  while (pending.take_tick(late)) ++due;
  EXPECT_EQ(due, 4);
  EXPECT_EQ(pending.next_tick(), start + 500ms);
}

TEST(PendingUpdates, ARateChangeTakesEffectAtTheNextTickOfTheOldSchedule) {
  const Instant start{};
  PendingUpdates pending(5, start);
  pending.push(update(1));
  pending.set_rate(2);
  pending.set_rate(10);  // only the last request counts
  EXPECT_EQ(pending.carried_rate(), 10);
  EXPECT_EQ(pending.rate(), 5);
  // The tick of the old schedule comes 5 ms late: the buffered update goes with it, and the new
  // period is counted from that moment.
  auto batch = pending.take_tick(start + 205ms);
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->size(), 1u);
  EXPECT_EQ(pending.rate(), 10);
  EXPECT_EQ(pending.next_tick(), start + 305ms);

  // The same rate again still restarts the schedule, even at an empty tick.
  pending.set_rate(10);
  ASSERT_TRUE(pending.take_tick(start + 310ms));
  EXPECT_EQ(pending.next_tick(), start + 410ms);

  // A saved rate of 0 runs at one batch a second, and that is what the next connection gets.
  pending.set_rate(0);
  EXPECT_EQ(pending.carried_rate(), 1);
  PendingUpdates zero(0, start);
  EXPECT_EQ(zero.next_tick(), start + 1000ms);
}

}  // namespace
}  // namespace stream
