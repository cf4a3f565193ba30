// The signed-in screen fed a batch of input at once, as a program a frame behind receives it: the
// pane shortcuts act on the pane focused when their key was pressed, and text typed just before
// Enter reaches the field's owner.
#include <gtest/gtest.h>

#include <functional>

#include "src/font.hpp"
#include "tests/dashboard/market_fixture.hpp"
#include "tests/dashboard/screen_fixture.hpp"
#include "ui/testing/harness.hpp"

namespace dashboard {
namespace {

using namespace dashboard::testing;
using ui::KeyCode;
using ui::keyboard::CharacterReceived;
using ui::keyboard::KeyPressed;
using ui::keyboard::KeyReleased;
using Events = std::vector<ui::Event>;

constexpr ui::Modifiers kCtrl{.control = true};
constexpr ui::Modifiers kCtrlShift{.shift = true, .control = true};

Events click(ui::Point at) {
  return {ui::mouse::Event{ui::mouse::CursorMoved{at}},
          ui::mouse::Event{ui::mouse::ButtonPressed{ui::MouseButton::Left}},
          ui::mouse::Event{ui::mouse::ButtonReleased{ui::MouseButton::Left}}};
}
Events chord(KeyCode key, ui::Modifiers modifiers = {}) {
  return {ui::keyboard::Event{KeyPressed{key, modifiers}},
          ui::keyboard::Event{KeyReleased{key, modifiers}}};
}
Events typed(std::string_view text) {
  Events out;
  for (char c : text) out.push_back(ui::keyboard::Event{CharacterReceived{char32_t(c)}});
  return out;
}
Events batch(std::initializer_list<Events> parts) {
  Events out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

void collect_kind(const ui::Description& tree, std::string_view kind,
                  std::vector<ui::Rectangle>& out) {
  if (tree.kind == kind) out.push_back(tree.bounds);
  for (const auto& child : tree.children) collect_kind(child, kind, out);
}
std::vector<ui::Rectangle> all_of(const ui::Description& tree, std::string_view kind) {
  std::vector<ui::Rectangle> out;
  collect_kind(tree, kind, out);
  return out;
}

// The loaded screen drawn at 1280 x 800.
struct Screen {
  explicit Screen(Content board, data::Catalogue catalogue = {}) {
    Dashboard d = f.saved();
    d.boards.selected.content = std::move(board);
    f.send(M{M::Loaded{LoadedDashboard{nullptr, std::move(catalogue), std::move(d), f.now}}});
    h.emplace(text_engine(), ui::Size{1280, 800}, [this] { return f.screen.view(theme); });
  }
  // Where the view puts the body of pane `i` (in layout order).
  ui::Point pane(std::size_t i) const {
    const auto panes = all_of(h->tree(), "pane");
    const ui::Rectangle r = panes.at(i);
    return {r.x + r.width / 2, r.y + r.height * 0.75f};
  }
  void deliver(Events events) {
    h->deliver(std::move(events), [&](M m) { f.send(std::move(m)); });
  }
  // Every event routed before any message is applied, as a loop that updates only after a whole
  // batch would.
  void route_then_apply(Events events) {
    for (auto& m : h->send(std::move(events))) f.send(std::move(m));
    h->rebuild();
  }
  void show() { h->rebuild(); }

  Fixture f;
  visualization::ThemeHandle theme{
      std::make_shared<const Palette>(Palette::from_theme(Theme::defaults())), Theme::defaults()};
  std::optional<ui::test::Harness<M>> h;
};

// Click the left pane, press a shortcut, click the right pane (and paste), all in one batch: the
// shortcut acts on the left pane. Either way of handling the batch gets it right: the program's,
// event by event, and a loop that routes the whole batch first (the messages name their pane).
TEST(InputBatch, PaneShortcutsActOnThePaneFocusedWhenTheirKeyWasPressed) {
  struct Row {
    const char* name;
    std::function<Events(const Screen&)> batch;
    std::vector<Module> expected;
  };
  const Row rows[] = {
      {"copy, then paste the markets",
       [](const Screen& s) {
         return batch({click(s.pane(0)), chord(KeyCode::C, kCtrl), click(s.pane(1)),
                       chord(KeyCode::V, kCtrlShift)});
       },
       {chart_on(1), summary_on(1)}},
      {"copy, then paste the module",
       [](const Screen& s) {
         return batch({click(s.pane(0)), chord(KeyCode::C, kCtrl), click(s.pane(1)),
                       chord(KeyCode::V, kCtrl)});
       },
       {chart_on(1), chart_on(1)}},
      {"close",
       [](const Screen& s) {
         return batch({click(s.pane(0)), chord(KeyCode::D, kCtrl), click(s.pane(1))});
       },
       {summary_on(2)}},
      {"split",
       [](const Screen& s) {
         return batch({click(s.pane(0)), chord(KeyCode::H, kCtrl), click(s.pane(1))});
       },
       {chart_on(1), Module{}, summary_on(2)}},
  };
  for (const bool event_by_event : {true, false}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) +
                   (event_by_event ? ", event by event" : ", routed first"));
      Screen s(split(Axis::Vertical, 0.5f, leaf(chart_on(1)), leaf(summary_on(2))));
      s.f.board().grid.focus(s.f.panes().at(1));
      s.show();
      if (event_by_event)
        s.deliver(row.batch(s));
      else
        s.route_then_apply(row.batch(s));
      EXPECT_EQ(s.f.modules(), row.expected);
    }
  }
}

// The board name and the configuration panel's fields: the last keystroke and Enter in one batch,
// the field opened before the batch, or by the batch's first click or key, the panel by Ctrl+E.
TEST(InputBatch, TheLastKeystrokeAndEnterReachTheField) {
  WatchList list;
  list.markets = {m(87)};
  const Content board =
      split(Axis::Vertical, 0.5f, leaf(Module{Text{"note"}}),
            split(Axis::Horizontal, 0.5f, leaf(Module{list}), leaf(chart_on(87))));
  const data::Catalogue catalogue =
      catalogue_of({market(87, "exa:btcusd", 0), market(88, "exa:ethusd", 1)});
  enum Pane : std::size_t { kText, kList, kChart };
  struct Row {
    const char* name;
    std::function<void(Screen&)> open;       // shows the field, the keyboard focus in it
    std::function<Events(Screen&)> opening;  // the events that do the same
    Events typing;
    std::function<::testing::AssertionResult(Screen&)> check;
  };
  // Where the panel on `pane` shows its `n`th field of a kind.
  auto field_at = [&](Pane pane, std::string_view kind, std::size_t n) {
    Screen shown(board, catalogue);
    shown.f.send(M{M::Configure{shown.f.panes().at(pane)}});
    shown.show();
    return all_of(shown.h->tree(), kind).at(n).center();
  };
  // Opens the panel on a pane and clicks its `n`th field of a kind.
  auto panel_field = [](Pane pane, std::string_view kind, std::size_t n) {
    return [=](Screen& s) {
      s.f.send(M{M::Configure{s.f.panes().at(pane)}});
      s.show();
      s.deliver(click(all_of(s.h->tree(), kind).at(n).center()));
    };
  };
  // Focuses the pane, then Ctrl+E and a click on the field.
  auto panel_opening = [&](Pane pane, std::string_view kind, std::size_t n) {
    const ui::Point field = field_at(pane, kind, n);
    return [=](Screen& s) {
      s.f.board().grid.focus(s.f.panes().at(pane));
      s.show();
      return batch({chord(KeyCode::E, kCtrl), click(field)});
    };
  };
  auto text_of = [](Screen& s, Pane pane) -> std::string {
    const Module module = s.f.modules().at(pane);
    if (const auto* text = std::get_if<Text>(&module.value)) return text->content;
    if (const auto* list = std::get_if<WatchList>(&module.value)) return list->label;
    return "";
  };
  auto holds = [](const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\"" << actual << "\" instead of \"" << expected << "\"";
  };
  const Row rows[] = {
      {"a new board's name",
       [](Screen& s) {
         s.f.send(M{M::Board{BoardMessage{BoardMessage::New{}}}});
         s.show();
       },
       [](Screen& s) {
         const auto button = s.h->find_button("New");
         EXPECT_TRUE(button);
         return click(button ? button->bounds.center() : ui::Point{});
       },
       batch({chord(KeyCode::A, kCtrl), typed("Desk"), chord(KeyCode::Enter)}),
       [&](Screen& s) { return holds(s.f.board().name, "Desk"); }},
      {"a text pane's content", panel_field(kText, "text_input", 0),
       panel_opening(kText, "text_input", 0), batch({typed(" taken"), chord(KeyCode::Enter)}),
       [&](Screen& s) { return holds(text_of(s, kText), "note taken"); }},
      {"a watch list's name", panel_field(kList, "text_input", 0),
       panel_opening(kList, "text_input", 0), batch({typed("Mine"), chord(KeyCode::Enter)}),
       [&](Screen& s) { return holds(text_of(s, kList), "Mine"); }},
      {"the market search", panel_field(kChart, "search_input", 1),
       panel_opening(kChart, "search_input", 1), batch({typed("ethusd"), chord(KeyCode::Enter)}),
       [&](Screen& s) {
         return holds(s.f.modules().at(kChart) == chart_on(88) ? "ethusd" : "another market",
                      "ethusd");
       }},
  };
  for (const bool opened_in_batch : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (opened_in_batch ? ", opened in the batch" : ""));
      Screen s(board, catalogue);
      if (opened_in_batch)
        s.deliver(batch({row.opening(s), row.typing}));
      else {
        row.open(s);
        s.deliver(row.typing);
      }
      EXPECT_TRUE(row.check(s));
    }
  }
}

}  // namespace
}  // namespace dashboard
