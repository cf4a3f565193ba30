#pragma once
// Market data for the pane-body tests, the gallery, the benchmarks and the fuzz target: a store
// filled through its own update path, a catalogue, and the default palette.
#include <cstdint>
#include <vector>

#include "data/market_data.hpp"
#include "src/visualization/pane_state.hpp"
#include "src/visualization/theme.hpp"

namespace fixture {

using data::Float;
using data::MarketId;

inline Float f(double value, std::uint8_t precision) { return Float{value, precision}; }
inline data::Order level(double price, std::uint8_t pp, double amount, std::uint8_t ap) {
  return data::Order{f(price, pp), f(amount, ap)};
}
data::Timestamp at_seconds(double seconds);
data::Trade trade(double price, std::uint8_t pp, double amount, std::uint8_t ap, double seconds,
                  std::optional<data::Side> side = data::Side::Bid);
data::Candle candle(std::int64_t open_time, double o, double h, double l, double c,
                    double volume = 1);

struct Market {
  data::MarketData data;
  visualization::MarketCatalogue catalogue;

  void add_catalogue(MarketId id, std::string exchange, std::string base, std::string quote,
                     std::string label);
  void set_book(MarketId id, std::vector<data::Order> asks, std::vector<data::Order> bids);
  void set_trades(MarketId id, std::vector<data::Trade> trades);
  // Both prices with `precision` decimals.
  void add_spread(MarketId id, double bid, double ask, double seconds, std::uint8_t precision = 2);
  void set_summary(MarketId id, Float last, Float low, Float high, Float change_fraction,
                   Float change_amount, double volume_base, double volume_quote);
  void set_candles(MarketId id, data::Interval interval, std::vector<data::Candle> candles);
  // A candle from the stream, merged into the interval's list by its close time.
  void stream_candle(MarketId id, data::Interval interval, data::Candle candle);
  void set_liquidity(MarketId id, double bid_quote, double ask_quote);
  // Marks every kind of the market's data as failed.
  void fail_all(MarketId id);
};

// A plausible market: a book of `levels` per side, `trades` trades with spreads between them,
// 96 fifteen-minute and `candles` one-day candles, summary and liquidity, in the catalogue.
void fill_demo_market(Market& market, MarketId id, std::size_t levels, std::size_t trades,
                      std::size_t candles, double base_price, std::uint32_t seed);

// A number of `integer` digits before the point (at least one, "0." below 1) and `decimals`
// after it, led by nines so that each digit counts: 9.8, 98,765.43, ...
Float number_of_digits(int integer, int decimals);

// A market whose numbers print as long as `price` and `amount` do: a book of 30 levels a side one
// price step apart, trades and spreads, candles, a summary and liquidity in the same digits.
void fill_market_of_numbers(Market& market, MarketId id, Float price, Float amount,
                            std::uint32_t seed);

visualization::ThemeHandle default_theme();

}  // namespace fixture
