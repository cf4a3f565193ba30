// The pane bodies in one window, fed from a small market fixture: every module kind, both order
// book layouts and the placeholders, as the dashboard shows them. Used by hand and by the
// screenshot test under Xvfb.
#include "tests/support/gallery.hpp"

#include <string>
#include <vector>

#include "src/font.hpp"
#include "src/visualization/view_module.hpp"
#include "tests/visualization/market_fixture.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text.hpp"

namespace {

using namespace visualization;
using data::MarketId;

constexpr MarketId kBitcoin{1};
// Used between panes, between rows and around the window's edge, which keeps the spacing even.
constexpr float kGap = 6;
constexpr float kTitleSize = 14;

// A module's message with the number of the pane it came from, as counted by view().
struct Message {
  std::size_t pane = 0;
  ModuleMessage message;
};

// The portion is weighed against the other panes of the same row: 2, 1 and 1 give the first pane
// about half the width.
struct GalleryPane {
  std::string title;
  PaneState state;
  float portion = 1;
};

// Holds the palette by reference, as do the other styles here, so the palette must outlive the
// widgets that carry the style. It is the one the gallery's theme points to.
struct PaneFrameStyle {
  const Palette& p;
  ui::ContainerStyle style() const { return {std::nullopt, p[1], 0, 1, p[7]}; }
};
struct TitleStyle {
  const Palette& p;
  ui::ContainerStyle style() const { return {p[3], p[0], 0, 0, ui::Color::TRANSPARENT}; }
};

// The first market gets the full demo fill; the other five get just a catalogue entry and a
// summary, enough for the watch list but not for a chart or a book.
fixture::Market gallery_market() {
  fixture::Market m;
  fixture::fill_demo_market(m, kBitcoin, 60, 400, 120, 43'250, 11);
  m.add_catalogue(kBitcoin, "Zentaro", "btc", "usd", "BTCUSD");
  struct Listing {
    std::uint64_t id;
    const char* exchange;
    const char* base;
    const char* quote;
    const char* label;
    double last, change;
    std::uint8_t precision;
  };
  const Listing listings[] = {{2, "Tervana", "eth", "usdt", "ETHUSDT", 2291.37, -0.0214, 2},
                              {3, "Quillfen", "sol", "usd", "SOLUSD", 98.41, 0.0542, 2},
                              {4, "Morvane", "xrp", "usd", "XRPUSD", 0.62, -0.0031, 2},
                              {5, "Halvex", "ltc", "usd", "LTCUSD", 72.15, 0.0008, 2},
                              {6, "Quillfen", "ada", "usd", "ADAUSD", 0.45, 0.1127, 2}};
  for (const Listing& l : listings) {
    m.add_catalogue({l.id}, l.exchange, l.base, l.quote, l.label);
    // The change is a fraction of the last price, so it gets four digits: 0.0008 would vanish with
    // two. For ETHUSDT, 2291.37 x -0.0214 gives an absolute change of about -49.04, and 8.4e6 /
    // 2291.37 an amount of about 3666, worth the 8.4e6 passed last.
    m.set_summary({l.id}, fixture::f(l.last, l.precision), fixture::f(l.last * 0.96, l.precision),
                  fixture::f(l.last * 1.05, l.precision), fixture::f(l.change, 4),
                  fixture::f(l.last * l.change, l.precision), 8.4e6 / l.last, 8.4e6);
  }
  return m;
}

std::vector<std::vector<GalleryPane>> gallery_panes() {
  auto chart = CandleChart{};
  chart.market = kBitcoin;
  chart.interval_width = 6.85f;
  auto ticks = TickChart{};
  ticks.market = kBitcoin;
  ticks.spacing = 4;
  // The two books differ in bar mode, in orientation and in whether the optional second member is
  // set, so that both ways of drawing are on screen together.
  PaneState::OrderBook stacked{kBitcoin, std::nullopt, dashboard::BarMode::Combined,
                               dashboard::Orientation::Vertical, false};
  PaneState::OrderBook side_by_side{kBitcoin, data::Float{1, 0}, dashboard::BarMode::Cumulative,
                                    dashboard::Orientation::Horizontal, false};
  PaneState::TimeSales sales{
      kBitcoin, {}, {0.5, 1}, true, false, true, dashboard::ColorMode::TwoColor};
  PaneState::WatchList list;
  // These ids must match those in gallery_market(). Sorting by relative change, descending, asks
  // for 6, 3, 5, 4, 2 among the five listed there, from 0.1127 down to -0.0214.
  list.markets = {kBitcoin, {2}, {3}, {4}, {5}, {6}};
  list.sorting =
      dashboard::Sorting{dashboard::Column::ChangeRelative, dashboard::SortOrder::Descending};

  // The rows are filled by index below, so a further row needs a larger count here.
  std::vector<std::vector<GalleryPane>> rows(3);
  rows[0].push_back({"Candle Chart", {std::move(chart)}, 2});
  rows[0].push_back({"Order Book", {stacked}, 1});
  rows[0].push_back({"Time & Sales", {sales}, 1});
  rows[1].push_back({"Spread Chart", {std::move(ticks)}, 2});
  rows[1].push_back({"Order Book", {side_by_side}, 1});
  rows[1].push_back({"Summary", {PaneState::Summary{kBitcoin, {}}}, 1});
  // The portions of this row add up to 20, so the watch list takes about 7/20 of the width.
  rows[2].push_back({"Watch List", {std::move(list)}, 7});
  rows[2].push_back({"Ticker", {PaneState::Ticker{kBitcoin, 1.0f, true}}, 5});
  rows[2].push_back({"Text", {PaneState::Text{"Vantorra\nmarket overview", 1.0f, false}}, 3});
  rows[2].push_back({"", {PaneState::Empty{}}, 3});
  // Market 99 is in neither the catalogue nor the data, which leaves this book without a market to
  // show. Keep the id out of gallery_market().
  rows[2].push_back({"Order Book", {PaneState::OrderBook{{99}}}, 2});
  return rows;
}

// The application that run_gallery() runs. The market and the pane states are built once with the
// object, and view() makes the widgets from them. A module's message is wrapped with its pane
// number in pane() and ends in update().
struct Gallery {
  using Flags = std::monostate;
  using Message = ::Message;
  fixture::Market market = gallery_market();
  ThemeHandle theme = fixture::default_theme();
  std::vector<std::vector<GalleryPane>> rows = gallery_panes();

  static std::pair<Gallery, ui::Command<Message>> create(Flags) {
    return {Gallery{}, ui::Command<Message>::none()};
  }
  std::string title() const { return "Pane bodies"; }
  ui::Mode mode() const { return ui::Mode::Windowed; }
  double scale_factor() const { return 1.0; }
  ui::Color background_color() const { return (*theme.palette)[0]; }
  ui::Subscription<Message> subscription() const { return {}; }
  // Messages are dropped, so no message changes a pane and the picture stays comparable between
  // runs.
  ui::Command<Message> update(Message) { return ui::Command<Message>::none(); }

  // Puts a title bar above the module's body and frames both. The body's messages are mapped to
  // the gallery's own type, since the panes of one window must share a message type.
  ui::Element<Message> pane(GalleryPane& p, std::size_t index) {
    const Palette& palette = *theme.palette;
    // The index is captured by value because the mapping runs after this function has returned.
    ui::Element<Message> body =
        view_module(p.state, market.catalogue, market.data, false, false, theme, {})
            .map([index](ModuleMessage m) {
              return Message{index, m};
            });
    auto title =
        ui::container<Message>(ui::text(p.title).font(::Font::DM_SANS_REGULAR).size(kTitleSize))
            .padding(ui::Padding(4, 8))
            .width(ui::Length::Fill)
            .style(TitleStyle{palette});
    // The cast drops a fraction: a portion of 2.5 would count as 2, and one below 1 as 0.
    return ui::container<Message>(ui::column<Message>({std::move(title), std::move(body)})
                                      .width(ui::Length::Fill)
                                      .height(ui::Length::Fill))
        .width(ui::Length::FillPortion(static_cast<std::uint16_t>(p.portion)))
        .height(ui::Length::Fill)
        .padding(1)
        .style(PaneFrameStyle{palette});
  }

  ui::Element<Message> view() {
    std::vector<ui::Element<Message>> lines;
    // Counted on across the rows, not restarted: the first row holds panes 0 to 2, the second 3 to
    // 5 and the third 6 to 10.
    std::size_t index = 0;
    for (auto& row : rows) {
      std::vector<ui::Element<Message>> panes;
      for (auto& p : row) panes.push_back(pane(p, index++));
      lines.push_back(ui::row<Message>(std::move(panes))
                          .spacing(kGap)
                          .width(ui::Length::Fill)
                          .height(ui::Length::Fill));
    }
    return ui::container<Message>(ui::column<Message>(std::move(lines))
                                      .spacing(kGap)
                                      .width(ui::Length::Fill)
                                      .height(ui::Length::Fill))
        .padding(kGap)
        .width(ui::Length::Fill)
        .height(ui::Length::Fill)
        .style(TextRoot{*theme.palette});
  }

  // Can stand after view(), which uses it, because member function bodies see the whole class.
  struct TextRoot {
    const Palette& p;
    ui::ContainerStyle style() const { return {p[2], std::nullopt, 0, 0, ui::Color::TRANSPARENT}; }
  };
};

}  // namespace

int main() {
  ui::Settings<std::monostate> settings;
  settings.window.size = {1280, 800};
  settings.window.min_size = ui::Size{426, 240};
  // The window does not use the tests' text_engine(), so the embedded fonts are handed over here
  // too; the pane titles ask for one of them by name.
  for (const EmbeddedFont& font : embedded_fonts())
    settings.fonts.push_back({font.font, font.bytes});
  settings.default_text_color = ui::Color::WHITE;
  return test_support::run_gallery<Gallery>("gallery", std::move(settings));
}
