#include <gtest/gtest.h>

#include <cmath>

#include "src/visualization/summary/range_bars.hpp"
#include "src/visualization/summary/summary_chart.hpp"
#include "src/visualization/view_module.hpp"
#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace visualization {
namespace {

using fixture::candle;

std::vector<data::Candle> closes(std::vector<double> values) {
  std::vector<data::Candle> out;
  for (std::size_t i = 0; i < values.size(); ++i)
    out.push_back(candle(static_cast<std::int64_t>(i) * 900, values[i], values[i], values[i],
                         values[i], 1 + static_cast<double>(i)));
  return out;
}

TEST(PriceLine, RunsAboveAndBelowTheFirstClose) {
  // Width 960: a step of 10. Height 330: band 210, closes 8..12 map 210..0.
  auto line = price_line(closes({10, 10, 12, 8}), {960, 330});
  const float y0 = 105, y12 = 0, y8 = 210;
  EXPECT_FLOAT_EQ(line.level, y0);
  ASSERT_EQ(line.runs.size(), 2u);
  EXPECT_FALSE(line.runs[0].below);
  EXPECT_EQ(line.runs[0].points, (std::vector<ui::Point>{{0, y0}, {10, y0}, {20, y12}, {25, y0}}));
  EXPECT_TRUE(line.runs[1].below);
  EXPECT_EQ(line.runs[1].points, (std::vector<ui::Point>{{25, y0}, {30, y8}}));
}

TEST(PriceLine, OnlyTheLast96CandlesFromTheLeftEdge) {
  std::vector<double> values;
  for (int i = 0; i < 200; ++i) values.push_back(100 + (i % 7));
  auto line = price_line(closes(values), {960, 330});
  ASSERT_FALSE(line.runs.empty());
  EXPECT_FLOAT_EQ(line.runs.front().points.front().x, 0);
  EXPECT_FLOAT_EQ(line.runs.back().points.back().x, 95 * 10);

  std::vector<double> forty(40);
  for (int i = 0; i < 40; ++i) forty[i] = 100 + (i % 3);
  auto short_line = price_line(closes(forty), {960, 330});
  EXPECT_FLOAT_EQ(short_line.runs.back().points.back().x, 39 * 10);
}

TEST(PriceLine, FlatOrSingleClosesDrawNoLine) {
  EXPECT_TRUE(price_line(closes({5, 5, 5}), {960, 330}).runs.empty());
  EXPECT_TRUE(price_line(closes({5}), {960, 330}).runs.empty());
  EXPECT_TRUE(price_line({}, {960, 330}).runs.empty());
  // NaN closes are gaps, never points.
  auto line = price_line(closes({10, std::nan(""), 12}), {960, 330});
  for (const auto& run : line.runs)
    for (auto p : run.points) EXPECT_TRUE(std::isfinite(p.y));
}

struct BarsView {
  data::ResponseResult summary;
  data::Liquidity liquidity;
  ThemeHandle theme = fixture::default_theme();
  // Whole-number last, low and high prices, and the 24-hour change.
  void prices(double last, double low, double high, data::Change change) {
    summary.price = {fixture::f(last, 0), fixture::f(low, 0), fixture::f(high, 0), change};
  }
  fixture::Drawn<ModuleMessage> range(float width) const {
    return fixture::draw<ModuleMessage>(
        [this]() -> ui::Element<ModuleMessage> { return RangeBar(summary, theme.palette); },
        {width, 8});
  }
  fixture::Drawn<ModuleMessage> depth(float width) const {
    return fixture::draw<ModuleMessage>(
        [this]() -> ui::Element<ModuleMessage> { return LiquidityBar(liquidity, theme.palette); },
        {width, 9});
  }
};

TEST(RangeBar, PositionsOfLastAndOpen) {
  BarsView v;
  v.prices(105, 100, 110, {fixture::f(0.05, 2), fixture::f(5, 0)});
  auto quads = v.range(112).rectangles();  // span 100, scale 10 per unit
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_FLOAT_EQ(quads[0].bounds.width, 104);
  EXPECT_FLOAT_EQ(quads[1].bounds.x, 4);  // from the price 24 hours ago (100)
  EXPECT_FLOAT_EQ(quads[1].bounds.width, 50);
  EXPECT_EQ(quads[1].background, (*v.theme.palette)[11]);
  EXPECT_FLOAT_EQ(quads[3].bounds.x, 54 - 4);
  EXPECT_FLOAT_EQ(quads[3].border_radius, 4);
}

TEST(RangeBar, EqualHighAndLowCollapseToTheStart) {
  BarsView v;
  v.prices(100, 100, 100, {fixture::f(0, 0), fixture::f(0, 0)});
  auto quads = v.range(200).rectangles();
  // The change segment has width 0, which draws nothing: track, tick and marker remain.
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_FLOAT_EQ(quads[0].bounds.width, 4);
  EXPECT_FLOAT_EQ(quads[1].bounds.x, 4);
  EXPECT_FLOAT_EQ(quads[2].bounds.x, 0);
}

TEST(LiquidityBar, ScaledToTheLargerSide) {
  BarsView v;
  v.liquidity.bid.quote.within_100bp = 50;
  v.liquidity.ask.quote.within_100bp = 100;
  auto quads = v.depth(200).rectangles();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[0].bounds.width, 100);
  EXPECT_EQ(quads[0].background, (*v.theme.palette)[14]);
  EXPECT_FLOAT_EQ(quads[1].bounds.width, 200);
  EXPECT_FLOAT_EQ(quads[1].bounds.y, 7);
  v.liquidity = {};
  EXPECT_TRUE(v.depth(200).rectangles().empty());  // both bars 0 wide
}

struct SummaryPane {
  fixture::Market market;
  PaneState pane{PaneState::Summary{{7}, {}}};
  ThemeHandle theme = fixture::default_theme();
  SummaryPane() { fixture::fill_demo_market(market, {7}, 20, 30, 30, 43000, 1); }
  fixture::Drawn<ModuleMessage> draw(ui::Size size) {
    return fixture::draw<ModuleMessage>(
        [this] {
          return view_module(pane, market.catalogue, market.data, false, false, theme, {});
        },
        size);
  }
  SummaryCache& cache() { return std::get<PaneState::Summary>(pane.state).cache; }
};

bool has_text(const std::vector<ui::test::FoundText>& texts, std::string_view text) {
  for (const auto& t : texts)
    if (t.text == text) return true;
  return false;
}

float text_height(const std::vector<ui::test::FoundText>& texts, std::string_view text) {
  for (const auto& t : texts)
    if (t.text == text) return t.bounds.height;
  ADD_FAILURE() << text << " not drawn";
  return 0;
}

TEST(SummaryBody, LabelsNeedThreeHundredPixels) {
  SummaryPane s;
  s.market.add_catalogue({7}, "Morvane", "btc", "usd", "BTCUSD");
  auto narrow = s.draw({319, 400}).texts();
  EXPECT_FALSE(has_text(narrow, "Range"));
  EXPECT_TRUE(has_text(narrow, "24H"));
  auto wide = s.draw({320, 400}).texts();
  EXPECT_TRUE(has_text(wide, "Range"));
  EXPECT_TRUE(has_text(wide, "Vol"));
  EXPECT_TRUE(has_text(wide, "Liq"));
  EXPECT_TRUE(has_text(wide, "1.53M BTC"));
  EXPECT_TRUE(has_text(wide, "+1.23%"));
}

TEST(SummaryBody, RowLabelsStayOnOneLine) {
  SummaryPane s;
  s.market.add_catalogue({7}, "Morvane", "btc", "usd", "BTCUSD");
  auto texts = s.draw({400, 400}).texts();
  auto height = [&](std::string_view label) { return text_height(texts, label); };
  // "Range" is wider than the 40-pixel label column; "Vol" fits in one line.
  EXPECT_EQ(height("Range"), height("Vol"));
  EXPECT_EQ(height("Liq"), height("Vol"));
}

TEST(SummaryBody, ShortPanesKeepWholeRowsApart) {
  SummaryPane s;
  s.market.add_catalogue({7}, "Morvane", "btc", "usd", "BTCUSD");
  auto roomy = s.draw({400, 400}).texts();
  struct Row {
    ui::Size size;
    bool day;  // "24H" shows only where the figures leave room for it whole
  };
  // Sizes of a pane body on a crowded board, down to less than the rows' own height.
  for (const Row row : {Row{{170, 110}, false}, Row{{320, 90}, true}, Row{{120, 60}, false}}) {
    const ui::Size size = row.size;
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    auto texts = s.draw(size).texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(has_text(texts, "24H"), row.day);
    for (const auto& t : texts) {
      SCOPED_TRACE(t.text);
      // No row is squeezed and no text wraps where a wide pane writes it on one line; a figure
      // too wide for its room ends in an ellipsis instead.
      constexpr std::string_view kEllipsis = "\u2026";
      if (!t.text.ends_with(kEllipsis)) {
        EXPECT_EQ(t.bounds.height, text_height(roomy, t.text));
      }
      for (const auto& other : texts) {
        if (&other == &t) continue;
        const ui::Rectangle shared = t.bounds.intersection(other.bounds);
        EXPECT_FALSE(shared.width > 0 && shared.height > 0) << other.text;
      }
    }
  }
}

TEST(SummaryBody, GeometryKeptForOneSizeUntilCleared) {
  SummaryPane s;
  s.market.add_catalogue({7}, "Morvane", "btc", "usd", "BTCUSD");
  auto drawn = s.draw({400, 400});
  // Both parts of the drawing, the one the newest candle shapes and the rest, go together here.
  for (auto part : {&SummaryCache::settled, &SummaryCache::newest}) {
    SCOPED_TRACE(part == &SummaryCache::settled ? "settled" : "newest");
    ASSERT_TRUE(s.cache().*part);
    ui::canvas::Geometry first = *(s.cache().*part);
    drawn.harness->rebuild();
    EXPECT_TRUE(first.same(*(s.cache().*part)));
    drawn.harness->resize({420, 400});
    EXPECT_FALSE(first.same(*(s.cache().*part)));
    ui::canvas::Geometry resized = *(s.cache().*part);
    clear_visualization_cache(s.pane);
    EXPECT_FALSE(s.cache().*part);
    drawn.harness->rebuild();
    EXPECT_FALSE(resized.same(*(s.cache().*part)));
    drawn.harness->resize({400, 400});
  }
}

// The newest fifteen-minute candle trades, and the summary catches up from the store: its
// drawing equals one made afresh, and the part of the line and the bars the newest candle does
// not shape is not drawn again while the scales stay where they were. The closes swing around
// the first one, so the line crosses its level many times.
TEST(SummaryBody, CaughtUpDrawsWhatADrawingAfreshDraws) {
  constexpr data::MarketId kMarket{7};
  const auto quarter = [](std::int64_t n, double close, double volume) {
    return candle(n * 900, close, close, close, close, volume);
  };
  const auto swing = [&](std::int64_t n) {
    return quarter(n, 100 + 3 * std::sin(static_cast<double>(n) / 5),
                   1 + static_cast<double>(n % 7));
  };
  struct Row {
    const char* name;
    data::Candle newest;
    bool rest_kept;    // the settled part is kept
    bool newest_kept;  // and so is the newest candle's
  };
  const Row rows[] = {
      {"the newest candle trades within the range", quarter(95, 100.6, 3), true, false},
      {"the newest candle crosses the first close", quarter(95, 99.5, 3), true, false},
      {"the same candle again", swing(95), true, true},
      {"a new high close", quarter(95, 104, 3), false, false},
      {"a new low close", quarter(95, 96, 3), false, false},
      {"the newest volume tops the bars", quarter(95, 100.6, 50), false, false},
      {"a new candle", swing(96), false, false},
      {"an older candle corrected", quarter(92, 100.1, 2), false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SummaryPane s;
    s.market.add_catalogue(kMarket, "Morvane", "btc", "usd", "BTCUSD");
    std::vector<data::Candle> quarters;
    for (std::int64_t n = 0; n < 96; ++n) quarters.push_back(swing(n));
    s.market.set_candles(kMarket, data::Interval::FifteenMinute, quarters);
    auto drawn = s.draw({400, 400});
    ASSERT_TRUE(s.cache().settled && s.cache().newest);
    const ui::canvas::Geometry settled = *s.cache().settled;
    const ui::canvas::Geometry newest = *s.cache().newest;

    s.market.stream_candle(kMarket, data::Interval::FifteenMinute, row.newest);
    drawn.harness->rebuild();
    const std::vector<std::string> caught_up = fixture::drawing_of(drawn.list());
    EXPECT_EQ(settled.same(*s.cache().settled), row.rest_kept);
    EXPECT_EQ(newest.same(*s.cache().newest), row.newest_kept);

    clear_visualization_cache(s.pane);
    drawn.harness->rebuild();
    EXPECT_EQ(caught_up, fixture::drawing_of(drawn.list()));
  }
}

}  // namespace
}  // namespace visualization
