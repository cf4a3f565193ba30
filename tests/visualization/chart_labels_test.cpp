// The value labels of the chart panes as they land on screen, measured in the display list: a tag
// (the coloured box with a value) shows its whole text or nothing at all, large values are
// written short where their digits are too wide, and a flat row keeps its line and tag inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "src/visualization/view_module.hpp"
#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace visualization {
// Its own namespace: the tests of a program are compiled in batches.
namespace chart_labels_test {
namespace {

constexpr data::MarketId kMarket{11};
constexpr float kTimeBand = 35;  // below the rows

// A triangle of one colour throughout, as the canvas draws the inside of a fill or a stroke.
struct Painted {
  ui::Rectangle box;  // the triangles' bounding box, merged where they touch
  ui::Color color;
};

// The areas painted in exactly `colors` (rims, whose alpha fades, aside): touching triangles of
// one colour merge into one box.
std::vector<Painted> painted(const ui::DisplayList& list, const std::vector<ui::Color>& colors) {
  std::vector<Painted> out;
  std::vector<ui::Vector> offsets{{0, 0}};
  for (const auto& p : list.layer(ui::Layer::Base)) {
    if (const auto* move = std::get_if<ui::PushTranslate>(&p)) {
      offsets.push_back(offsets.back() + move->offset);
    } else if (std::holds_alternative<ui::PopTranslate>(p)) {
      if (offsets.size() > 1) offsets.pop_back();
    } else if (const auto* mesh = std::get_if<ui::Mesh>(&p); mesh && mesh->data) {
      const auto& v = mesh->data->vertices;
      const auto& idx = mesh->data->indices;
      for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const ui::MeshVertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        if (!(a.color == b.color && b.color == c.color)) continue;
        if (std::find(colors.begin(), colors.end(), a.color) == colors.end()) continue;
        const float left = std::min({a.x, b.x, c.x}), top = std::min({a.y, b.y, c.y});
        const ui::Rectangle box{left + offsets.back().x, top + offsets.back().y,
                                std::max({a.x, b.x, c.x}) - left, std::max({a.y, b.y, c.y}) - top};
        out.push_back({box, a.color});
      }
    }
  }
  // Merge until no two boxes of a colour touch.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < out.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < out.size() && !merged; ++j) {
        const ui::Rectangle &a = out[i].box, &b = out[j].box;
        if (!(out[i].color == out[j].color) || a.x > b.right() || b.x > a.right() ||
            a.y > b.bottom() || b.y > a.bottom())
          continue;
        const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
        out[i].box = {left, top, std::max(a.right(), b.right()) - left,
                      std::max(a.bottom(), b.bottom()) - top};
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
  }
  return out;
}

// A tag's box: its colour taken 70 % of the way to the pane's background.
ui::Color tag_box(ui::Color c, ui::Color background) {
  return {c.r + (background.r - c.r) * 0.7f, c.g + (background.g - c.g) * 0.7f,
          c.b + (background.b - c.b) * 0.7f, c.a + (background.a - c.a) * 0.7f};
}

struct ChartPane {
  fixture::Market market;
  PaneState pane;
  ThemeHandle theme = fixture::default_theme();

  explicit ChartPane(PaneState state) : pane(std::move(state)) {
    market.add_catalogue(kMarket, "Mirelle Markets", "kesh", "qzor", "KESHQZOR");
  }
  fixture::Drawn<ModuleMessage> draw(ui::Size size) {
    return fixture::draw<ModuleMessage>(
        [this] {
          return view_module(pane, market.catalogue, market.data, false, false, theme, {});
        },
        size);
  }
  std::vector<ui::Color> tag_boxes() const {
    const Palette& p = theme.colors();
    std::vector<ui::Color> out;
    for (ui::Color c : {p.positive(), p.negative(), p.third_signal(), p.fourth_signal(), p.text(),
                        p.strong_text()})
      out.push_back(tag_box(c, p.pane_background()));
    return out;
  }
};

PaneState candle_pane() {
  CandleChart chart;
  chart.market = kMarket;
  chart.interval = data::Interval::OneMinute;
  chart.interval_width = 8;
  return {std::move(chart)};
}

PaneState tick_pane() {
  TickChart chart;
  chart.market = kMarket;
  return {std::move(chart)};
}

// Minute candles about `price`, each of about `volume`, the last one rising.
std::vector<data::Candle> minutes(double price, double volume) {
  std::vector<data::Candle> out;
  for (std::int64_t n = 0; n < 120; ++n) {
    const double open = price * (1 + 0.01 * static_cast<double>(n % 7) / 7);
    const double close = price * (1 + 0.01 * static_cast<double>((n + 3) % 7) / 7);
    out.push_back(fixture::candle(n * 60, open, std::max(open, close) * 1.002,
                                  std::min(open, close) * 0.998, close,
                                  volume * (1 + static_cast<double>(n % 5) / 4)));
  }
  return out;
}

// Trades and quotes about `price`, amounts of about `amount`.
void ticks(fixture::Market& market, double price, double amount) {
  std::vector<data::Trade> trades;
  for (int n = 0; n < 150; ++n) {
    const double at = price * (1 + 0.002 * static_cast<double>(n % 11) / 11);
    trades.push_back(fixture::trade(at, 9, amount * (1 + n % 3), 0, n + 0.5));
    market.add_spread(kMarket, at * 0.9999, at * 1.0001, n + 0.25, 9);
  }
  market.set_trades(kMarket, std::move(trades));
}

// Over widths from a sliver to a wide pane and two heights, each tag box on screen has its whole
// value drawn over it; a box whose text does not fit is not drawn at all. The markets: ordinary
// prices and volumes, and a market whose amounts run to 13 digits.
TEST(ChartLabels, ATagShowsItsWholeTextOrNothing) {
  struct Market {
    const char* name;
    double price, volume;
  };
  const Market markets[] = {{"ordinary", 41'146.3, 12.5}, {"large amounts", 1.07e-7, 8.7e12}};
  const float widths[] = {40, 60, 80, 95, 100, 110, 130, 160, 200, 300, 760, 1270};
  const float heights[] = {110, 300};
  for (const Market& m : markets) {
    for (PaneState state : {candle_pane(), tick_pane()}) {
      ChartPane p(std::move(state));
      p.market.set_candles(kMarket, data::Interval::OneMinute, minutes(m.price, m.volume));
      ticks(p.market, m.price, m.volume);
      const bool candles = std::holds_alternative<CandleChart>(p.pane.state);
      for (float height : heights) {
        for (float width : widths) {
          SCOPED_TRACE(::testing::Message() << m.name << (candles ? " candles" : " ticks") << " at "
                                            << width << " x " << height);
          const auto drawn = p.draw({width, height});
          const auto texts = drawn.drawn();
          const ui::Rectangle pane{0, 0, width, height};
          std::vector<ui::Rectangle> boxes;
          for (const Painted& painted_tag : painted(drawn.list(), p.tag_boxes())) {
            if (painted_tag.box.width < 80) continue;  // a tag's tick alone, not its box
            // The box (90 wide, its tick merged on its left) lies in the pane, and a text stands
            // on it, whole and inside the pane.
            const ui::Rectangle box{painted_tag.box.right() - 90, painted_tag.box.y, 90,
                                    painted_tag.box.height};
            EXPECT_GE(box.x, pane.x);
            EXPECT_LE(box.right(), pane.right());
            const bool labelled = std::ranges::any_of(texts, [&](const fixture::DrawnText& t) {
              const float middle = t.box.y + t.box.height / 2;
              return t.box.x >= box.x && t.box.x <= box.x + 8 && middle >= box.y &&
                     middle <= box.bottom() && t.visible == t.box && t.box.right() <= pane.right();
            });
            EXPECT_TRUE(labelled) << "an empty tag at y " << box.y;
            for (const ui::Rectangle& other : boxes) {
              const ui::Rectangle both = other.intersection(box);
              EXPECT_FALSE(both.width > 0 && both.height > 0)
                  << "tags at y " << other.y << " and " << box.y << " overlap";
            }
            boxes.push_back(box);
          }
        }
      }
    }
  }
}

// The volumes of a market with amounts of 13 digits are too wide for the value axis in full:
// their ticks and the volume tag are written short, so the volume row still reads.
TEST(ChartLabels, LargeVolumesReadShort) {
  ChartPane p(candle_pane());
  p.market.set_candles(kMarket, data::Interval::OneMinute, minutes(1.07e-7, 8.7e12));
  for (float width : {300.0f, 760.0f}) {
    SCOPED_TRACE(width);
    const float height = 435;
    const float volume_top = (height - kTimeBand) * 4 / 5;
    std::vector<std::string> volume_texts;
    for (const auto& t : p.draw({width, height}).drawn()) {
      const float middle = t.box.y + t.box.height / 2;
      if (t.box.x >= width - 100 && middle > volume_top && middle < height - kTimeBand)
        volume_texts.push_back(t.text);
    }
    ASSERT_GE(volume_texts.size(), 2u);
    for (const std::string& text : volume_texts)
      EXPECT_TRUE(text == "0" || text.back() == 'T') << text;
    // The last candle's volume, 8.7e12 x 2, is the tag.
    EXPECT_NE(std::find(volume_texts.begin(), volume_texts.end(), "17.40T"), volume_texts.end());
  }
}

// A spread that does not move is a flat row: its line runs through the middle of the row, clear
// of the separators at its edges, and its tag stands inside the row.
TEST(ChartLabels, AFlatRowDrawsItsLineAndTagInsideIt) {
  for (const ui::Size size : {ui::Size{300, 300}, ui::Size{600, 435}, ui::Size{1270, 760}}) {
    SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
    TickChart chart;
    chart.market = kMarket;
    chart.draw_mode = dashboard::DrawMode::Hidden;
    ChartPane p({std::move(chart)});
    p.market.set_trades(kMarket, {});
    for (int i = 0; i < 5; ++i) {
      const double bid = 41021.7 + (i % 3) * 1.8;
      p.market.add_spread(kMarket, bid, bid + 8.2, i + 1, 1);
    }
    const float top = (size.height - kTimeBand) * 4 / 5, bottom = size.height - kTimeBand;
    const auto drawn = p.draw(size);
    const ui::Color line = p.theme.colors().third_signal();
    const auto strokes = painted(drawn.list(), {line});
    ASSERT_FALSE(strokes.empty());
    for (const Painted& s : strokes) {
      EXPECT_GE(s.box.y, top + 2);
      EXPECT_LE(s.box.bottom(), bottom - 2);
      EXPECT_NEAR(s.box.y + s.box.height / 2, (top + bottom) / 2, 1);
    }
    const auto boxes = painted(drawn.list(), {tag_box(line, p.theme.colors().pane_background())});
    ASSERT_FALSE(boxes.empty());
    for (const Painted& b : boxes) {
      EXPECT_GT(b.box.y, top);
      EXPECT_LT(b.box.bottom(), bottom);
    }
    bool tagged = false;
    for (const auto& t : drawn.drawn())
      if (t.text == "8.2") {
        tagged = true;
        EXPECT_GT(t.box.y, top);
        EXPECT_LT(t.box.bottom(), bottom);
      }
    EXPECT_TRUE(tagged);
  }
}

}  // namespace
}  // namespace chart_labels_test
}  // namespace visualization
