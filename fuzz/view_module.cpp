// Any market data and any pane options through view_module, layout and draw at any size, twice
// (cold and warm caches) and again after clearing: a body or a placeholder, never a crash, a
// hang or a sanitizer report.
#include "src/visualization/view_module.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>

#include "src/font.hpp"
#include "ui/typeset/engine.hpp"
#include "ui/user_interface.hpp"

namespace {

using namespace visualization;

constexpr data::MarketId kMarket{1};
// Upper bound for each run of levels, spreads, trades or candles, which keeps one input quick to
// draw.
constexpr std::size_t kMostItems = 96;

// Reads the input front to back; an exhausted input reads as zeros.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> bytes) : rest_(bytes) {}
  std::uint8_t byte() {
    if (rest_.empty()) return 0;
    std::uint8_t b = rest_.front();
    rest_ = rest_.subspan(1);
    return b;
  }
  bool flag() { return byte() & 1; }
  // Both ends are included: with most = 96, byte 200 gives 200 % 97 = 6. One byte is read, so a
  // limit above 255 could not be reached. Exhausted input gives 0, which ends the filling loops
  // early.
  std::size_t count(std::size_t most) { return byte() % (most + 1); }
  // Mostly ordinary prices, sometimes the values that break arithmetic.
  double number() {
    static constexpr double kSpecial[] = {0.0,
                                          -0.0,
                                          -1.0,
                                          1e-13,
                                          1e300,
                                          -1e300,
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::denorm_min(),
                                          std::numeric_limits<double>::max()};
    // The first byte picks the form: 0 to 31 a special value (12 gives entry 12 % 11 = 1, which is
    // -0.0), 32 to 47 any bit pattern from the next eight bytes, and the rest an ordinary price.
    std::uint8_t kind = byte();
    if (kind < 32) return kSpecial[kind % std::size(kSpecial)];
    if (kind < 48) {
      double raw = 0;
      for (std::size_t i = 0; i < sizeof raw; ++i)
        reinterpret_cast<unsigned char*>(&raw)[i] = byte();
      return raw;
    }
    // The numerator runs from 0 to 65535 and the divisor from 1 to 100, so it is never zero: high
    // byte 100, low byte 0 and divisor byte 3 give 25600 / 4 = 6400.
    return (static_cast<double>(byte()) * 256 + byte()) / (1 + byte() % 100);
  }
  // Precision stays within 0 to 8, the range the decimal number target demands of Float::from_str.
  data::Float decimal() { return data::Float{number(), static_cast<std::uint8_t>(byte() % 9)}; }
  float scale() { return static_cast<float>(number()); }

 private:
  std::span<const std::uint8_t> rest_;
};

data::Timestamp time_at(std::int64_t nanoseconds) {
  return data::Timestamp(std::chrono::nanoseconds(nanoseconds));
}

// Advances a clock by wrapping, so any step sequence is defined behaviour.
std::int64_t advance(std::int64_t clock, std::int64_t by) {
  // Signed overflow is undefined, unsigned is not: the largest value plus 1 comes out as the
  // smallest.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(clock) +
                                   static_cast<std::uint64_t>(by));
}

// Usually 0 to 255 milliseconds, in nanoseconds. A second byte of 255 jumps about 73 years
// instead; from a clock at or above zero, the fifth such jump at the latest wraps it to a negative
// time.
std::int64_t step(Bytes& in) {
  std::int64_t s = static_cast<std::int64_t>(in.byte()) * 1'000'000;
  return in.byte() == 255 ? std::numeric_limits<std::int64_t>::max() / 4 : s;
}

// Sends everything through MarketData::update, for kMarket only. The order of the blocks fixes
// which input bytes feed which kind.
void fill_data(Bytes& in, data::MarketData& data) {
  auto failure =
      data::FetchError::request_failed(data::RequestError{data::RequestError::Timeout{}});
  // Each kind: absent (loading), failed, or loaded with random content.
  auto state = [&] { return in.byte() % 4; };
  // States 2 and 3 both load, so half of the byte values give content. Exhausted input gives 0,
  // which leaves the kind absent.
  if (std::uint8_t s = state(); s == 1) {
    data.update({kMarket, data::MarketUpdate::OrderBook{std::unexpected(failure)}});
  } else if (s >= 2) {
    // Levels are pushed as read: unsorted, possibly repeated, and with prices that may be negative
    // or NaN.
    data::OrderBook book{kMarket, {}, {}, 0};
    for (std::size_t i = in.count(kMostItems); i > 0; --i)
      book.asks.push_back({in.decimal(), in.decimal()});
    for (std::size_t i = in.count(kMostItems); i > 0; --i)
      book.bids.push_back({in.decimal(), in.decimal()});
    data.update({kMarket, data::MarketUpdate::OrderBookSnapshot{std::move(book)}});
  }
  std::int64_t clock = static_cast<std::int64_t>(in.byte()) << 40;
  // Spreads have no state byte and no failed form; a count of zero leaves them absent. Each goes
  // in as its own update.
  for (std::size_t i = in.count(kMostItems); i > 0; --i) {
    clock = advance(clock, step(in));
    data::Spread s{
        kMarket, {in.decimal(), in.decimal()}, {in.decimal(), in.decimal()}, time_at(clock)};
    data.update({kMarket, data::MarketUpdate::Spread{s}});
  }
  if (std::uint8_t s = state(); s == 1) {
    data.update({kMarket, data::MarketUpdate::Trades{std::unexpected(failure)}});
  } else if (s >= 2) {
    std::vector<data::Trade> trades;
    // The clock starts afresh, so trades may fall before, among or after the spreads.
    clock = static_cast<std::int64_t>(in.byte()) << 40;
    for (std::size_t i = in.count(kMostItems); i > 0; --i) {
      clock = advance(clock, step(in));
      std::optional<data::Side> side;
      // Values 0 to 2 become a side; 3 leaves the trade without one.
      if (std::uint8_t b = in.byte() % 4; b < 3) side = static_cast<data::Side>(b);
      trades.push_back({in.decimal(), in.decimal(), time_at(clock), side});
    }
    data.update({kMarket, data::MarketUpdate::Trades{std::move(trades)}});
  }
  if (std::uint8_t s = state(); s == 1) {
    data.update({kMarket, data::MarketUpdate::Candles{std::unexpected(failure)}});
  } else if (s >= 2) {
    data::CandleSet set{kMarket, {}};
    for (std::size_t lists = in.count(3); lists > 0; --lists) {
      // The same interval can come up twice; the second run is then appended to the first and may
      // start earlier, which gives overlapping candles out of order.
      auto& list = set.intervals[static_cast<data::Interval>(in.byte() % data::kIntervalCount)];
      std::int64_t open = static_cast<std::int64_t>(in.byte()) * 86400;
      for (std::size_t i = in.count(kMostItems); i > 0; --i) {
        data::Candle c;
        c.ot = open;
        // Each candle closes one second before the next opens: open 86400 and byte 5 give a next
        // open of 86465 and a close time of 86464. The four prices are independent, so the high
        // may be below the low.
        open += 60 + in.byte();
        c.ct = open - 1;
        c.o = in.decimal();
        c.h = in.decimal();
        c.l = in.decimal();
        c.c = in.decimal();
        c.v = in.number();
        c.qv = in.number();
        list.push_back(c);
      }
    }
    data.update({kMarket, data::MarketUpdate::Candles{std::move(set)}});
  }
  if (std::uint8_t s = state(); s == 1) {
    data.update({kMarket, data::MarketUpdate::Summary{std::unexpected(failure)}});
  } else if (s >= 2) {
    data::ResponseResult r{{in.decimal(), in.decimal(), in.decimal(), {in.decimal(), in.decimal()}},
                           in.number(),
                           in.number()};
    data.update({kMarket, data::MarketUpdate::Summary{r}});
  }
  if (std::uint8_t s = state(); s == 1) {
    data.update({kMarket, data::MarketUpdate::Liquidity{std::unexpected(failure)}});
  } else if (s >= 2) {
    data::Liquidity l;
    l.bid.quote.within_100bp = in.number();
    l.ask.quote.within_100bp = in.number();
    data.update({kMarket, data::MarketUpdate::Liquidity{l}});
  }
}

// Count must be at least 1 and no more than the number of enumerators, since the remainder is cast
// unchecked.
template <class E>
E pick(Bytes& in, std::size_t count) {
  return static_cast<E>(in.byte() % count);
}

PaneState make_pane(Bytes& in) {
  // Market 2 gets neither data nor a catalogue entry, so a pane on it has nothing to show.
  const data::MarketId market = in.flag() ? kMarket : data::MarketId{2};
  // Exhausted input picks the empty pane. Only a remainder of 9 reaches the default.
  switch (in.byte() % 10) {
    case 0:
      return {PaneState::Empty{}};
    case 1: {
      CandleChart c;
      c.market = market;
      c.interval = pick<data::Interval>(in, data::kIntervalCount);
      c.variant = pick<dashboard::ChartStyle>(in, 4);
      c.four_color = pick<dashboard::ColorMode>(in, 2);
      c.scale_type = pick<dashboard::ScaleType>(in, 2);
      c.reject_outliers = in.flag();
      c.heikin_ashi = in.flag();
      c.offset = static_cast<std::int32_t>(in.byte()) - 128;
      // Without the flag the chart keeps its initial width; with it the width can be zero,
      // negative or NaN.
      if (in.flag()) c.set_bar_width(in.scale());
      return {std::move(c)};
    }
    case 2: {
      std::optional<data::Float> grouping;
      if (in.flag()) grouping = in.decimal();
      return {PaneState::OrderBook{market, grouping, pick<dashboard::BarMode>(in, 4),
                                   pick<dashboard::Orientation>(in, 2), in.flag()}};
    }
    case 3: {
      TickChart t;
      t.market = market;
      t.draw_mode = pick<dashboard::DrawMode>(in, 2);
      t.spread_mode = pick<dashboard::SpreadMode>(in, 3);
      // Spacing runs from 0 to 9, so zero is covered.
      t.spacing = in.byte() % 10;
      t.offset = static_cast<std::int32_t>(in.byte()) - 128;
      return {std::move(t)};
    }
    case 4:
      return {PaneState::Summary{market, {}}};
    case 5:
      return {PaneState::Ticker{market, in.scale(), in.flag()}};
    case 6:
      return {PaneState::TimeSales{market, in.decimal(), in.decimal(), in.flag(), in.flag(),
                                   in.flag(), pick<dashboard::ColorMode>(in, 2)}};
    case 7:
      return {PaneState::Text{std::string(in.count(20), 'x'), in.scale(), in.flag()}};
    case 8: {
      PaneState::WatchList list;
      // Ids 0, 1 and 2 may repeat within a list, and only 1 can have data.
      for (std::size_t i = in.count(8); i > 0; --i) list.markets.push_back({in.byte() % 3u});
      if (in.flag())
        list.sorting = dashboard::Sorting{pick<dashboard::Column>(in, kColumnCount),
                                          pick<dashboard::SortOrder>(in, 2)};
      list.visibility = {in.flag(), in.flag(), in.flag(), in.flag(), in.flag(),
                         in.flag(), in.flag(), in.flag(), in.flag()};
      return {std::move(list)};
    }
    default:
      return {PaneState::Unknown{}};
  }
}

// Built on first use and kept for the whole process, so the fonts are registered once and the
// engine's state carries over from one input to the next.
ui::typeset::Engine& engine() {
  static std::unique_ptr<ui::typeset::Engine> e = [] {
    auto made = std::make_unique<ui::typeset::Engine>();
    for (const EmbeddedFont& font : embedded_fonts())
      (void)made->register_font(font.font.name, font.bytes);
    return made;
  }();
  return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
  Bytes in({bytes, length});
  data::MarketData data;
  // Data, catalogue, pane and sizes are read in this order; changing it gives every saved input
  // another meaning.
  fill_data(in, data);
  MarketCatalogue catalogue;
  // Independent of the data, so a market can have content but no catalogue entry, or the reverse.
  if (in.flag()) {
    data::Market m;
    m.id = kMarket;
    m.exchange.name = "Exchange";
    m.instrument.base.symbol = "btc";
    m.instrument.quote.symbol = "usd";
    m.instrument.label = "BTCUSD";
    catalogue[kMarket] = m;
  }
  PaneState pane = make_pane(in);
  // Multiples of 8 that wrap at the limit: byte 200 gives a width of 1600 % 1500 = 100, and byte
  // 125 a height of 1000 % 1000 = 0.
  const ui::Size size{static_cast<float>(in.byte() * 8 % 1500),
                      static_cast<float>(in.byte() * 8 % 1000)};
  // Reaches 1530 by 1020, so the cursor is often outside the window.
  const ui::Point cursor{static_cast<float>(in.byte() * 6), static_cast<float>(in.byte() * 4)};
  const bool configuring = in.flag(), focused = in.flag();
  // The offset is -128 to 127 hours in seconds, well beyond real time zones; byte 130 gives 7200.
  const TimeSettings time{static_cast<std::int32_t>(in.byte() - 128) * 3600, in.flag()};
  ThemeHandle theme{std::make_shared<const Palette>(Palette::from_theme(Theme::defaults())),
                    Theme::defaults()};

  ui::DisplayList list;
  ui::Renderer renderer(engine(), list);
  // The pane outlives the passes while the interface is rebuilt in each: pass 0 starts cold, pass
  // 1 reuses what the pane has cached, and pass 2 runs after that cache is cleared.
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 2) clear_visualization_cache(pane);
    // The renderer is bound to this list, so the list is emptied between passes, not replaced.
    list.clear();
    ui::UserInterface<ModuleMessage> ui(
        view_module(pane, catalogue, data, configuring, focused, theme, time), size, renderer);
    (void)ui.draw(renderer, ui::Defaults{}, cursor);
  }
  // Called once per input and not per pass, so the shared engine sees all three passes as one
  // frame.
  engine().end_frame();
  return 0;
}
