#include "src/visualization/candle_chart/candle_series.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "src/visualization/candle_chart/candle_chart.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace visualization {
namespace {

using fixture::candle;

CandleSeries build(std::vector<data::Candle> candles, CandleOptions options) {
  CandleSeries out;
  build_candle_series(candles, options, out);
  return out;
}

TEST(CandleSeries, HeikinAshiFromTheWorkedExample) {
  auto s = build({candle(0, 10, 12, 9, 11), candle(60, 11, 13, 10, 12)}, {false, true});
  ASSERT_EQ(s.candles.size(), 2u);
  EXPECT_EQ(s.candles[0], (CandleBar{0, 10.5, 12, 9, 10.5}));
  EXPECT_EQ(s.candles[1], (CandleBar{60, 10.5, 13, 10, 11.5}));
}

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

TEST(CandleSeries, HeikinAshiUsesTheClippedPrices) {
  auto s = build({candle(0, 100, 1500, 5, 102)}, {true, true});
  // o 100, h 102, l 100, c 102 after clipping.
  EXPECT_DOUBLE_EQ(s.candles[0].close, 101);
  EXPECT_DOUBLE_EQ(s.candles[0].open, 101);
  EXPECT_DOUBLE_EQ(s.candles[0].high, 102);
  EXPECT_DOUBLE_EQ(s.candles[0].low, 100);
}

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

TEST(CandleSeries, NanIsIgnoredByTheExtremes) {
  auto s = build({candle(0, 10, std::nan(""), 9, 11)}, {false, true});
  EXPECT_DOUBLE_EQ(s.candles[0].high, 10.5);  // max(open', NaN) keeps open'
  EXPECT_TRUE(std::isnan(s.candles[0].close));
}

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
    chart.series.emplace();
    chart.set_bar_width(row.x);
    EXPECT_FLOAT_EQ(chart.interval_width, row.expected);
    EXPECT_FLOAT_EQ(std::round(chart.interval_width * 20) / 20, chart.interval_width);
    EXPECT_FALSE(chart.series);
  }
}

}  // namespace
}  // namespace visualization
