// What a pane shows above its body: the title, the focus highlight and the title-bar buttons.
#include "src/screen/dashboard/pane_view.hpp"

#include <gtest/gtest.h>

#include "tests/dashboard/market_fixture.hpp"
#include "tests/dashboard/screen_fixture.hpp"
#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace dashboard {
namespace {

using namespace dashboard::testing;
using visualization::PaneState;

const std::string kGear = "G", kClose = "x", kSplitRight = "\uE902", kSplitDown = "\uE901";

data::Catalogue catalogue_with(std::uint64_t id) {
  data::Market market;
  market.id = MarketId{id};
  market.slug = "exa:btc-usd";
  market.exchange = {"Exa", "exa"};
  market.instrument.label = "BTC-USD";
  return {{market.id, market}};
}

TEST(PaneView, TitlesNameTheMarketOrTheModule) {
  const auto catalogue = catalogue_with(7);
  Module::Chart day{MarketId{7}};
  day.interval = data::Interval::OneDay;
  WatchList named;
  named.label = "Majors";
  struct Row {
    Module module;
    std::string title;
  };
  const Row rows[] = {
      {Module{}, "New Module"},
      {Module{day}, "exa BTC-USD, 1D"},
      {chart_on(8), "Chart"},
      {tick_chart_on(7), "exa BTC-USD"},
      {tick_chart_on(8), "Spread Chart"},
      {summary_on(8), "Summary"},
      {ticker_on(8, false), "Ticker"},
      {Module{Module::TimeSales{MarketId{8}}}, "Time & Sales"},
      {Module{Text{"hello"}}, "Text module"},
      {Module{WatchList{}}, "Watch List"},
      {Module{named}, "Majors"},
      {Module{Module::Unknown{nlohmann::json{{"Future", 1}}}}, "Unsupported"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    EXPECT_EQ(pane_title(PaneState::from_module(row.module), catalogue), row.title);
  }
}

// The board drawn as the dashboard's grid draws it, in a 1000 x 600 window unless said.
struct DrawnBoard {
  Fixture f;
  visualization::ThemeHandle theme = fixture::default_theme();
  fixture::Drawn<M> drawn;

  explicit DrawnBoard(Content content, ui::Size size = {1000, 600}) {
    f.load_board(std::move(content));
    LoadedState& state = *f.screen.loaded;
    drawn = fixture::draw<M>(
        [this, &state]() -> ui::Element<M> {
          return ui::pane_grid::PaneGrid<M>(state.board.grid,
                                            [&](ui::pane_grid::Pane id, BoardPane& pane,
                                                std::optional<ui::pane_grid::Focus> focus) {
                                              return view_pane(id, pane, focus, state, theme);
                                            });
        },
        size);
  }
  std::vector<std::string> buttons() const {
    std::vector<std::string> out;
    for (const auto& b : drawn.harness->all_buttons()) out.push_back(b.text);
    return out;
  }
  bool shows(const std::string& text) const { return drawn.harness->find_text(text).has_value(); }
};

TEST(PaneView, ButtonsShowWhileThePointerIsOverThePane) {
  DrawnBoard board(leaf(chart_on(7)));
  EXPECT_TRUE(board.shows("Chart"));
  EXPECT_FALSE(board.shows(kClose));
  board.drawn.harness->move_cursor({500, 400});  // over the body
  EXPECT_TRUE(board.shows(kClose));
  EXPECT_TRUE(board.shows(kGear));
  EXPECT_TRUE(board.shows(kSplitRight));
  EXPECT_TRUE(board.shows(kSplitDown));
  // Pressing one sends its message; the pane grid has focused the pane by then.
  auto sent =
      board.drawn.harness->click(board.drawn.harness->find_text(kSplitDown)->bounds.center());
  ASSERT_EQ(sent.size(), 1u);
  const auto* split = std::get_if<M::Split>(&sent[0].value);
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->axis, ui::pane_grid::Axis::Horizontal);
}

TEST(PaneView, AFullBoardOffersNoSplit) {
  Content thirty = leaf(summary_on(30));
  for (std::uint64_t i = 29; i > 0; --i)
    thirty = split(Axis::Vertical, 0.5f, leaf(summary_on(i)), std::move(thirty));
  DrawnBoard board(std::move(thirty));
  board.drawn.harness->move_cursor({2, 300});  // over the first pane
  EXPECT_TRUE(board.shows(kClose));
  EXPECT_FALSE(board.shows(kSplitRight));
  EXPECT_FALSE(board.shows(kSplitDown));
}

TEST(PaneView, ATextPaneHasATitleBarOnlyWhileFocused) {
  DrawnBoard board(
      split(Axis::Vertical, 0.5f, leaf(Module{Text{"left"}}), leaf(Module{Text{"right"}})));
  EXPECT_EQ(board.drawn.harness->find_text("Text module")->bounds.x, 0 + 5);  // the first only
  board.f.board().grid.focus(board.f.panes()[1]);
  board.drawn.harness->rebuild();
  EXPECT_GT(board.drawn.harness->find_text("Text module")->bounds.x, 400);
}

TEST(PaneView, ALongTitleInANarrowPaneStaysOnOneLine) {
  WatchList named;
  named.label = "Majors of the week and their neighbours";
  const float line =
      DrawnBoard(leaf(Module{named})).drawn.harness->find_text(named.label)->bounds.height;
  DrawnBoard narrow(leaf(Module{named}), {150, 300});
  narrow.drawn.harness->move_cursor({75, 150});  // the buttons take their room too
  const auto texts = ui::test::texts(narrow.drawn.list());
  ASSERT_FALSE(texts.empty());
  const auto& title = texts.front();
  EXPECT_EQ(title.text, "Majo\u2026");
  EXPECT_EQ(title.bounds.height, line);
  EXPECT_LE(title.bounds.right(), 150);
}

// From a pane as narrow as a board makes one to a wide one, with the title bar's buttons shown and
// not: the market's name shows whole or ends in an ellipsis ("zentaro QZORV…", never the
// "zentaro QZORVUS" of another market), and no word, number or button glyph of the pane shows only
// in part.
TEST(PaneView, TitlesShowWholeOrEndInAnEllipsis) {
  const std::string name = "zentaro QZORVUSD";
  constexpr std::string_view kEllipsis = "\u2026";
  DrawnBoard board(leaf(ticker_on(7, false)), {760, 120});
  board.f.screen.loaded->catalogue = catalogue_of({market(7, "zentaro:qzorvusd")});
  auto& harness = *board.drawn.harness;
  for (const bool pointer_over : {false, true})
    for (float width = 60; width <= 760; ++width) {
      SCOPED_TRACE(::testing::Message() << width << " px, buttons " << pointer_over);
      harness.resize({width, 120});
      harness.move_cursor(pointer_over ? ui::Point{width / 2, 60} : ui::kNoCursor);
      const ui::Rectangle window{0, 0, width, 120};
      const auto glyph = [](const std::string& t) {
        return t == kGear || t == kClose || t == kSplitRight || t == kSplitDown;
      };
      for (const auto& t : fixture::partly_shown(fixture::drawn_texts(board.drawn.list()), window))
        ADD_FAILURE() << '"' << t.text << "\" shows in part";
      // The title bar's texts but its buttons' glyphs: the title, unless not even "…" fits.
      std::vector<std::string> titles;
      for (const auto& t : ui::test::texts(board.drawn.list()))
        if (t.bounds.bottom() <= 30 && !glyph(t.text)) titles.push_back(t.text);
      ASSERT_LE(titles.size(), 1u);
      const std::string title = titles.empty() ? std::string() : titles.front();
      if (title != name && !title.empty()) {
        ASSERT_TRUE(title.ends_with(kEllipsis)) << title;
        EXPECT_TRUE(name.starts_with(title.substr(0, title.size() - kEllipsis.size()))) << title;
      }
      if (width >= 220) {
        EXPECT_TRUE(title == name || title.size() > kEllipsis.size()) << title;
      }
      if (HasFailure()) return;
    }
}

// While its buttons are hidden a title takes their room too; shown, they take it and the title
// ends in an ellipsis before them.
TEST(PaneView, ATitleTakesTheRoomOfHiddenButtons) {
  const std::string name = "mirelle VELTVUSD";
  DrawnBoard board(leaf(ticker_on(7, false)), {195, 120});
  board.f.screen.loaded->catalogue = catalogue_of({market(7, "mirelle:veltvusd")});
  auto& harness = *board.drawn.harness;
  harness.rebuild();
  EXPECT_TRUE(board.shows(name));
  harness.move_cursor({100, 60});
  const auto gear = harness.find_text(kGear);
  ASSERT_TRUE(gear);
  const auto title = ui::test::texts(board.drawn.list()).front();
  EXPECT_TRUE(title.text.ends_with("\u2026")) << title.text;
  EXPECT_LE(ui::test::drawn_extent(fixture::text_engine(), title).right(), gear->bounds.x);
}

// At every pane width a board makes, with the pointer over the pane: the title-bar buttons that
// show lie whole inside the pane, apart from the title, and each sends its message; those that do
// not fit are left out from the first, and a click where one would be sends nothing.
TEST(PaneView, TitleBarButtonsShowWholeOrNotAtAll) {
  DrawnBoard board(leaf(ticker_on(7, false)), {1600, 120});
  board.f.screen.loaded->catalogue = catalogue_of({market(7, "zentaro:qzorvusd")});
  auto& harness = *board.drawn.harness;
  // In the order they stand, with the message kind each sends.
  const std::string glyphs[] = {kGear, kSplitRight, kSplitDown, kClose};
  const std::size_t kinds[] = {M{M::Configure{}}.value.index(), M{M::Split{}}.value.index(),
                               M{M::Split{}}.value.index(), M{M::Close{}}.value.index()};
  std::vector<float> widths;
  for (float width = 40; width < 130; ++width) widths.push_back(width);
  for (float width = 130; width <= 1600; width += 10) widths.push_back(width);
  for (const float width : widths) {
    SCOPED_TRACE(::testing::Message() << width << " px");
    harness.resize({width, 120});
    harness.move_cursor({width / 2, 60});
    const ui::Rectangle pane{0, 0, width, 120};
    const auto buttons = harness.all_buttons();
    // 20 px each, 4 apart, inside the padding of 5.
    const std::size_t fit = std::min<std::size_t>(4, static_cast<std::size_t>((width - 6) / 24));
    ASSERT_EQ(buttons.size(), fit);
    const auto texts = ui::test::texts(board.drawn.list());
    for (std::size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(glyphs[i]);
      const bool shown = i >= 4 - fit;
      const auto glyph = harness.find_text(glyphs[i]);
      // The split glyphs are two; the first is the one in its place.
      const ui::Rectangle place{width - 5 - static_cast<float>(4 - i) * 24 + 4, 5, 20, 20};
      if (!shown) {
        EXPECT_FALSE(glyph && place.intersection(glyph->bounds).width > 0);
        if (place.center().x > 0) {
          EXPECT_TRUE(harness.click(place.center()).empty());
        }
        continue;
      }
      const auto& button = buttons[i - (4 - fit)];
      EXPECT_EQ(button.bounds, place);
      EXPECT_TRUE(ui::test::lies_within(button.bounds, pane));
      EXPECT_EQ(button.text, glyphs[i]);
      if (!texts.empty() && texts.front().text.starts_with("zen")) {
        EXPECT_LE(ui::test::drawn_extent(fixture::text_engine(), texts.front()).right(),
                  buttons.front().bounds.x);
      }
      const auto sent = harness.click(button.bounds.center());
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].value.index(), kinds[i]);
    }
    if (HasFailure()) return;
  }
}

// A button pressed and then hidden, the pointer having left its pane before the release, is not
// clicked by a later release over it that no press on it began.
TEST(PaneView, AHiddenButtonForgetsAPressThatLeftWithThePointer) {
  DrawnBoard board(split(Axis::Vertical, 0.5f, leaf(summary_on(1)), leaf(summary_on(2))));
  auto& harness = *board.drawn.harness;
  harness.move_cursor({250, 300});
  const auto gear = harness.find_text(kGear);
  ASSERT_TRUE(gear);
  harness.press(gear->bounds.center());
  EXPECT_TRUE(harness.release({750, 300}).empty());  // over the other pane
  harness.press({250, 300});                         // the first pane's body
  EXPECT_TRUE(harness.release(gear->bounds.center()).empty());
}

}  // namespace
}  // namespace dashboard
