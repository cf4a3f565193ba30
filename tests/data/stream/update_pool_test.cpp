// The storage of applied batches serves the next updates: what decoding takes from the pool, the
// bounds on what the pool keeps, and the batch event that gives its storage back once.
#include "data/stream/update_pool.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "data/market_data.hpp"
#include "data/stream/decode.hpp"
#include "proto/stream.pb.h"
#include "tests/data/stream/wire_bytes.hpp"

namespace stream {
namespace {

namespace w = vantorra::wire;
using data::MarketUpdate;

constexpr std::uint64_t kMarket = 7;

// A book delta, a trade list and a candle set, each with lists on both sides where it has two.
std::vector<std::vector<std::uint8_t>> frames() {
  std::vector<w::MarketMessage> markets(3);
  for (auto& m : markets) m.mutable_market()->set_market_id(kMarket);
  auto& delta = *markets[0].mutable_order_book_delta();
  for (auto [side, price] :
       {std::pair{delta.mutable_asks(), "101.5"}, std::pair{delta.mutable_bids(), "98.5"}}) {
    auto* level = side->add_set_levels();
    level->set_price(price);
    level->set_amount("2");
    side->add_remove("90");
  }
  for (const char* price : {"100.5", "100.25"}) {
    auto* trade = markets[1].mutable_trades()->add_trades();
    trade->set_price(price);
    trade->set_amount("0.5");
    trade->set_timestamp(1'000'000'000);
  }
  auto* candle = markets[2].mutable_intervals()->add_intervals();
  candle->set_period("60");
  candle->set_close_time(120);
  for (auto* text : {candle->mutable_ohlc()->mutable_open(), candle->mutable_ohlc()->mutable_high(),
                     candle->mutable_ohlc()->mutable_low(), candle->mutable_ohlc()->mutable_close(),
                     candle->mutable_volume_base(), candle->mutable_volume_quote()})
    *text = "1.5";
  std::vector<std::vector<std::uint8_t>> out;
  for (const auto& m : markets) {
    w::StreamMessage message;
    *message.mutable_market_update() = m;
    out.push_back(test::encoded(message));
  }
  return out;
}

std::vector<MarketUpdate> decoded(UpdatePool* pool) {
  std::vector<MarketUpdate> batch;
  for (const auto& frame : frames()) {
    auto event = decode::decode_binary(frame, pool);
    EXPECT_TRUE(event);
    if (event) batch.push_back(std::move(std::get<StreamEvent::Update>(event->value).update));
  }
  return batch;
}

// Where the lists of the updates keep their entries.
std::set<const void*> storage(const std::vector<MarketUpdate>& batch) {
  std::set<const void*> at;
  for (const MarketUpdate& update : batch) {
    if (auto* d = std::get_if<MarketUpdate::OrderBookDelta>(&update.kind)) {
      for (const data::SideDelta* side : {&d->delta.asks, &d->delta.bids})
        at.insert({side->set.data(), side->remove.data()});
    } else if (auto* t = std::get_if<MarketUpdate::NewTrades>(&update.kind)) {
      at.insert(t->trades.data());
    } else if (auto* c = std::get_if<MarketUpdate::CandleUpdates>(&update.kind)) {
      at.insert(c->candles.data());
    }
  }
  return at;
}

// A store with the market's book, trade list and candle list loaded, as REST snapshots leave it.
data::MarketData loaded_store() {
  data::MarketData store([](std::string_view) {});
  const data::MarketId id{kMarket};
  data::OrderBook book{id, {{{101.0, 1}, {1, 0}}}, {{{99.0, 1}, {1, 0}}}, 1};
  store.update({id, MarketUpdate::OrderBookSnapshot{std::move(book)}});
  store.update({id, MarketUpdate::Trades{std::vector<data::Trade>{}}});
  data::CandleSet set{id, {{data::Interval::OneMinute, {}}}};
  store.update({id, MarketUpdate::Candles{std::move(set)}});
  return store;
}

TEST(UpdatePool, AnAppliedBatchLendsItsListsToTheNextUpdates) {
  auto pool = std::make_shared<UpdatePool>();
  data::MarketData store = loaded_store();
  const std::vector<MarketUpdate> fresh = decoded(nullptr);

  std::vector<MarketUpdate> first = decoded(pool.get());
  const std::set<const void*> lent = storage(first);
  ASSERT_EQ(lent.size(), 6u);  // four book lists, the trades, the candles
  {
    StreamEvent::Updates batch(std::move(first), pool);
    for (MarketUpdate& update : batch.updates) store.update(std::move(update));
  }  // dropped: its storage goes back

  // The store took the changes without taking the lists.
  const data::MarketId id{kMarket};
  EXPECT_EQ(store.order_book(id).loaded()->asks[0], (data::Order{{101.0, 1}, {1, 0}}));
  EXPECT_EQ(store.order_book(id).loaded()->asks[1], (data::Order{{101.5, 1}, {2, 0}}));
  EXPECT_EQ(store.order_book(id).loaded()->bids[1], (data::Order{{98.5, 1}, {2, 0}}));
  EXPECT_EQ(store.trades(id).loaded()->size(), 2u);
  EXPECT_EQ(store.candles(id).loaded()->intervals.at(data::Interval::OneMinute).size(), 1u);

  // The next updates are built in the same storage and read as freshly built ones.
  const std::vector<MarketUpdate> second = decoded(pool.get());
  EXPECT_EQ(storage(second), lent);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(std::get<MarketUpdate::OrderBookDelta>(second[0].kind).delta,
            std::get<MarketUpdate::OrderBookDelta>(fresh[0].kind).delta);
  EXPECT_EQ(std::get<MarketUpdate::NewTrades>(second[1].kind).trades,
            std::get<MarketUpdate::NewTrades>(fresh[1].kind).trades);
  EXPECT_EQ(std::get<MarketUpdate::CandleUpdates>(second[2].kind).candles,
            std::get<MarketUpdate::CandleUpdates>(fresh[2].kind).candles);
}

TEST(UpdatePool, OversizedListsAreFreedAndABatchComesBackOnce) {
  UpdatePool pool;
  std::vector<data::Trade> small(3), large(UpdatePool::kLargestKept + 1);
  const data::Trade* kept = small.data();
  std::vector<MarketUpdate> batch;
  batch.push_back({data::MarketId{1}, MarketUpdate::NewTrades{std::move(large)}});
  batch.push_back({data::MarketId{1}, MarketUpdate::NewTrades{std::move(small)}});
  pool.give_back(std::move(batch));

  const std::vector<data::Trade> first = pool.trades();
  EXPECT_EQ(first.data(), kept);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(pool.trades().capacity(), 0u);  // the large one was not kept
  EXPECT_EQ(pool.spares(), 1u);             // the batch's own list

  // The kept lists together stay within the byte bound.
  UpdatePool bounded;
  std::vector<MarketUpdate> deltas;
  const std::size_t entries = UpdatePool::kLargestKept;
  const std::size_t fit = UpdatePool::kSpareBytes / (entries * sizeof(data::Order));
  for (std::size_t i = 0; i < fit + 10; ++i) {
    data::BookDelta delta;
    delta.asks.set.reserve(entries);
    deltas.push_back({data::MarketId{1}, MarketUpdate::OrderBookDelta{std::move(delta)}});
  }
  bounded.give_back(std::move(deltas));
  EXPECT_EQ(bounded.orders().capacity(), entries);
  EXPECT_EQ(bounded.spares(), fit - 1 + 1);  // the rest of the lists, and the batch's own

  // A moved-from event gives nothing back; the one that holds the batch gives it back once.
  auto shared = std::make_shared<UpdatePool>();
  {
    StreamEvent::Updates a(std::vector<MarketUpdate>(2), shared);
    StreamEvent::Updates b(std::move(a));
    StreamEvent::Updates c;
    c = std::move(b);
  }
  EXPECT_GT(shared->batch().capacity(), 0u);
  EXPECT_EQ(shared->batch().capacity(), 0u);
}

}  // namespace
}  // namespace stream
