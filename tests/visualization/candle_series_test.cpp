/*
 * Checks how raw candles become the bars and volumes a chart draws, and how wide those bars are.
 * Most series tests build from a few hand-made candles and compare with worked numbers, covering
 * outlier clipping, Heikin-Ashi smoothing and NaN prices. The last test changes a market's list
 * after a series was made from it and requires the caught-up series to equal one built from
 * nothing, under each combination of the two options.
 */
#include "src/visualization/candle_chart/candle_series.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "src/visualization/candle_chart/candle_chart.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace visualization {
namespace {

using data::MarketId;
using fixture::candle;
constexpr data::Interval kOneMinute = data::Interval::OneMinute;

// Always starts from an empty series, which makes its result the reference for the catching-up
// test. The options are given as outlier rejection first, smoothing second.
CandleSeries build(std::vector<data::Candle> candles, CandleOptions options) {
  CandleSeries out;
  build_candle_series(candles, options, out);
  return out;
}

// The smoothed close is the mean of the four prices: 42 / 4 = 10.5, then 46 / 4 = 11.5. The first
// open is the middle of the raw open and close, (10 + 11) / 2 = 10.5; the second is the middle of
// the previous smoothed bar, (10.5 + 10.5) / 2 = 10.5.
TEST(CandleSeries, HeikinAshiFromTheWorkedExample) {
  auto s = build({candle(0, 10, 12, 9, 11), candle(60, 11, 13, 10, 12)}, {false, true});
  ASSERT_EQ(s.candles.size(), 2u);
  EXPECT_EQ(s.candles[0], (CandleBar{0, 10.5, 12, 9, 10.5}));
  EXPECT_EQ(s.candles[1], (CandleBar{60, 10.5, 13, 10, 11.5}));
}

// The body runs from 100 to 102, so the bounds are 102 * 10 = 1020 above and 100 / 10 = 10 below.
// A price beyond its bound is pulled back to the edge of the body; one exactly on it is kept.
TEST(CandleSeries, RejectionClipsOnlyBeyondTenTimes) {
  struct Row {
    const char* name;
    double h, l;
    double expected_h, expected_l;
  };
  const Row rows[] = {{"both clipped", 1500, 5, 102, 100},
                      {"exactly ten times kept", 1020, 10, 1020, 10}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto s = build({candle(0, 100, row.h, row.l, 102)}, {true, false});
    EXPECT_EQ(s.candles[0], (CandleBar{0, 100, row.expected_h, row.expected_l, 102}));
  }
}

// Clipping comes before smoothing: the close is (100 + 102 + 100 + 102) / 4 = 101. With the raw
// high and low it would be 426.75.
TEST(CandleSeries, HeikinAshiUsesTheClippedPrices) {
  auto s = build({candle(0, 100, 1500, 5, 102)}, {true, true});
  // o 100, h 102, l 100, c 102 after clipping.
  EXPECT_DOUBLE_EQ(s.candles[0].close, 101);
  EXPECT_DOUBLE_EQ(s.candles[0].open, 101);
  EXPECT_DOUBLE_EQ(s.candles[0].high, 102);
  EXPECT_DOUBLE_EQ(s.candles[0].low, 100);
}

// Smoothing is on here, yet the colours compare raw closes: 12 after 11 rises, 11 after 12 falls.
// The first candle has no predecessor and is judged by its own open.
TEST(CandleSeries, VolumeColoursFollowTheRawCloses) {
  auto s = build({candle(0, 10, 12, 9, 11, 5), candle(60, 13, 14, 11, 12, 6),
                  candle(120, 12, 13, 10, 11, 7), candle(180, 11, 12, 10, std::nan(""), 8)},
                 {false, true});
  ASSERT_EQ(s.volumes.size(), 4u);
  EXPECT_TRUE(s.volumes[0].rising);  // own close >= open
  EXPECT_TRUE(s.volumes[1].rising);  // falls within the candle, closes above the previous close
  EXPECT_FALSE(s.volumes[2].rising);
  EXPECT_FALSE(s.volumes[3].rising);  // NaN compares false
  EXPECT_DOUBLE_EQ(s.volumes[1].volume, 6);
  EXPECT_EQ(s.volumes[2].time, 120);
}

// The open is (10 + 11) / 2 = 10.5 and stays finite, while the close averages all four prices and
// so becomes NaN. The high survives because a comparison with NaN is false, which makes the order
// of the arguments matter.
TEST(CandleSeries, NanIsIgnoredByTheExtremes) {
  auto s = build({candle(0, 10, std::nan(""), 9, 11)}, {false, true});
  EXPECT_DOUBLE_EQ(s.candles[0].high, 10.5);  // max(open', NaN) keeps open'
  EXPECT_TRUE(std::isnan(s.candles[0].close));
}

// Body and gap add up to the full width in each row, and the body is an odd number of whole
// pixels. Below a width of 4 it stays at one pixel and the gap takes the rest, as in 3.9 = 1 +
// 2.9.
TEST(BarWidths, BodyAndGapTable) {
  struct Row {
    float w;
    int body;
    float gap;
  };
  const Row rows[] = {{1, 1, 0}, {2, 1, 1}, {3.9f, 1, 2.9f}, {4, 3, 1},
                      {5, 3, 2}, {8, 5, 3}, {49, 33, 16}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.w);
    BarWidths widths = bar_widths(row.w);
    EXPECT_EQ(widths.body, row.body);
    EXPECT_FLOAT_EQ(widths.gap, row.gap);
  }
}

// Inputs below 1 and NaN give the narrowest bar, 1, and inputs above 100 the widest, 49.
TEST(SetBarWidth, ZoomLevelsAndClearing) {
  struct Row {
    float x;
    float expected;
  };
  const Row rows[] = {{1, 1.0f},    {10, 1.4f},   {50, 6.85f}, {75, 18.35f}, {99, 47.1f},
                      {100, 49.0f}, {150, 49.0f}, {0, 1.0f},   {-5, 1.0f},   {std::nanf(""), 1.0f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.x);
    CandleChart chart;
    // Gives the chart a series to lose, so the last check shows that setting the width drops it.
    chart.series.emplace();
    chart.set_bar_width(row.x);
    EXPECT_FLOAT_EQ(chart.interval_width, row.expected);
    // Widths are multiples of 0.05: 6.85 * 20 is the whole number 137, so rounding changes
    // nothing.
    EXPECT_FLOAT_EQ(std::round(chart.interval_width * 20) / 20, chart.interval_width);
    EXPECT_FALSE(chart.series);
  }
}

// A stream candle changes the list the series came from; catching the series up must give what
// building it afresh gives, for every option, and say what changed: the newest bar alone (the
// chart then redraws only it), everything, or nothing. 30 one-minute candles, then one change.
TEST(CandleSeries, CatchingUpEqualsBuildingAfresh) {
  constexpr MarketId kId{3};
  constexpr std::int64_t kMinute = 60;
  // Opens at 100. The high is never below the body, and the low defaults to 99 or to the close if
  // that is lower, so a row names only the prices it is about.
  const auto minute = [](std::int64_t n, double close, double high = 0, double low = 0,
                         double volume = 1) {
    return candle(n * kMinute, 100, std::max(high, std::max(100.0, close)),
                  low > 0 ? low : std::min(99.0, close), close, volume);
  };
  struct Row {
    const char* name;
    std::function<void(fixture::Market&)> change;
    SeriesChange expected;
  };
  // Minute 29 is the newest of the starting candles, so a change to it alone is Newest. Sending it
  // again with its starting close, 100 + 0.1 * 4, and the default volume changes nothing. Minute
  // 26 has bars after it, and smoothing carries each bar into the next open, so correcting it
  // counts as All.
  const Row rows[] = {
      {"the forming candle trades",
       [&](auto& m) { m.stream_candle(kId, kOneMinute, minute(29, 100.5)); }, SeriesChange::Newest},
      {"the forming candle makes a new high",
       [&](auto& m) { m.stream_candle(kId, kOneMinute, minute(29, 150, 160)); },
       SeriesChange::Newest},
      {"the forming candle makes a new low",
       [&](auto& m) { m.stream_candle(kId, kOneMinute, minute(29, 50, 0, 40)); },
       SeriesChange::Newest},
      {"the forming candle's volume grows",
       [&](auto& m) { m.stream_candle(kId, kOneMinute, minute(29, 101, 0, 0, 7)); },
       SeriesChange::Newest},
      {"the same candle again",
       [&](auto& m) { m.stream_candle(kId, kOneMinute, minute(29, 100 + 0.1 * (29 % 5))); },
       SeriesChange::None},
      {"nothing new", [](auto&) {}, SeriesChange::None},
      {"a new candle", [&](auto& m) { m.stream_candle(kId, kOneMinute, minute(30, 102)); },
       SeriesChange::All},
      {"an older candle corrected",
       [&](auto& m) { m.stream_candle(kId, kOneMinute, minute(26, 90)); }, SeriesChange::All},
      {"candles from the stream past the limit",
       [&](auto& m) {
         // As many new candles as the limit itself, on top of the thirty already there.
         for (std::int64_t n = 30;
              n < 30 + static_cast<std::int64_t>(data::MarketData::kCandleLimit); ++n)
           m.stream_candle(kId, kOneMinute, minute(n, 100 + static_cast<double>(n % 7)));
       },
       SeriesChange::All},
      {"candles replaced", [&](auto& m) { m.set_candles(kId, kOneMinute, {minute(0, 101)}); },
       SeriesChange::All},
  };
  for (const CandleOptions options : {CandleOptions{false, false}, CandleOptions{false, true},
                                      CandleOptions{true, false}, CandleOptions{true, true}}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << row.name << (options.reject_outliers ? ", clipped" : "")
                                      << (options.heikin_ashi ? ", smoothed" : ""));
      // A new market for each row and option, so no change carries over into the next case.
      fixture::Market m;
      std::vector<data::Candle> start;
      for (std::int64_t n = 0; n < 30; ++n) start.push_back(minute(n, 100 + 0.1 * double(n % 5)));
      m.set_candles(kId, kOneMinute, start);
      // Fetched anew at each use: a span only views the candles, and a change to the list may move
      // them.
      const auto list = [&] {
        return std::span<const data::Candle>(
            m.data.candles(kId).loaded()->intervals.at(kOneMinute));
      };
      CandleSeries series;
      // The first call fills the empty series; the second, after the change, is the one under
      // test.
      catch_up_candle_series(list(), m.data.candles_mark(kId, kOneMinute), options, series);
      row.change(m);
      EXPECT_EQ(
          catch_up_candle_series(list(), m.data.candles_mark(kId, kOneMinute), options, series),
          row.expected);
      // Built from the list as it stands after the change, with the same options.
      const CandleSeries afresh =
          build(std::vector<data::Candle>(list().begin(), list().end()), options);
      EXPECT_EQ(series.candles, afresh.candles);
      EXPECT_EQ(series.volumes, afresh.volumes);
      EXPECT_EQ(series.ascending, afresh.ascending);
    }
  }
}

}  // namespace
}  // namespace visualization
