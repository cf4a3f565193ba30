/*
 * Applies market changes to maps keyed by market and serves the views' reads from them. update()
 * passes each change to a visitor with one overload per kind: results of requests replace an entry
 * or mark it failed, while most stream changes edit what an entry already holds. Trades, spreads
 * and candles carry a mark next to the list, and both must change together: a replaced list takes
 * a new generation, an edited one adds to its dropped count and revision. The lookups never
 * insert, so reading a market leaves the maps as they were.
 */
#include "data/market_data.hpp"

#include <algorithm>
#include <cstdio>
#include <source_location>

#include "data/debug.hpp"

namespace data {
namespace {

template <class T, class Map>
const Loadable<T>& lookup(const Map& map, MarketId market) {
  // One static value per T outlives the call, so a reference to it stays usable after the return.
  // Using map[market] here would need a mutable map and leave an entry behind for each market
  // asked about.
  static const Loadable<T> loading{};
  auto it = map.find(market);
  return it == map.end() ? loading : it->second;
}

template <class E>
void report(const MarketData::Report& to, MarketId market, const E& error) {
  // Both entries name this one statement.
  auto here = std::source_location::current();
  to(debug_report_line(here, "market", debug_string(market, true)));
  to(debug_report_line(here, "error", debug_string(error, true)));
}

// A REST result: Loaded with the value, or reported and Failed.
template <class T, class E, class Map>
void store_result(const MarketData::Report& to, Map& map, MarketId market,
                  std::expected<T, E>& result) {
  if (result) {
    map[market].state = typename Loadable<T>::Loaded{std::move(*result)};
  } else {
    report(to, market, result.error());
    // This also overwrites a value loaded earlier, so after a failed refresh readers see Failed
    // and not the old data.
    map[market].state = typename Loadable<T>::Failed{};
  }
}

// Drops the oldest entries, at the front, beyond `limit`; returns how many went.
template <class List>
std::size_t keep_newest(List& list, std::size_t limit) {
  if (list.size() <= limit) return 0;
  const std::size_t over = list.size() - limit;
  // One range erase shifts the remaining entries once. With 3002 entries and a limit of 3000, the
  // first 2 go and 2 is returned, which callers add to the mark's dropped count.
  list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(over));
  return over;
}

// Returns how many candles the trim dropped.
std::size_t merge_candle(std::vector<Candle>& list, Candle candle) {
  // The list stays in ascending ct order because only a candle later than the last one is
  // appended. For a list ending in 100, 200, a candle with 300 is appended, 200 replaces the last,
  // and 100 is looked for below.
  if (list.empty() || candle.ct > list.back().ct) {
    list.push_back(candle);
  } else if (candle.ct == list.back().ct) {
    list.back() = candle;
  } else {
    // A correction of a recent candle: only the newest few are searched, newest first.
    std::size_t searched = 0;
    for (auto it = list.rbegin();
         it != list.rend() && searched < MarketData::kCandleCorrectionReach; ++it, ++searched) {
      // A candle that matches nothing within reach, such as 150 between 100 and 200, is ignored:
      // inserting it would shift later entries without the mark showing it.
      if (it->ct == candle.ct) {
        *it = candle;
        break;
      }
    }
  }
  // Every pair ends with the trim, whichever way it merged.
  return keep_newest(list, MarketData::kCandleLimit);
}

}  // namespace

void MarketData::report_to_stderr(std::string_view line) {
  // Text and line end go out in one call, so other output cannot land between two separate writes.
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void MarketData::update(MarketUpdate&& update) {
  MarketId market = update.market;
  // A local class of a member function may use the private maps and new_generation() through
  // `store`.
  struct Apply {
    MarketData& store;
    MarketId market;

    void operator()(MarketUpdate::OrderBook& u) {
      store_result(store.report_, store.order_books_, market, u.result);
    }
    void operator()(MarketUpdate::OrderBookSnapshot& u) {
      // operator[] creates a missing entry, so a snapshot may arrive before any REST result, and
      // it also replaces a Failed state.
      store.order_books_[market].state = Loadable<OrderBook>::Loaded{std::move(u.book)};
    }
    void operator()(MarketUpdate::OrderBookDelta& u) {
      auto it = store.order_books_.find(market);
      // A delta holds only differences, so without a loaded book there is nothing to apply it to
      // and no entry is made.
      if (it == store.order_books_.end()) return;
      if (OrderBook* book = it->second.loaded()) book->apply_delta(u.delta);
    }
    void operator()(MarketUpdate::Spread& u) {
      // Leaving before try_emplace keeps a failed request from creating an empty list or moving
      // the mark.
      if (!u.result) {
        report(store.report_, market, u.result.error());
        return;
      }
      auto [it, created] = store.spreads_.try_emplace(market);
      SpreadList& spreads = it->second;
      if (spreads.end) {
        // The first spread since the connection was lost: the quotes before the loss stay
        // behind.
        spreads.list.clear();
        spreads.end.reset();
        // Reusing the cleared list counts as creating one, so the mark below takes a new
        // generation and restarts its counts.
        created = true;
      }
      if (created) spreads.mark = ListMark{store.new_generation(), 0, 0};
      spreads.list.push_back(*u.result);
      // Index plus dropped count stays constant for an entry: at the limit of 3000, one more
      // spread drops one, and what was at index 5 is now at index 4.
      spreads.mark.dropped += keep_newest(spreads.list, kSpreadLimit);
      ++spreads.mark.revision;
    }
    void operator()(MarketUpdate::Summary& u) {
      store_result(store.report_, store.summaries_, market, u.result);
    }
    void operator()(MarketUpdate::Trades& u) {
      // Trimming comes before storing, so the new mark can start with nothing dropped: of 100,500
      // trades the last 100,000 are stored and dropped is 0.
      if (u.result) keep_newest(*u.result, kTradeLimit);
      store_result(store.report_, store.trade_lists_, market, u.result);
      // A failed result gets a new generation too, since the old list is gone.
      store.trade_marks_[market] = ListMark{store.new_generation(), 0, 0};
    }
    void operator()(MarketUpdate::NewTrades& u) {
      if (!u.trades.empty()) {
        // This must precede the list handling, which may move u.trades away or return early; the
        // last price therefore follows the stream even while the trade list is Failed.
        auto summary = store.summaries_.find(market);
        if (summary != store.summaries_.end()) {
          if (ResponseResult* s = summary->second.loaded()) s->price.last = u.trades.back().price;
        }
      }
      auto [it, created] = store.trade_lists_.try_emplace(market);
      ListMark& mark = store.trade_marks_[market];
      if (created) {
        // The first message for a market becomes its list, even when empty, and the market then
        // reads as Loaded.
        it->second.state = Loadable<std::vector<Trade>>::Loaded{std::move(u.trades)};
        mark = ListMark{store.new_generation(), 0, 0};
      } else if (std::vector<Trade>* list = it->second.loaded()) {
        if (u.trades.empty()) return;
        list->insert(list->end(), u.trades.begin(), u.trades.end());
      } else {
        return;  // a failed list ignores the stream until the next REST result
      }
      // Both paths that get here have a Loaded list, so loaded() is not null. A new list of three
      // trades ends with dropped 0 and revision 1.
      mark.dropped += keep_newest(*it->second.loaded(), kTradeLimit);
      ++mark.revision;
    }
    void operator()(MarketUpdate::Candles& u) {
      store_result(store.report_, store.candle_sets_, market, u.result);
      // Every interval gets its own generation, whether the request succeeded or failed.
      for (ListMark& mark : store.candle_marks_[market])
        mark = ListMark{store.new_generation(), 0, 0};
    }
    void operator()(MarketUpdate::CandleUpdates& u) {
      auto it = store.candle_sets_.find(market);
      if (it == store.candle_sets_.end()) return;
      CandleSet* set = it->second.loaded();
      if (!set) return;
      CandleMarks& marks = store.candle_marks_[market];
      for (auto& [interval, candle] : u.candles) {
        auto list = set->intervals.find(interval);
        if (list == set->intervals.end()) continue;  // no list is created by the stream
        // The marks are indexed by interval_index, and candles_mark() must use the same index to
        // find them.
        ListMark& mark = marks[interval_index(interval)];
        mark.dropped += merge_candle(list->second, candle);
        ++mark.revision;
      }
    }
    void operator()(MarketUpdate::Liquidity& u) {
      store_result(store.report_, store.liquidities_, market, u.result);
    }
    void operator()(MarketUpdate::Unsupported&) {}
  };
  // `update.kind` is an lvalue here, so the overloads take references and whatever they do not
  // move stays with the caller.
  std::visit(Apply{*this, market}, update.kind);
}

void MarketData::end_spread(MarketId market) { spreads_.erase(market); }

void MarketData::end_spreads() {
  for (auto& [market, spreads] : spreads_) {
    // An end already set is kept: a second loss before the next spread must not move it to later
    // trades. The empty check guards back().
    if (spreads.end || spreads.list.empty()) continue;
    Timestamp end = spreads.list.back().time;
    // Trades may be newer than the last spread: with a spread at second 5 and a trade at second 7,
    // the end is 7.
    if (const auto* trades = this->trades(market).loaded(); trades && !trades->empty())
      end = std::max(end, trades->back().time);
    spreads.end = end;
    // The quotes are unchanged, but the revision must move for a view to notice the end.
    ++spreads.mark.revision;
  }
}

const Loadable<OrderBook>& MarketData::order_book(MarketId market) const {
  return lookup<OrderBook>(order_books_, market);
}
const Loadable<ResponseResult>& MarketData::summary(MarketId market) const {
  return lookup<ResponseResult>(summaries_, market);
}
const Loadable<std::vector<Trade>>& MarketData::trades(MarketId market) const {
  return lookup<std::vector<Trade>>(trade_lists_, market);
}
const Loadable<CandleSet>& MarketData::candles(MarketId market) const {
  return lookup<CandleSet>(candle_sets_, market);
}
const Loadable<Liquidity>& MarketData::liquidity(MarketId market) const {
  return lookup<Liquidity>(liquidities_, market);
}
const std::deque<Spread>* MarketData::spread(MarketId market) const {
  auto it = spreads_.find(market);
  // The pointer leads into the map entry, so end_spread() leaves it dangling.
  return it == spreads_.end() ? nullptr : &it->second.list;
}
std::optional<Timestamp> MarketData::spread_end(MarketId market) const {
  auto it = spreads_.find(market);
  return it == spreads_.end() ? std::nullopt : it->second.end;
}

ListMark MarketData::trades_mark(MarketId market) const {
  auto it = trade_marks_.find(market);
  // new_generation() increments before returning, so real generations start at 1 and this default
  // cannot match a stored list.
  return it == trade_marks_.end() ? ListMark{} : it->second;
}
ListMark MarketData::spread_mark(MarketId market) const {
  auto it = spreads_.find(market);
  return it == spreads_.end() ? ListMark{} : it->second.mark;
}
ListMark MarketData::candles_mark(MarketId market, Interval interval) const {
  auto it = candle_marks_.find(market);
  return it == candle_marks_.end() ? ListMark{} : it->second[interval_index(interval)];
}

}  // namespace data
