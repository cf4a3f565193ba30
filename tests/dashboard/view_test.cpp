// The loaded screen as the user sees it: the top bar, and the settings menu in the side panel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "src/font.hpp"
#include "tests/dashboard/market_fixture.hpp"
#include "tests/dashboard/quote_stream.hpp"
#include "tests/dashboard/screen_fixture.hpp"
#include "tests/visualization/drawing.hpp"
#include "ui/testing/harness.hpp"

namespace dashboard {
namespace {

using namespace dashboard::testing;
using Names = std::vector<std::string>;

class DashboardView : public ::testing::Test {
 protected:
  DashboardView() {
    for (const auto& font : embedded_fonts())
      (void)engine.register_font(font.font.name, font.bytes);
    f.load(f.saved());
  }
  ui::test::Harness<M> harness() {
    return ui::test::Harness<M>(engine, {1280, 800}, [this] { return f.screen.view(theme); });
  }
  void open_menu() {
    f.send(M{M::ToggleMenu{}});
    ASSERT_TRUE(f.screen.loaded->mode.is<ScreenMode::Menu>());
  }
  static bool has_kind(const ui::Description& tree, std::string_view kind) {
    if (tree.kind == kind) return true;
    return std::ranges::any_of(tree.children,
                               [&](const ui::Description& c) { return has_kind(c, kind); });
  }
  static std::optional<bool> enabled(const ui::test::Harness<M>& h, std::string_view label) {
    auto b = h.find_button(label);
    return b ? std::optional(b->enabled) : std::nullopt;
  }

  ui::typeset::Engine engine;
  visualization::ThemeHandle theme{
      std::make_shared<const Palette>(Palette::from_theme(Theme::defaults())), Theme::defaults()};
  Fixture f;
};

// `count` summaries of markets from `first` on, split in halves across alternating axes.
Content balanced(std::uint64_t first, std::size_t count, Axis axis) {
  if (count == 1) return leaf(summary_on(first));
  const Axis other = axis == Axis::Vertical ? Axis::Horizontal : Axis::Vertical;
  const std::size_t half = count / 2;
  return split(axis, 0.5f, balanced(first, half, other),
               balanced(first + half, count - half, other));
}

void collect_kind(const ui::Description& tree, std::string_view kind,
                  std::vector<ui::Rectangle>& out) {
  if (tree.kind == kind) out.push_back(tree.bounds);
  for (const auto& child : tree.children) collect_kind(child, kind, out);
}

void collect_kinds(const ui::Description& tree, std::string_view kind,
                   std::vector<ui::Description>& out) {
  if (tree.kind == kind) out.push_back(tree);
  for (const auto& child : tree.children) collect_kinds(child, kind, out);
}

// Boards at both ends: thirty panes side by side, each with room and a title bar of its own, and
// a board of one pane without a module.
TEST_F(DashboardView, FullAndEmptyBoardsLayEveryPaneOut) {
  struct Row {
    const char* name;
    Content content;
    std::size_t panes;
  };
  const Row rows[] = {{"thirty panes", balanced(1, 30, Axis::Vertical), 30},
                      {"empty", leaf(Module{}), 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture board;
    board.load_board(row.content);
    ui::test::Harness<M> h(engine, {1280, 800}, [&] { return board.screen.view(theme); });
    std::vector<ui::Rectangle> panes, bars;
    collect_kind(h.tree(), "pane", panes);
    collect_kind(h.tree(), "title_bar", bars);
    ASSERT_EQ(panes.size(), row.panes);
    EXPECT_EQ(bars.size(), row.panes);
    for (std::size_t i = 0; i < panes.size(); ++i) {
      EXPECT_GT(panes[i].width, 100) << i;
      EXPECT_GT(panes[i].height, 100) << i;
      for (std::size_t j = 0; j < i; ++j) {
        const ui::Rectangle overlap = panes[i].intersection(panes[j]);
        EXPECT_EQ(overlap.width * overlap.height, 0) << i << " over " << j;
      }
    }
    if (row.panes == 1) {
      EXPECT_TRUE(h.find_text("New Module"));
    }
  }
}

TEST_F(DashboardView, TheMenuOpensBesideTheGridAndOnlyThere) {
  auto h = harness();
  EXPECT_FALSE(has_kind(h.tree(), "panel"));
  EXPECT_FALSE(h.find_button("Log out"));
  // The configuration panel without a focused pane leaves the grid the whole width.
  f.board().grid.unfocus();
  f.screen.loaded->mode.value = ScreenMode::Configure{};
  h.rebuild();
  EXPECT_FALSE(has_kind(h.tree(), "panel"));

  f.send(M{M::Stream{stream::StreamEvent{stream::StreamEvent::Authenticated{}}}});
  open_menu();
  h.rebuild();
  ASSERT_TRUE(has_kind(h.tree(), "panel"));
  for (const char* label : {"Log out", "User Guide", "Vantorra Support", "v0.2.2"}) {
    SCOPED_TRACE(label);
    EXPECT_EQ(enabled(h, label), true);
  }
  EXPECT_TRUE(h.find_text("Online"));
  EXPECT_TRUE(h.find_text("5 updates/s"));
  EXPECT_FALSE(h.find_button("Update"));  // no newer release known
  auto sent = h.click_button("Log out");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<M::LogOut>(sent[0].value));
}

// The service may hold a connection open without ever accepting its authentication: the status
// waits for the acceptance.
TEST_F(DashboardView, TheConnectionStatusSaysOnlineOnlyOnceTheServiceAcceptsTheStream) {
  using Event = stream::StreamEvent;
  struct Step {
    const char* name;
    M message;
    const char* shown;
    const char* hidden;
  };
  const Step steps[] = {
      {"lost",
       M{M::Stream{std::unexpected(stream::StreamError{stream::StreamError::Disconnected{}})}},
       "Offline", "Online"},
      {"open, not yet accepted", M{M::Stream{Event{Event::Connected{}}}}, "Offline", "Online"},
      {"accepted", M{M::Stream{Event{Event::Authenticated{}}}}, "Online", "Offline"},
  };
  open_menu();
  auto h = harness();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    f.send(step.message);
    h.rebuild();
    EXPECT_TRUE(h.find_text(step.shown));
    EXPECT_FALSE(h.find_text(step.hidden));
  }
}

// From a save the service refuses or fails until one goes through, the connection status says
// the changes are not saved and why, inside the menu, at any window size; a save that merely times
// out meanwhile changes nothing.
TEST_F(DashboardView, TheMenuSaysWhileSavesAreRefusedOrFail) {
  using E = data::RequestError;
  f.send(M{M::Stream{stream::StreamEvent{stream::StreamEvent::Authenticated{}}}});
  open_menu();
  auto saved = [&](std::expected<ui::Instant, E> result) {
    f.now += 1s;
    f.edit();
    f.now += 1s;
    ASSERT_TRUE(f.tick_saves(f.now));
    f.send(M{M::Saved{std::move(result)}});
  };
  const std::string refused = "The service refused them (status 413).";
  const std::string failed = "The service failed to store them (status 503).";
  struct Row {
    const char* name;
    std::expected<ui::Instant, E> result;
    const std::string* reason;  // none: nothing is said
  };
  const Row rows[] = {
      {"refused", std::unexpected(E{E::Unknown{"unexpected status", 413}}), &refused},
      {"then timed out", std::unexpected(E{E::Timeout{}}), &refused},
      {"then failed", std::unexpected(E{E::Unknown{"unexpected status", 503}}), &failed},
      {"then saved", ui::Instant{}, nullptr},
      {"timed out", std::unexpected(E{E::Timeout{}}), nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    saved(row.result ? std::expected<ui::Instant, E>(f.now) : row.result);
    // The next tick must be allowed whatever the back-off.
    f.now += 2min;
    for (const ui::Size window : {ui::Size{1280, 800}, ui::Size{640, 480}, ui::Size{426, 600}}) {
      SCOPED_TRACE(::testing::Message() << window.width << " x " << window.height);
      ui::test::Harness<M> h(engine, window, [this] { return f.screen.view(theme); });
      const auto heading = h.find_text("Changes not saved");
      ASSERT_EQ(heading.has_value(), row.reason != nullptr);
      EXPECT_TRUE(h.find_text("Online"));
      for (const std::string* reason : {&refused, &failed})
        EXPECT_EQ(h.find_text(*reason).has_value(), reason == row.reason) << *reason;
      if (!row.reason) continue;
      const auto why = h.find_text(*row.reason);
      ASSERT_TRUE(why);
      // Below the status, inside the side panel, apart from the other texts.
      std::vector<ui::Rectangle> panels;
      collect_kind(h.tree(), "panel", panels);
      ASSERT_EQ(panels.size(), 1u);
      EXPECT_GT(heading->bounds.y, h.find_text("Online")->bounds.bottom());
      EXPECT_GE(why->bounds.y, heading->bounds.bottom());
      const ui::Rectangle panel = panels[0];
      for (const auto& said : {*heading, *why}) {
        SCOPED_TRACE(said.text);
        EXPECT_GE(said.bounds.x, panel.x);
        EXPECT_GE(said.bounds.y, panel.y);
        EXPECT_LE(said.bounds.right(), panel.right());
        EXPECT_LE(said.bounds.bottom(), panel.bottom());
      }
      for (const auto& other : ui::test::texts(h.display_list()))
        for (const auto& said : {*heading, *why}) {
          if (other.text == said.text) continue;
          const ui::Rectangle overlap = other.bounds.intersection(said.bounds);
          EXPECT_EQ(overlap.width * overlap.height, 0) << said.text << " over " << other.text;
        }
    }
  }
}

// From the lowest window up, every item of the settings menu, the update section's included, can
// be brought wholly into view inside the window: where the window is too low for all of them, the
// menu scrolls.
TEST_F(DashboardView, EveryMenuItemCanBeReachedFromTheLowestWindow) {
  f.send(M{M::ReleaseFound{session::semver::Version{0, 3, 0, {}}}});
  open_menu();
  ui::ScrollableState& scroll =
      std::get<ScreenMode::Menu>(f.screen.loaded->mode.value).state.scroll;
  const std::set<std::string> items{"Update",   "Log out",    "slider",           "-",     "+",
                                    "checkbox", "User Guide", "Vantorra Support", "v0.2.2"};
  for (const float height : {240.0f, 260.0f, 300.0f, 360.0f, 420.0f, 480.0f, 600.0f, 800.0f}) {
    SCOPED_TRACE(::testing::Message() << "426 x " << height);
    const ui::Rectangle window{0, 0, 426, height};
    ui::test::Harness<M> h(engine, window.size(), [&] { return f.screen.view(theme); });
    std::set<std::string> reached;
    // The items wholly shown: inside what the window and any scrolling part around them show,
    // where the scroll offset puts them.
    std::function<void(const ui::Description&, ui::Rectangle, float)> visit =
        [&](const ui::Description& d, ui::Rectangle shown, float shift) {
          if (d.kind == "scrollable") {
            shown = shown.intersection(d.bounds);
            shift -= scroll.offset;
          }
          const bool item = d.kind == "button" || d.kind == "slider" || d.kind == "checkbox";
          if (item && ui::test::lies_within(d.bounds.translate({0, shift}), shown))
            reached.insert(d.kind == "button" ? ui::test::text_of(d) : std::string(d.kind));
          for (const auto& child : d.children) visit(child, shown, shift);
        };
    for (float offset = 0; offset < 10000; offset += 20) {
      scroll.offset = offset;
      h.rebuild();
      std::vector<ui::Description> panels;
      collect_kinds(h.tree(), "panel", panels);
      ASSERT_EQ(panels.size(), 1U);
      visit(panels[0].children.at(1), window, 0);
      if (scroll.offset < offset) break;  // held at the bottom
    }
    EXPECT_EQ(reached, items);
  }
}

TEST_F(DashboardView, ScaleButtonsStopAtTheLimits) {
  struct Row {
    double scale;
    const char* percent;
    bool down, up;
  };
  const Row rows[] = {
      {1.0, "100%", false, true}, {4.0, "400%", true, false}, {2.35, "235%", true, true}};
  open_menu();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.percent);
    f.screen.scale = row.scale;
    auto h = harness();
    EXPECT_TRUE(h.find_text(row.percent));
    EXPECT_EQ(enabled(h, "-"), row.down);
    EXPECT_EQ(enabled(h, "+"), row.up);
  }
}

TEST_F(DashboardView, ANewerReleaseAddsTheUpdateSection) {
  f.send(M{M::ReleaseFound{session::semver::Version{0, 3, 0, {}}}});
  open_menu();
  auto h = harness();
  EXPECT_TRUE(h.find_text("v0.3.0 is available"));
  auto sent = h.click_button("Update");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<M::DownloadUpdate>(sent[0].value));
}

TEST_F(DashboardView, TheUpdateSectionNamesTheWholeVersion) {
  f.send(M{M::ReleaseFound{*session::semver::Version::parse("0.3.0-rc.2+build5")}});
  open_menu();
  EXPECT_TRUE(harness().find_text("v0.3.0-rc.2+build5 is available"));
}

TEST_F(DashboardView, TheTopBarOpensTheWebsiteTheMenuAndTheBoardBar) {
  auto h = harness();
  const Names expected{"Vantorra Desktop", "New", "Save as...", "Delete"};
  Names labels;
  for (const auto& b : h.all_buttons())
    if (b.bounds.y < 40) labels.push_back(b.text);
  ASSERT_GE(labels.size(), 5u);
  EXPECT_EQ(Names(labels.begin(), labels.begin() + 4), expected);
  auto website = h.click_button("Vantorra Desktop");
  ASSERT_EQ(website.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<M::OpenWebsite>(website[0].value));
  auto menu = h.click_button("G");
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<M::ToggleMenu>(menu[0].value));
}

// A board name of `length` characters, of wide letters, as a user could type it.
std::string board_name(std::size_t length) {
  constexpr std::string_view kWords = "Wide Markets Watch ";
  std::string name;
  while (name.size() < length) name += kWords[name.size() % kWords.size()];
  return name;
}

// From the window's minimum width up, with names up to the longest a user can type: the board
// list narrows and ends its label in an ellipsis, the brand keeps one line or leaves its words
// out, and the bar's controls stay inside the window, apart, and above the panes.
TEST_F(DashboardView, TheTopBarKeepsItsControlsInsideTheWindow) {
  const float widths[] = {426, 480, 560, 640, 800, 1280};
  const std::size_t lengths[] = {4, 20, 50, 60, 100};
  const float window_height = 240;
  const ui::FontId sans = engine.resolve(Font::DM_SANS_REGULAR);
  const float brand_line =
      engine.measure("Vantorra", engine.resolve(Font::DM_SANS_BOLD), 17, ui::kUnbounded).height;
  for (float width : widths) {
    for (std::size_t length : lengths) {
      SCOPED_TRACE(::testing::Message() << width << " px, a name of " << length);
      Fixture board;
      Dashboard d = board.saved();
      d.boards.selected.name = board_name(length);
      board.load(std::move(d));
      ui::test::Harness<M> h(engine, {width, window_height},
                             [&] { return board.screen.view(theme); });
      const ui::Rectangle window{0, 0, width, window_height};
      const ui::Description tree = h.tree();
      std::vector<ui::Description> panes, lists;
      collect_kinds(tree, "pane", panes);
      collect_kinds(tree, "pick_list", lists);
      ASSERT_FALSE(panes.empty());
      ASSERT_EQ(lists.size(), 1u);
      std::vector<std::pair<std::string, ui::Rectangle>> controls{{"board list", lists[0].bounds}};
      for (const char* label : {"New", "Save as...", "Delete", "G"})
        ASSERT_TRUE(h.find_button(label)) << label;
      // Every button above the panes, the brand's among them where it shows.
      for (const auto& button : h.all_buttons())
        if (button.bounds.bottom() <= panes[0].bounds.y)
          controls.emplace_back(button.text, button.bounds);
      for (std::size_t i = 0; i < controls.size(); ++i) {
        const auto& [label, box] = controls[i];
        SCOPED_TRACE(label);
        EXPECT_GE(box.x, window.x);
        EXPECT_LE(box.right(), window.right());
        for (const auto& pane : panes) EXPECT_LE(box.bottom(), pane.bounds.y);
        for (std::size_t j = 0; j < i; ++j)
          EXPECT_LE(box.intersection(controls[j].second).width, 0) << "over " << controls[j].first;
      }
      // The shown name fits its field; the brand's words are one line or absent.
      for (const auto& t : ui::test::texts(h.display_list())) {
        if (t.font == sans && t.bounds.intersection(lists[0].bounds).width > 0) {
          EXPECT_LE(engine.measure(t.text, sans, t.size, ui::kUnbounded).width, t.bounds.width)
              << t.text;
        }
        if (t.text == "Vantorra" || t.text == "Desktop") {
          EXPECT_EQ(t.bounds.height, brand_line);
        }
      }
    }
  }
}

// A keystroke in the configuration panel and a press on another pane, delivered in one batch:
// the typed text lands in the pane the panel showed, not in the one the press focused.
TEST_F(DashboardView, AnEditLandsOnThePaneThePanelShowed) {
  Fixture g;
  g.load_board(split(Axis::Vertical, 0.5f, leaf(Module{Text{"a"}}), leaf(Module{Text{"b"}})));
  g.send(M{M::Configure{g.panes().at(0)}});
  ui::test::Harness<M> h(engine, {1280, 800}, [&] { return g.screen.view(theme); });
  std::vector<ui::Rectangle> fields, panes;
  collect_kind(h.tree(), "text_input", fields);
  collect_kind(h.tree(), "pane", panes);
  ASSERT_EQ(fields.size(), 1U);
  ASSERT_EQ(panes.size(), 2U);
  for (auto& m : h.click(fields[0].center())) g.send(std::move(m));
  h.rebuild();

  const ui::Point other = panes[1].center();
  for (auto& m : h.send({ui::keyboard::Event{ui::keyboard::CharacterReceived{U'x'}},
                         ui::mouse::Event{ui::mouse::CursorMoved{other}},
                         ui::mouse::Event{ui::mouse::ButtonPressed{ui::MouseButton::Left}}}))
    g.send(std::move(m));
  EXPECT_EQ(g.board().grid.active(), g.panes().at(1));
  const auto modules = g.modules();
  ASSERT_EQ(modules.size(), 2U);
  EXPECT_EQ(std::get<Text>(modules[0].value).content, "ax");
  EXPECT_EQ(std::get<Text>(modules[1].value).content, "b");
}

// The market search of the configuration panel, opened in windows from the smallest up: its
// list of markets shows whole rows, inside the window, none over the field.
TEST_F(DashboardView, TheMarketSearchListStaysInsideTheWindow) {
  for (const ui::Size size : {ui::Size{426, 240}, ui::Size{640, 360}, ui::Size{1280, 800}}) {
    SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
    Fixture g;
    g.load(g.saved());
    g.screen.loaded->catalogue.clear();
    for (std::uint64_t id = 1; id <= 40; ++id)
      g.screen.loaded->catalogue.emplace(m(id), market(id, "exa:m" + std::to_string(id)));
    g.screen.loaded->market_index = index_markets(g.screen.loaded->catalogue);
    g.send(M{M::Configure{g.panes().at(0)}});
    ui::test::Harness<M> h(engine, size, [&] { return g.screen.view(theme); });
    std::vector<ui::Description> searches;
    collect_kinds(h.tree(), "search_input", searches);
    ASSERT_EQ(searches.size(), 2u);  // the module type's, the market's
    const ui::Rectangle field = searches[1].bounds;
    h.click({field.center().x, field.y + 5});  // its top shows in the smallest window
    const ui::Rectangle window{0, 0, size.width, size.height};
    const auto rows = fixture::list_rows_beside(h.display_list(), field, window);
    EXPECT_THAT(rows.faults, ::testing::IsEmpty());
    EXPECT_GE(rows.shown.size(), 3u);
  }
}

// Where a widget leaves a part out of the drawing (a watch-list header scrolled partly out of
// sight, a title-bar button that does not fit whole in a narrow pane), a click on the spot the
// part would take sends nothing; drawn, the same part at the same spot of its pane takes it.
TEST_F(DashboardView, APartLeftOutOfTheDrawingTakesNoClick) {
  using visualization::PaneState;
  struct Shown {
    ui::Size window;
    float scrolled;  // the first pane's list
  };
  struct Row {
    const char* name;
    Content board;
    Shown drawn, left_out;
    // The spot, from the first pane's bounds and its title bar's.
    ui::Point (*at)(ui::Rectangle pane, ui::Rectangle bar);
    bool (*sends)(const M&);
  };
  WatchList list;
  for (std::uint64_t id = 1; id <= 20; ++id) list.markets.push_back(m(id));
  Content four = leaf(summary_on(4));
  for (std::uint64_t id = 3; id > 0; --id)
    four = split(Axis::Vertical, 1.0f / static_cast<float>(5 - id), leaf(summary_on(id)),
                 std::move(four));
  const Row rows[] = {
      {"the Venue header scrolled 6 px up, partly out of sight",
       leaf(Module{list}),
       {{800, 400}, 0},
       {{800, 400}, 6},
       [](ui::Rectangle, ui::Rectangle bar) {
         return ui::Point{bar.x + 20, bar.bottom() + 12};
       },
       [](const M& message) {
         const auto* module = std::get_if<M::Module>(&message.value);
         return module && std::holds_alternative<visualization::ModuleMessage::SortWatchList>(
                              module->message.value);
       }},
      // Four panes side by side: 116 px wide each in a 500 px window, 98 px in one of 426, where
      // the four buttons (92 px and 10 of padding) do not fit and the first, the gear, goes.
      {"the gear of a pane too narrow for it",
       std::move(four),
       {{500, 400}, 0},
       {{426, 400}, 0},
       [](ui::Rectangle pane, ui::Rectangle bar) {
         return ui::Point{pane.right() - 87, bar.center().y};
       },
       [](const M& message) { return std::holds_alternative<M::Configure>(message.value); }},
  };
  for (const Row& row : rows) {
    for (const bool drawn : {true, false}) {
      SCOPED_TRACE(::testing::Message() << row.name << (drawn ? ", drawn" : ", left out"));
      const Shown& shown = drawn ? row.drawn : row.left_out;
      Fixture g;
      g.load_board(row.board);
      g.screen.loaded->catalogue.clear();
      for (std::uint64_t id = 1; id <= 20; ++id)
        g.screen.loaded->catalogue.emplace(m(id), market(id, "exa:m" + std::to_string(id)));
      auto& first = *g.board().grid.get(g.panes().at(0));
      if (auto* watch = std::get_if<PaneState::WatchList>(&first.state.state))
        watch->scroll.offset = shown.scrolled;
      ui::test::Harness<M> h(engine, shown.window, [&] { return g.screen.view(theme); });
      std::vector<ui::Rectangle> panes, bars;
      collect_kind(h.tree(), "pane", panes);
      collect_kind(h.tree(), "title_bar", bars);
      ASSERT_FALSE(panes.empty());
      ASSERT_FALSE(bars.empty());
      const ui::Point at = row.at(panes[0], bars[0]);
      ASSERT_TRUE(panes[0].contains(at));
      const auto sent = h.click(at);
      EXPECT_EQ(std::ranges::count_if(sent, row.sends), drawn ? 1 : 0);
    }
  }
}

// Each text of the base layer with the window point it is placed at: a canvas draws its texts
// relative to its own origin, moved there by a translation.
std::vector<std::pair<std::string, ui::Point>> placed_texts(const ui::DisplayList& list) {
  std::vector<std::pair<std::string, ui::Point>> out;
  std::vector<ui::Vector> moves{{0, 0}};
  for (const auto& primitive : list.layer(ui::Layer::Base)) {
    if (const auto* move = std::get_if<ui::PushTranslate>(&primitive)) {
      moves.push_back(moves.back() + move->offset);
    } else if (std::holds_alternative<ui::PopTranslate>(primitive)) {
      if (moves.size() > 1) moves.pop_back();
    } else if (const auto* run = std::get_if<ui::TextRun>(&primitive)) {
      out.emplace_back(std::string(list.text(*run)),
                       ui::Point{run->bounds.x + moves.back().x, run->bounds.y + moves.back().y});
    }
  }
  return out;
}

// The tick chart after its board was left for a minute and shown again, as drawn: the spread row
// holds only the spread that was, 0.1 throughout, in the prices' tenths. Rows of the chart: the
// prices (four parts of its height above the 35 px time band), the spread and the trade amounts
// (one part each); the value texts sit in the 100 px margin at the right.
TEST_F(DashboardView, AfterABoardSwitchTheSpreadRowReadsTheSpreadThatWas) {
  away_for_a_minute(f);
  ui::test::Harness<M> h = harness();
  std::vector<ui::Rectangle> panes;
  collect_kind(h.tree(), "pane", panes);
  ASSERT_EQ(panes.size(), 3u);  // chart | (summary over tick chart)
  std::vector<ui::Rectangle> canvases;
  collect_kind(h.tree(), "canvas", canvases);
  const auto chart = std::find_if(canvases.begin(), canvases.end(), [&](const ui::Rectangle& c) {
    return panes[2].contains(c.center());
  });
  ASSERT_NE(chart, canvases.end());
  const float rows_height = chart->height - 35;
  const float spread_top = chart->y + rows_height * 4 / 6,
              spread_bottom = chart->y + rows_height * 5 / 6;
  std::vector<std::string> spread_texts;
  for (const auto& [text, at] : placed_texts(h.display_list())) {
    if (at.x > chart->right() - 100 && at.x < chart->right() && at.y > spread_top &&
        at.y < spread_bottom)
      spread_texts.push_back(text);
  }
  EXPECT_EQ(spread_texts, Names{"0.1"});
}

}  // namespace
}  // namespace dashboard
