/*
 * Builds the starting dashboard from fixed layouts, bottom up: leaf wraps one module, split joins
 * two parts at a ratio, and each board puts a new id and a name on the finished tree. The watch
 * list affects the tickers board alone; the other two use the fixed markets above them. The
 * tickers board spreads its ids over 16 slots, which ticker_block then consumes four at a time
 * through a shared cursor.
 */
#include "data/dashboard/starting_dashboard.hpp"

namespace dashboard {
namespace {

constexpr MarketId kSampleMarket{87};
constexpr std::array<MarketId, 3> kWatchlistMarkets{MarketId{65}, MarketId{588}, MarketId{25}};

Module time_sales(MarketId market) { return Module{Module::TimeSales{.market = market}}; }

Board sample_board() {
  auto chart = Module{Module::Chart{.market = kSampleMarket}};
  auto tick_chart = Module{Module::TickChart{.market = kSampleMarket}};
  auto order_book = Module{Module::OrderBook{
      .market = kSampleMarket, .grouping = std::nullopt, .orientation = Orientation::Horizontal}};
  auto ticker =
      Module{Module::Ticker{.market = kSampleMarket, .scale = 1.2f, .show_spread = false}};
  Content left = split(Axis::Horizontal, 0.5f, leaf(chart), leaf(tick_chart));
  Content lower_right =
      split(Axis::Horizontal, 0.35f, leaf(ticker), leaf(time_sales(kSampleMarket)));
  // The order book takes half of the column and the ticker 0.35 of the other half, about 0.175 of
  // the whole.
  Content right = split(Axis::Horizontal, 0.5f, leaf(order_book), std::move(lower_right));
  return Board{Uuid::new_v4(), "Sample Board",
               split(Axis::Vertical, 0.7f, std::move(left), std::move(right))};
}

// A summary above the time and sales of one market.
Content summary_column(MarketId market) {
  return split(Axis::Horizontal, 0.5f, leaf(Module{Module::Summary{market}}),
               leaf(time_sales(market)));
}

Board watchlist_board() {
  Content rest = split(Axis::Vertical, 0.5f, summary_column(kWatchlistMarkets[1]),
                       summary_column(kWatchlistMarkets[2]));
  return Board{Uuid::new_v4(), "Watchlist",
               split(Axis::Vertical, 0.33f, summary_column(kWatchlistMarkets[0]), std::move(rest))};
}

Board tickers_board(std::span<const MarketId> ids) {
  // Place the ids so that the four 2 by 2 blocks, filled row by row and set out top left, top
  // right, bottom left, bottom right, show them in reading order.
  std::array<std::optional<MarketId>, 16> slots;
  // Swaps the bits worth 2 and 4 in the index: id 2 goes to slot 4, id 4 to slot 2, while 0, 1, 6
  // and 7 stay. The first block thus holds ids 0, 1, 4 and 5, the left half of the first two rows.
  // Ids past the sixteenth are dropped, and slots without an id stay empty.
  for (std::size_t i = 0; i < slots.size() && i < ids.size(); ++i)
    slots[i + (i & 2) - ((i >> 1) & 2)] = ids[i];
  // Each ticker_block call moves this cursor on by four, so the calls are separate statements; as
  // arguments of one call their order would be unspecified and blocks could change places.
  std::span<const std::optional<MarketId>> cursor(slots);
  Content first = ticker_block(cursor);
  Content second = ticker_block(cursor);
  Content third = ticker_block(cursor);
  Content fourth = ticker_block(cursor);
  return Board{Uuid::new_v4(), "Tickers",
               split(Axis::Horizontal, 0.5f,
                     split(Axis::Vertical, 0.5f, std::move(first), std::move(second)),
                     split(Axis::Vertical, 0.5f, std::move(third), std::move(fourth)))};
}

}  // namespace

Content ticker_block(std::span<const std::optional<MarketId>>& slots) {
  auto next = [&slots]() {
    std::optional<MarketId> slot;
    if (!slots.empty()) {
      slot = slots.front();
      slots = slots.subspan(1);
    }
    if (!slot) return leaf(Module{Module::Empty{}});
    return leaf(Module{Module::Ticker{.market = *slot, .scale = 1.0f, .show_spread = true}});
  };
  // Named one by one for the same reason: every next() takes the front slot.
  Content a = next();
  Content b = next();
  Content c = next();
  Content d = next();
  return split(Axis::Horizontal, 0.5f, split(Axis::Vertical, 0.5f, std::move(a), std::move(b)),
               split(Axis::Vertical, 0.5f, std::move(c), std::move(d)));
}

Dashboard starting_dashboard(const std::optional<std::vector<MarketId>>& watch_list) {
  std::span<const MarketId> ids = watch_list ? std::span<const MarketId>(*watch_list)
                                             : std::span<const MarketId>(DEFAULT_MARKETS);
  // Ids are drawn in this order: the sample board, the tickers, the watch list board.
  Board sample = sample_board();
  Board tickers = tickers_board(ids);
  Board watchlist = watchlist_board();
  return Dashboard{
      .boards = {.previous = {},
                 .selected = std::move(sample),
                 .next = {std::move(watchlist), std::move(tickers)}},
      .scale_factor = 1.0,
      .update_rate = 5,
      .time_zone = TimeZone::Local,
  };
}

}  // namespace dashboard
