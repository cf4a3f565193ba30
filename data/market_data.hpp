#pragma once
// The store of live per-market data: order books, top-of-book history, 24-hour summaries, recent
// trades, candles and liquidity. Owned by the dashboard, changed by update() and, when a
// top-of-book stream stops, by end_spread() or end_spreads(); read by the views through lookups
// that return references (valid until the next change). Every change to a list moves its mark
// (see ListMark), which is how a view that keeps what it derived knows it is stale.
#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/list_mark.hpp"
#include "data/loadable.hpp"
#include "data/market_update.hpp"

namespace data {

class MarketData {
 public:
  // Spreads kept per market, oldest dropped first.
  static constexpr std::size_t kSpreadLimit = 3000;
  // Candles kept per interval list.
  static constexpr std::size_t kCandleLimit = 2500;
  // Trades kept per market: the newest ones, so memory stays bounded over days of streaming.
  static constexpr std::size_t kTradeLimit = 100'000;
  // A stream candle changes only the end of its list: it is appended, or it corrects one of the
  // newest this many.
  static constexpr std::size_t kCandleCorrectionReach = 10;

  // Receives the failure reports of update(), one line at a time, each
  // "[file:line] expression = value" in the debug report's form, without a line end.
  using Report = std::function<void(std::string_view line)>;
  // Writes each line to standard error.
  static void report_to_stderr(std::string_view line);

  explicit MarketData(Report report = report_to_stderr) : report_(std::move(report)) {}

  // Applies one change. Errors carried by REST results are reported and recorded as Failed (a
  // failed spread request is only reported). A stream change is read, not taken apart: the lists
  // of a book delta, of new trades (once the market has a list) and of candles stay in `update`,
  // so that the stream client can reuse them; applying them allocates nothing once the lists
  // here have grown.
  void update(MarketUpdate&& update);

  // The market's top-of-book stream stopped (its topic was given up): its spread list goes, and
  // the market has none until the next spread. A list kept across the stop would join the
  // quotes before it to those after it as if nothing had moved in between.
  void end_spread(MarketId market);
  // Every top-of-book stream stopped (the connection was lost): every spread list ends where it
  // is. It is kept, so that what was drawn from it stays, but the next spread begins a new list
  // instead of joining it.
  void end_spreads();

  // A market without an entry reads as Loading (a shared value, no allocation).
  const Loadable<OrderBook>& order_book(MarketId market) const;
  const Loadable<ResponseResult>& summary(MarketId market) const;
  const Loadable<std::vector<Trade>>& trades(MarketId market) const;
  const Loadable<CandleSet>& candles(MarketId market) const;
  const Loadable<Liquidity>& liquidity(MarketId market) const;
  // Oldest first; none when the market has no spread yet.
  const std::deque<Spread>* spread(MarketId market) const;
  // Where the market's spread list ended when the connection was lost: the time of the newest
  // spread or trade the market had then. Trades after it came after the loss. None while the
  // list runs, or when there is none.
  std::optional<Timestamp> spread_end(MarketId market) const;

  // Where the market's lists stand (see ListMark): its trades, its spreads and the candles of one
  // interval. A list the store does not hold has generation 0.
  ListMark trades_mark(MarketId market) const;
  ListMark spread_mark(MarketId market) const;
  ListMark candles_mark(MarketId market, Interval interval) const;

 private:
  struct SpreadList {
    std::deque<Spread> list;
    ListMark mark;
    std::optional<Timestamp> end;  // see spread_end()
  };
  using CandleMarks = std::array<ListMark, kIntervalCount>;

  // A generation no list of this store has had.
  std::uint64_t new_generation() { return ++generations_; }

  Report report_;
  std::uint64_t generations_ = 0;
  std::unordered_map<MarketId, Loadable<OrderBook>> order_books_;
  std::unordered_map<MarketId, SpreadList> spreads_;
  std::unordered_map<MarketId, Loadable<ResponseResult>> summaries_;
  std::unordered_map<MarketId, Loadable<std::vector<Trade>>> trade_lists_;
  std::unordered_map<MarketId, ListMark> trade_marks_;
  std::unordered_map<MarketId, Loadable<CandleSet>> candle_sets_;
  std::unordered_map<MarketId, CandleMarks> candle_marks_;
  std::unordered_map<MarketId, Loadable<Liquidity>> liquidities_;
};

}  // namespace data
