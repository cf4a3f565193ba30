/*
 * Feeds a `MarketData` store by hand and checks what it then holds per market. Data goes in
 * through `update`, as whole results, stream additions or errors, and comes out through a reader
 * for its kind. The helpers at the top build minimal values that tests tell apart by a price or a
 * time. A store made without a hook reports failures on stderr, so tests that cause them capture
 * it first. Much of the rest covers the rules for long lists: what is trimmed, merged or begun
 * anew, and how a `ListMark` shows it.
 */
#include "data/market_data.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "tests/data/float_from_text.hpp"

namespace data {
namespace {

// The reports checked below spell out this number, so a change here needs a change there.
constexpr MarketId kMarket{42};

FetchError network() {
  return FetchError::request_failed(RequestError{RequestError::NetworkUnreachable{}});
}

ResponseResult summary(std::string_view last) {
  ResponseResult r;
  r.price.last = f(last);
  r.volumeBase = 1;
  return r;
}

// `ns` counts nanoseconds from the epoch and tells trades of equal price apart; the other values
// are fixed.
Trade trade(std::string_view price, std::int64_t ns = 0) {
  return Trade{f(price), f("1"), Timestamp(std::chrono::nanoseconds(ns)), Side::Bid};
}

// `ct` identifies the candle in the merge tests, and `close` marks a corrected one. The first
// value is 60 less than `ct`, one minute, whichever interval the candle is filed under.
Candle candle(std::int64_t ct, std::string_view close = "1") {
  return Candle{ct - 60, ct, f("1"), f("1"), f("1"), f(close), 1, 1};
}

// `n` becomes the quote's time, which lets a test see which quotes a list kept.
Spread spread(std::int64_t n) {
  return Spread{
      kMarket, {f("1"), f("1")}, {f("2"), f("1")}, Timestamp(std::chrono::nanoseconds(n))};
}

TEST(MarketData, UnknownMarketsReadAsLoading) {
  MarketData store;
  EXPECT_TRUE(store.order_book(kMarket).loading());
  EXPECT_TRUE(store.summary(kMarket).loading());
  EXPECT_TRUE(store.trades(kMarket).loading());
  EXPECT_TRUE(store.candles(kMarket).loading());
  EXPECT_TRUE(store.liquidity(kMarket).loading());
  // Quotes have no loading or failed state: the reader returns a list, or null where there is
  // none.
  EXPECT_EQ(store.spread(kMarket), nullptr);
  EXPECT_EQ(&store.order_book(kMarket), &store.order_book(MarketId{7}));  // one shared value
}

TEST(MarketData, FailuresAreReportedAndRecorded) {
  MarketData store;
  // Loaded first, so that the error is seen to replace a value and not just fill a gap.
  store.update({kMarket, MarketUpdate::Summary{summary("1")}});
  ASSERT_TRUE(store.summary(kMarket).loaded());
  testing::internal::CaptureStderr();
  store.update({kMarket, MarketUpdate::Summary{std::unexpected(network())}});
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(store.summary(kMarket).failed());
  EXPECT_NE(report.find("] market = Id(\n    42,\n)\n"), std::string::npos) << report;
  EXPECT_NE(report.find("] error = RequestFailed(\n    NetworkUnreachable,\n)\n"),
            std::string::npos)
      << report;
  // The report starts with the source place it came from; the line number is left out of the
  // check, so the store's code can move.
  EXPECT_TRUE(report.starts_with("[data/market_data.cpp:")) << report;
  store.update({kMarket, MarketUpdate::Summary{summary("2")}});
  EXPECT_EQ(store.summary(kMarket).loaded()->price.last, f("2"));
}

TEST(MarketData, FailedSpreadIsOnlyReported) {
  MarketData store;
  testing::internal::CaptureStderr();
  store.update({kMarket, MarketUpdate::Spread{std::unexpected(
                             OrderBookError{OrderBookError::MissingSide{Side::Both}})}});
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("error = MissingSide(\n    Both,\n)"), std::string::npos) << report;
  EXPECT_EQ(store.spread(kMarket), nullptr);
}

TEST(MarketData, SpreadsKeepTheNewest3000) {
  MarketData store;
  // One more than the limit, so the quote of time 1 falls off and 2 becomes the front.
  for (int i = 1; i <= 3001; ++i) store.update({kMarket, MarketUpdate::Spread{spread(i)}});
  const auto* list = store.spread(kMarket);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size(), 3000u);
  EXPECT_EQ(list->front().time.time_since_epoch().count(), 2);
  EXPECT_EQ(list->back().time.time_since_epoch().count(), 3001);
}

// A stopped top-of-book stream takes its market's list with it, and only that list: the next
// quote starts a list of its own instead of joining the quotes from before the stop.
TEST(MarketData, AStoppedSpreadStreamEndsItsList) {
  // A second market with the same quotes shows whether the stop reaches too far.
  constexpr MarketId kOther{7};
  MarketData store;
  for (MarketId market : {kMarket, kOther})
    for (int i = 1; i <= 3; ++i) store.update({market, MarketUpdate::Spread{spread(i)}});
  store.update({kMarket, MarketUpdate::Trades{std::vector<Trade>{trade("1")}}});

  store.end_spread(kMarket);
  EXPECT_EQ(store.spread(kMarket), nullptr);
  ASSERT_NE(store.spread(kOther), nullptr);
  EXPECT_EQ(store.spread(kOther)->size(), 3u);
  EXPECT_TRUE(store.trades(kMarket).loaded());  // the other kinds stay

  // Had the old quotes stayed, the size would be 4.
  store.update({kMarket, MarketUpdate::Spread{spread(60)}});
  ASSERT_NE(store.spread(kMarket), nullptr);
  EXPECT_EQ(store.spread(kMarket)->size(), 1u);
  EXPECT_EQ(store.spread(kMarket)->front().time.time_since_epoch().count(), 60);
}

// A lost connection ends every spread list where it stands, and keeps it: each says where it
// ended (its newest quote, or a trade of its market after it), and the next quote begins a list
// of its own. A list so ended still goes with its stream's topic.
TEST(MarketData, ALostConnectionEndsEverySpreadListWhereItIs) {
  constexpr MarketId kOther{7};
  constexpr MarketId kGivenUp{8};
  MarketData store;
  for (MarketId market : {kMarket, kOther, kGivenUp})
    for (int i = 1; i <= 3; ++i) store.update({market, MarketUpdate::Spread{spread(i)}});
  // The end is the later of the newest quote and the newest trade: 5 for this market, from the
  // trade, and 3 for the next one, from the quote, since its trade has time 2.
  store.update({kMarket, MarketUpdate::Trades{std::vector<Trade>{trade("1", 2), trade("1", 5)}}});
  store.update({kOther, MarketUpdate::Trades{std::vector<Trade>{trade("1", 2)}}});
  const ListMark running = store.spread_mark(kMarket);
  EXPECT_EQ(store.spread_end(kMarket), std::nullopt);

  store.end_spreads();
  for (MarketId market : {kMarket, kOther, kGivenUp}) {
    ASSERT_NE(store.spread(market), nullptr);
    EXPECT_EQ(store.spread(market)->size(), 3u);
  }
  EXPECT_EQ(store.spread_end(kMarket), Timestamp(std::chrono::nanoseconds(5)));
  EXPECT_EQ(store.spread_end(kOther), Timestamp(std::chrono::nanoseconds(3)));
  EXPECT_NE(store.spread_mark(kMarket), running);  // what was drawn from it is looked at again
  // Ending moves the mark but keeps the generation, because the list still holds the same quotes;
  // the next quote below starts a new generation and clears the end.
  EXPECT_EQ(store.spread_mark(kMarket).generation, running.generation);

  store.update({kMarket, MarketUpdate::Spread{spread(60)}});
  ASSERT_NE(store.spread(kMarket), nullptr);
  EXPECT_EQ(store.spread(kMarket)->size(), 1u);
  EXPECT_EQ(store.spread_end(kMarket), std::nullopt);
  EXPECT_NE(store.spread_mark(kMarket).generation, running.generation);
  EXPECT_EQ(store.spread(kOther)->size(), 3u);  // ended until its own next quote

  // Unlike `end_spreads`, this removes the list, and its recorded end with it, even when the list
  // had already ended.
  store.end_spread(kGivenUp);
  EXPECT_EQ(store.spread(kGivenUp), nullptr);
  EXPECT_EQ(store.spread_end(kGivenUp), std::nullopt);
}

// What a reader needs to catch up with a list instead of starting over: appends keep the
// generation, trims count what left the front, and a list replaced, emptied or made again gets a
// generation no list had before; and to know whether it must: any change moves the mark. Each
// row runs its steps on a fresh store and reads one mark.
TEST(MarketData, ListMarksTellAppendsAndTrimsFromNewLists) {
  using Steps = std::function<void(MarketData&)>;
  // The builders return closures that capture their arguments by copy, since the table below keeps
  // them after the builder has returned.
  const auto spreads = [](int from, int to) {
    return [=](MarketData& s) {
      for (int i = from; i <= to; ++i) s.update({kMarket, MarketUpdate::Spread{spread(i)}});
    };
  };
  const auto new_trades = [](std::size_t count) {
    return [=](MarketData& s) {
      s.update({kMarket, MarketUpdate::NewTrades{std::vector<Trade>(count, trade("1"))}});
    };
  };
  const auto snapshot = [](MarketData& s) {
    s.update({kMarket, MarketUpdate::Trades{std::vector<Trade>{trade("1")}}});
  };
  const auto candles = [](MarketData& s) {
    CandleSet set;
    set.market = kMarket;
    set.intervals[Interval::OneMinute] = {candle(60)};
    set.intervals[Interval::OneDay] = {candle(60)};
    s.update({kMarket, MarketUpdate::Candles{std::move(set)}});
  };
  // Both ends are included, so `minutes(60, 600)` sends ten candles; after `candles` the first
  // meets the one closing at 60 and replaces it, and nine are appended.
  const auto minutes = [](std::int64_t from, std::int64_t to) {
    return [=](MarketData& s) {
      for (std::int64_t ct = from; ct <= to; ct += 60)
        s.update({kMarket, MarketUpdate::CandleUpdates{{{Interval::OneMinute, candle(ct)}}}});
    };
  };
  enum class List { Spreads, Trades, Minutes, Days };
  const auto mark_of = [](const MarketData& s, List list) {
    switch (list) {
      case List::Spreads:
        return s.spread_mark(kMarket);
      case List::Trades:
        return s.trades_mark(kMarket);
      case List::Minutes:
        return s.candles_mark(kMarket, Interval::OneMinute);
      case List::Days:
        return s.candles_mark(kMarket, Interval::OneDay);
    }
    return ListMark{};
  };
  // Same close time as the first candle, new close price. After ten candles it is the tenth
  // newest, still young enough to be corrected.
  const auto old_candle = [](MarketData& s) {
    s.update({kMarket, MarketUpdate::CandleUpdates{{{Interval::OneMinute, candle(60, "2")}}}});
  };
  struct Row {
    const char* name;
    List list;
    Steps before;           // the mark is read after these ...
    Steps after;            // ... and again after these
    bool same_generation;   // the second mark is of the same generation as the first
    std::uint64_t dropped;  // and has this many dropped
  };
  // The drop counts follow from the limits: 3004 quotes against 3000 leave 4 dropped; one trade
  // plus the limit and 2 more leaves 3; candles up to the limit plus 3 leave 3. Where the list is
  // new, the count starts again at 0. The row about another interval trims the minute list and
  // expects the day list's mark to stand still.
  const Row rows[] = {
      {"spreads appended", List::Spreads, spreads(1, 10), spreads(11, 20), true, 0},
      {"spreads past the limit", List::Spreads, spreads(1, 2999), spreads(3000, 3004), true, 4},
      {"spread list ended and begun again", List::Spreads, spreads(1, 3),
       [=](MarketData& s) {
         s.end_spread(kMarket);
         // `spreads` just builds the step; the second pair of brackets runs it on this store.
         spreads(4, 4)(s);
       },
       false, 0},
      {"spread lists lost with the connection", List::Spreads, spreads(1, 3),
       [=](MarketData& s) {
         s.end_spreads();
         spreads(4, 4)(s);
       },
       false, 0},
      {"trades appended", List::Trades, snapshot, new_trades(5), true, 0},
      {"trades past the limit", List::Trades, snapshot, new_trades(MarketData::kTradeLimit + 2),
       true, 3},
      {"trades replaced by a snapshot", List::Trades, snapshot, snapshot, false, 0},
      {"trades begun by the stream", List::Trades, new_trades(2), new_trades(1), true, 0},
      {"candles merged", List::Minutes, candles, minutes(60, 600), true, 0},
      {"candles past the limit", List::Minutes, candles,
       minutes(60, 60 * static_cast<std::int64_t>(MarketData::kCandleLimit + 3)), true, 3},
      {"another interval's trim", List::Days, candles,
       minutes(60, 60 * static_cast<std::int64_t>(MarketData::kCandleLimit + 3)), true, 0},
      {"candles replaced", List::Minutes, candles, candles, false, 0},
      {"a candle corrected", List::Minutes,
       [=](MarketData& s) {
         candles(s);
         minutes(60, 600)(s);
       },
       old_candle, true, 0},
      {"one interval's list replaced by the snapshot of all", List::Days, candles, candles, false,
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MarketData store;
    row.before(store);
    const ListMark first = mark_of(store, row.list);
    row.after(store);
    const ListMark second = mark_of(store, row.list);
    // Generation 0 stands for no list, so a list that exists must have another number.
    EXPECT_NE(first.generation, 0u);
    EXPECT_NE(second.generation, 0u);
    EXPECT_EQ(first.generation == second.generation, row.same_generation);
    EXPECT_EQ(second.dropped, row.dropped);
    // Every change to a list moves its mark; another list's changes leave it.
    EXPECT_EQ(first == second, row.list == List::Days && row.same_generation);
  }
  {
    // Each interval's list is a list of its own, with a generation no other list has.
    MarketData store;
    // Both lists get an equal candle in the same update, so their contents cannot account for the
    // difference.
    candles(store);
    EXPECT_NE(store.candles_mark(kMarket, Interval::OneMinute).generation,
              store.candles_mark(kMarket, Interval::OneDay).generation);
  }
  MarketData store;
  EXPECT_EQ(store.spread_mark(kMarket), ListMark{});  // no list, no generation
  spreads(1, 1)(store);
  store.end_spread(kMarket);
  EXPECT_EQ(store.spread_mark(kMarket), ListMark{});
}

TEST(MarketData, BooksSnapshotsAndDeltas) {
  MarketData store;
  BookDelta delta{kMarket, {{{f("100"), f("1")}}, {}}, {}, 5};
  store.update({kMarket, MarketUpdate::OrderBookDelta{delta}});
  EXPECT_TRUE(store.order_book(kMarket).loading());  // no book: dropped
  testing::internal::CaptureStderr();
  store.update({kMarket, MarketUpdate::OrderBook{std::unexpected(network())}});
  testing::internal::GetCapturedStderr();
  // A delta needs a book to apply to, so the failure stays.
  store.update({kMarket, MarketUpdate::OrderBookDelta{delta}});
  EXPECT_TRUE(store.order_book(kMarket).failed());
  // A snapshot replaces the failed state, which a delta could not do. The same delta now applies,
  // and the book's number goes from 1 to 5.
  store.update({kMarket, MarketUpdate::OrderBookSnapshot{OrderBook{kMarket, {}, {}, 1}}});
  ASSERT_TRUE(store.order_book(kMarket).loaded());
  store.update({kMarket, MarketUpdate::OrderBookDelta{delta}});
  EXPECT_EQ(store.order_book(kMarket).loaded()->asks.size(), 1u);
  EXPECT_EQ(store.order_book(kMarket).loaded()->seq_num, 5);
}

TEST(MarketData, NewTrades) {
  MarketData store;
  store.update({kMarket, MarketUpdate::NewTrades{{}}});
  ASSERT_TRUE(store.trades(kMarket).loaded());  // created even from an empty batch
  EXPECT_TRUE(store.trades(kMarket).loaded()->empty());

  store.update({kMarket, MarketUpdate::Summary{summary("1")}});
  // The last trade of the batch also sets the summary's last price, here 4.50; the empty batch
  // further down leaves it alone.
  store.update({kMarket, MarketUpdate::NewTrades{{trade("2"), trade("3"), trade("4.50")}}});
  EXPECT_EQ(store.trades(kMarket).loaded()->size(), 3u);
  EXPECT_EQ(store.summary(kMarket).loaded()->price.last, f("4.50"));
  store.update({kMarket, MarketUpdate::NewTrades{{}}});
  EXPECT_EQ(store.summary(kMarket).loaded()->price.last, f("4.50"));

  MarketId other{9};
  testing::internal::CaptureStderr();
  store.update({other, MarketUpdate::Trades{std::unexpected(network())}});
  testing::internal::GetCapturedStderr();
  // New trades do not undo a recorded failure, and a market without a summary is not given one.
  store.update({other, MarketUpdate::NewTrades{{trade("1")}}});
  EXPECT_TRUE(store.trades(other).failed());
  EXPECT_TRUE(store.summary(other).loading());
}

TEST(MarketData, TradeListsKeepTheNewest100000) {
  MarketData store;
  std::vector<Trade> batch;
  for (int i = 0; i < 60'000; ++i) batch.push_back(trade("1", i));
  store.update({kMarket, MarketUpdate::Trades{batch}});
  // Shifts the times from 0..59999 to 60000..119999, so the two batches join without overlap.
  // Together they hold 120000 trades, the oldest 20000 go, and the front is at 20000.
  for (auto& t : batch) t.time += std::chrono::nanoseconds(60'000);
  store.update({kMarket, MarketUpdate::NewTrades{batch}});
  const auto& list = *store.trades(kMarket).loaded();
  EXPECT_EQ(list.size(), 100'000u);
  EXPECT_EQ(list.front().time.time_since_epoch().count(), 20'000);
  EXPECT_EQ(list.back().time.time_since_epoch().count(), 119'999);
}

TEST(MarketData, CandleUpdatesMergeByCloseTime) {
  // `ct` is the close time sent with close "9"; the starting candles have close "1", so a 9 shows
  // where the update landed.
  struct Case {
    std::int64_t ct;
    std::size_t size_after;
    std::int64_t replaced_ct;  // the candle whose close became "9", or 0 for none
  };
  // A list of 20 candles closing at 60, 120, ..., 1200.
  const Case cases[] = {
      {1200, 20, 1200},  // equal to the last: replaced
      {1260, 21, 1260},  // one interval newer: appended
      {960, 20, 960},    // the fifth newest: replaced in place
      {300, 20, 0},      // older than the last ten: dropped
      {1130, 20, 0},     // matches nothing: dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ct);
    MarketData store;
    CandleSet set{kMarket, {}};
    for (int i = 1; i <= 20; ++i) set.intervals[Interval::OneMinute].push_back(candle(i * 60));
    store.update({kMarket, MarketUpdate::Candles{set}});
    store.update({kMarket, MarketUpdate::CandleUpdates{{{Interval::OneMinute, candle(c.ct, "9")},
                                                        {Interval::OneHour, candle(c.ct, "9")}}}});
    const CandleSet& after = *store.candles(kMarket).loaded();
    EXPECT_FALSE(after.intervals.contains(Interval::OneHour));  // no list is created
    const auto& list = after.intervals.at(Interval::OneMinute);
    EXPECT_EQ(list.size(), c.size_after) << c.ct;
    // Looks at every candle, so a 9 in the wrong place fails as well as one that is missing; 0
    // matches no close time in the list.
    for (const Candle& k : list)
      EXPECT_EQ(k.c.value == 9, k.ct == c.replaced_ct) << c.ct << " " << k.ct;
  }
}

TEST(MarketData, CandleListsStayAt2500) {
  MarketData store;
  CandleSet set{kMarket, {}};
  for (int i = 1; i <= 2500; ++i) set.intervals[Interval::OneMinute].push_back(candle(i * 60));
  store.update({kMarket, MarketUpdate::Candles{set}});
  store.update({kMarket, MarketUpdate::CandleUpdates{{{Interval::OneMinute, candle(2501 * 60)}}}});
  // Refers into the store, so it must not be used after the replacing update further down.
  const auto& list = store.candles(kMarket).loaded()->intervals.at(Interval::OneMinute);
  EXPECT_EQ(list.size(), 2500u);
  // The candle closing at 60 was dropped to make room for the one at 2501 * 60.
  EXPECT_EQ(list.front().ct, 120);
  // A REST result replaces every list.
  store.update({kMarket, MarketUpdate::Candles{CandleSet{kMarket, {}}}});
  EXPECT_TRUE(store.candles(kMarket).loaded()->intervals.empty());
}

TEST(MarketData, CorrectingAnOlderCandleAlsoTrims) {
  // A REST list may be longer than the limit; the first stream pair trims it, whichever way the
  // pair merges.
  MarketData store;
  CandleSet set{kMarket, {}};
  for (int i = 1; i <= 2600; ++i) set.intervals[Interval::OneMinute].push_back(candle(i * 60));
  store.update({kMarket, MarketUpdate::Candles{set}});
  store.update(
      {kMarket, MarketUpdate::CandleUpdates{{{Interval::OneMinute, candle(2595 * 60, "9")}}}});
  const auto& list = store.candles(kMarket).loaded()->intervals.at(Interval::OneMinute);
  EXPECT_EQ(list.size(), 2500u);
  // Of 2600 candles the oldest 100 go, so number 101 is the front. The corrected one, number 2595,
  // has five after it and so sits sixth from the end.
  EXPECT_EQ(list.front().ct, 101 * 60);
  EXPECT_EQ(list[list.size() - 6].c, f("9"));
}

TEST(MarketData, ReportsGoToTheOwnersHook) {
  // Declared before the store, whose hook writes to it by reference.
  std::vector<std::string> lines;
  MarketData store([&](std::string_view line) { lines.emplace_back(line); });
  testing::internal::CaptureStderr();
  store.update({kMarket, MarketUpdate::Trades{std::unexpected(network())}});
  store.update({kMarket, MarketUpdate::Spread{std::unexpected(
                             OrderBookError{OrderBookError::MissingSide{Side::Bid}})}});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(store.trades(kMarket).failed());
  // Two failures, two lines each: the market, then the error.
  ASSERT_EQ(lines.size(), 4u);
  const std::string_view expected[] = {
      "market = Id(\n    42,\n)", "error = RequestFailed(\n    NetworkUnreachable,\n)",
      "market = Id(\n    42,\n)", "error = MissingSide(\n    Bid,\n)"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_TRUE(lines[i].starts_with("[data/market_data.cpp:"));
    // The hook's line stops at the closing bracket; the same report on stderr ends with a line
    // break.
    EXPECT_TRUE(lines[i].ends_with("] " + std::string(expected[i])));
  }
}

TEST(MarketData, CandleUpdatesNeedLoadedCandles) {
  MarketData store;
  // Unlike new trades, candle updates do not start a list of their own.
  store.update({kMarket, MarketUpdate::CandleUpdates{{{Interval::OneMinute, candle(60)}}}});
  EXPECT_TRUE(store.candles(kMarket).loading());
}

TEST(MarketData, LiquidityAndUnsupported) {
  MarketData store;
  // Four different numbers, so a mixed-up side or unit would show.
  store.update({kMarket, MarketUpdate::Liquidity{Liquidity{{{1}, {2}}, {{3}, {4}}}}});
  EXPECT_EQ(store.liquidity(kMarket).loaded()->ask.quote.within_100bp, 4);
  store.update({kMarket, MarketUpdate::Unsupported{}});
  EXPECT_EQ(store.liquidity(kMarket).loaded()->bid.base.within_100bp, 1);
}

}  // namespace
}  // namespace data
