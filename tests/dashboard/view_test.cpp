// The loaded screen as the user sees it: the top bar, and the settings menu in the side panel.
#include <gtest/gtest.h>

#include <functional>

#include "src/font.hpp"
#include "tests/dashboard/screen_fixture.hpp"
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

void collect_kinds(const ui::Description& tree, std::string_view kind,
                   std::vector<ui::Description>& out) {
  if (tree.kind == kind) out.push_back(tree);
  for (const auto& child : tree.children) collect_kinds(child, kind, out);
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

}  // namespace
}  // namespace dashboard
