/*
 * Turns plain numbers into market data and passes it to a store as update messages. The free
 * helpers build trades, candles and times, and the Market methods wrap them in updates, except
 * add_catalogue, which writes the catalogue directly. The two fill functions chain these calls,
 * drawing from a generator seeded by the caller, so the order of the draws is part of the data: an
 * added draw shifts the values drawn after it.
 */
#include "tests/visualization/market_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "src/visualization/numbers.hpp"

namespace fixture {

// Near 1.765e9 seconds neighbouring doubles lie about 240 ns apart, so finer steps are lost before
// the rounding to nanoseconds.
data::Timestamp at_seconds(double seconds) {
  return data::Timestamp(
      std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(seconds * 1e9))));
}

data::Trade trade(double price, std::uint8_t pp, double amount, std::uint8_t ap, double seconds,
                  std::optional<data::Side> side) {
  return data::Trade{f(price, pp), f(amount, ap), at_seconds(seconds), side};
}

// The close time is 59 s after the opening whatever interval the candle is filed under, so
// different opening times give different close times. Prices get two decimals; a caller needing
// others overwrites them afterwards.
data::Candle candle(std::int64_t open_time, double o, double h, double l, double c, double volume) {
  data::Candle out;
  out.ot = open_time;
  out.ct = open_time + 59;
  out.o = f(o, 2);
  out.h = f(h, 2);
  out.l = f(l, 2);
  out.c = f(c, 2);
  out.v = volume;
  out.qv = volume * c;
  return out;
}

void Market::add_catalogue(MarketId id, std::string exchange, std::string base, std::string quote,
                           std::string label) {
  data::Market m;
  m.id = id;
  m.exchange.name = exchange;
  m.exchange.slug = exchange;
  // Has to precede the moves below, which empty `base` and `quote` of any dependable value. "x",
  // "BTC" and "USD" give "x:BTCUSD".
  m.slug = exchange + ":" + base + quote;
  m.instrument.base.symbol = std::move(base);
  m.instrument.quote.symbol = std::move(quote);
  m.instrument.label = std::move(label);
  catalogue[id] = std::move(m);
}

void Market::set_book(MarketId id, std::vector<data::Order> asks, std::vector<data::Order> bids) {
  data::OrderBook book{id, std::move(asks), std::move(bids), 1};
  data.update({id, data::MarketUpdate::OrderBookSnapshot{std::move(book)}});
}

void Market::set_trades(MarketId id, std::vector<data::Trade> trades) {
  data.update({id, data::MarketUpdate::Trades{std::move(trades)}});
}

void Market::add_spread(MarketId id, double bid, double ask, double seconds,
                        std::uint8_t precision) {
  data::Spread s{id, level(bid, precision, 1, 2), level(ask, precision, 1, 2), at_seconds(seconds)};
  data.update({id, data::MarketUpdate::Spread{s}});
}

void Market::set_summary(MarketId id, Float last, Float low, Float high, Float change_fraction,
                         Float change_amount, double volume_base, double volume_quote) {
  data::ResponseResult r{
      {last, low, high, {change_fraction, change_amount}}, volume_base, volume_quote};
  data.update({id, data::MarketUpdate::Summary{r}});
}

void Market::set_candles(MarketId id, data::Interval interval, std::vector<data::Candle> candles) {
  data::CandleSet set;
  set.market = id;
  // The update carries a whole CandleSet, so it starts as a copy of the loaded one; otherwise it
  // would lack the intervals given by earlier calls.
  if (const auto* loaded = data.candles(id).loaded()) set = *loaded;
  set.intervals[interval] = std::move(candles);
  data.update({id, data::MarketUpdate::Candles{std::move(set)}});
}

void Market::stream_candle(MarketId id, data::Interval interval, data::Candle candle) {
  data.update({id, data::MarketUpdate::CandleUpdates{{{interval, candle}}}});
}

void Market::set_liquidity(MarketId id, double bid_quote, double ask_quote) {
  data::Liquidity l;
  l.bid.quote.within_100bp = bid_quote;
  l.ask.quote.within_100bp = ask_quote;
  // Base liquidity is the quote figure at a fixed price of 100, whatever the market's own price:
  // 2,450,000 becomes 24,500.
  l.bid.base.within_100bp = bid_quote / 100;
  l.ask.base.within_100bp = ask_quote / 100;
  data.update({id, data::MarketUpdate::Liquidity{l}});
}

void Market::fail_all(MarketId id) {
  // One timeout serves all five updates, since std::unexpected copies it each time.
  auto failure =
      data::FetchError::request_failed(data::RequestError{data::RequestError::Timeout{}});
  data.update({id, data::MarketUpdate::OrderBook{std::unexpected(failure)}});
  data.update({id, data::MarketUpdate::Summary{std::unexpected(failure)}});
  data.update({id, data::MarketUpdate::Trades{std::unexpected(failure)}});
  data.update({id, data::MarketUpdate::Candles{std::unexpected(failure)}});
  data.update({id, data::MarketUpdate::Liquidity{std::unexpected(failure)}});
}

// Book, trades and candles draw from one generator in that order, so changing `levels` alters the
// trades and candles too, while changing `candles` alters only the one-day list.
void fill_demo_market(Market& market, MarketId id, std::size_t levels, std::size_t trades,
                      std::size_t candles, double base_price, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  const double tick = base_price >= 1000 ? 0.5 : 0.01;
  const std::uint8_t pp = base_price >= 1000 ? 1 : 2;

  std::vector<data::Order> asks, bids;
  // Both lists start at the best price, one tick apart: a base of 1000 gives asks 1000.5, 1001.0,
  // ... and bids 1000.0, 999.5, ... Bids stay above zero only while `levels` is at most base_price
  // / tick. The added 0.001 rules out zero amounts.
  for (std::size_t i = 0; i < levels; ++i) {
    asks.push_back(level(base_price + tick * static_cast<double>(i + 1), pp,
                         std::round(unit(random) * 3e5) / 1e5 + 0.001, 5));
    bids.push_back(level(base_price - tick * static_cast<double>(i), pp,
                         std::round(unit(random) * 3e5) / 1e5 + 0.001, 5));
  }
  market.set_book(id, std::move(asks), std::move(bids));

  std::vector<data::Trade> list;
  double price = base_price;
  const double start = 1'765'000'000;
  for (std::size_t i = 0; i < trades; ++i) {
    double seconds = start + static_cast<double>(i) * 0.37;
    // Every third trade, the first included, shifts the middle price by up to three ticks and puts
    // a spread 0.1 s ahead of the trade. Spreads reach the store at once, the trades together
    // after the loop.
    if (i % 3 == 0) {
      price += (unit(random) - 0.5) * tick * 6;
      market.add_spread(id, price - tick, price + tick, seconds - 0.1);
    }
    double traded = price + (unit(random) < 0.5 ? -tick : tick) * (unit(random) < 0.3 ? 2 : 1);
    auto side = unit(random) < 0.5 ? data::Side::Bid : data::Side::Ask;
    // The middle price leaves the tick grid, so the traded price is rounded back: 1001.2 with a
    // tick of 0.5 becomes 1001.0. Multiplying two draws makes small amounts the more common.
    list.push_back(trade(std::round(traded / tick) * tick, pp,
                         std::round(unit(random) * unit(random) * 2e5) / 1e5 + 0.0001, 5, seconds,
                         side));
  }
  market.set_trades(id, std::move(list));

  auto walk = [&](std::size_t count, std::int64_t step, double volatility) {
    std::vector<data::Candle> out;
    double close = base_price * 0.97;
    for (std::size_t i = 0; i < count; ++i) {
      double open = close;
      // Taking off 0.48 rather than 0.5 gives a slight upward drift: at volatility 0.004 a close
      // moves between -0.192% and +0.208%.
      close = open * (1 + (unit(random) - 0.48) * volatility);
      double high = std::max(open, close) * (1 + unit(random) * volatility / 2);
      double low = std::min(open, close) * (1 - unit(random) * volatility / 2);
      out.push_back(candle(1'700'000'000 + static_cast<std::int64_t>(i) * step, open, high, low,
                           close, 50 + unit(random) * 400));
    }
    return out;
  };
  market.set_candles(id, data::Interval::FifteenMinute, walk(96, 900, 0.004));
  market.set_candles(id, data::Interval::OneDay, walk(candles, 86400, 0.03));

  // The middle price after its last shift, not the last traded price; without trades it is
  // `base_price`.
  const double last = price;
  market.set_summary(id, f(last, pp), f(base_price * 0.95, pp), f(base_price * 1.04, pp),
                     f(0.0123, 4), f(last * 0.0123, pp), 1'532'000, 1'532'000 * base_price);
  market.set_liquidity(id, 2'450'000, 1'980'000);
}

// Scales one fixed run of digits by a power of ten, then rounds: 5 and 2 give 98765.43, 0 and 4
// give 0.9877.
Float number_of_digits(int integer, int decimals) {
  const double value = 0.98765432109876543 * std::pow(10.0, integer);
  const double scale = std::pow(10.0, decimals);
  return f(std::round(value * scale) / scale, static_cast<std::uint8_t>(decimals));
}

// Only the amounts are random; prices and times follow from `price` and the loop counters, so the
// seed leaves them unchanged.
void fill_market_of_numbers(Market& market, MarketId id, Float price, Float amount,
                            std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.5, 1.5);
  const double step = 1 / visualization::decimal_scale(price.precision);
  const double amount_step = 1 / visualization::decimal_scale(amount.precision);
  auto some_amount = [&] {
    return f(std::round(amount.value * unit(random) / amount_step) * amount_step, amount.precision);
  };
  std::vector<data::Order> asks, bids;
  for (std::size_t i = 0; i < 30; ++i) {
    const double k = static_cast<double>(i);
    asks.push_back({f(price.value + step * (k + 1), price.precision), some_amount()});
    // The floor of one step keeps bids above zero at the cost of repeats: from 0.02 with a step of
    // 0.01 they run 0.02, 0.01, 0.01, ...
    bids.push_back({f(std::max(price.value - step * k, step), price.precision), some_amount()});
  }
  market.set_book(id, std::move(asks), std::move(bids));

  std::vector<data::Trade> trades;
  const double start = 1'765'000'000;
  for (std::size_t i = 0; i < 40; ++i) {
    const double seconds = start + static_cast<double>(i) * 0.5;
    const double traded = price.value + step * static_cast<double>(i % 5);
    if (i % 4 == 0)
      market.add_spread(id, price.value, price.value + step, seconds - 0.1, price.precision);
    trades.push_back({f(traded, price.precision), some_amount(), at_seconds(seconds),
                      i % 2 == 0 ? data::Side::Bid : data::Side::Ask});
  }
  market.set_trades(id, std::move(trades));

  std::vector<data::Candle> candles;
  for (std::int64_t i = 0; i < 96; ++i) {
    data::Candle c =
        candle(1'700'000'000 + i * 900, price.value, price.value + step * 3, price.value,
               price.value + step * static_cast<double>(i % 3), amount.value * 50);
    // Replaces the two decimals set by candle(), so that the candles print as many as `price`
    // does.
    c.o.precision = c.h.precision = c.l.precision = c.c.precision = price.precision;
    candles.push_back(c);
  }
  // Copied here and moved in the next call, so both intervals hold the same 96 candles, 900 s
  // apart.
  market.set_candles(id, data::Interval::FifteenMinute, candles);
  market.set_candles(id, data::Interval::OneDay, std::move(candles));
  market.set_summary(id, price, f(price.value, price.precision),
                     f(price.value + step * 40, price.precision), f(-0.0123, 4),
                     f(-step * 7, price.precision), amount.value * 900,
                     amount.value * 900 * price.value);
  market.set_liquidity(id, amount.value * price.value * 30, amount.value * price.value * 20);
}

visualization::ThemeHandle default_theme() {
  Theme theme = Theme::defaults();
  return {std::make_shared<const Palette>(Palette::from_theme(theme)), theme};
}

}  // namespace fixture
