// The screen's three input filters: the pane grid's Ctrl shortcuts, the window-wide keys and
// Ctrl with the mouse wheel.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/font.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "tests/dashboard/screen_fixture.hpp"
#include "ui/testing/effects.hpp"
#include "ui/testing/harness.hpp"

namespace dashboard {
namespace {

using M = DashboardMessage;
using ui::KeyCode;
using ui::Modifiers;

constexpr Modifiers kCtrl{.control = true};
constexpr Modifiers kCtrlShift{.shift = true, .control = true};
constexpr Modifiers kCtrlAlt{.control = true, .alt = true};
constexpr Modifiers kCtrlShiftAlt{.shift = true, .control = true, .alt = true};
constexpr Modifiers kNone{};

// The variant index of a message, or -1 for none; equal payloads are checked where they matter.
int kind(const std::optional<M>& m) { return m ? static_cast<int>(m->value.index()) : -1; }
template <class T>
int kind_of() {
  return static_cast<int>(M{T{}}.value.index());
}
// The pane a pane shortcut's message names; none for other messages.
template <class T>
std::optional<ui::pane_grid::Pane> named_pane(const T& message) {
  if constexpr (requires { message.pane; })
    return message.pane;
  else
    return std::nullopt;
}

TEST(DashboardBindings, PaneShortcuts) {
  struct Row {
    KeyCode key;
    Modifiers modifiers;
    int expected;
  };
  const Row rows[] = {
      {KeyCode::C, kCtrl, kind_of<M::Copy>()},
      {KeyCode::D, kCtrlShiftAlt, kind_of<M::Close>()},
      {KeyCode::E, kCtrl, kind_of<M::Configure>()},
      {KeyCode::U, kCtrlAlt, kind_of<M::ResetLayout>()},
      {KeyCode::V, kCtrl, kind_of<M::Paste>()},
      {KeyCode::V, kCtrlAlt, kind_of<M::PasteSettings>()},
      {KeyCode::V, kCtrlShift, kind_of<M::PasteMarkets>()},
      {KeyCode::V, kCtrlShiftAlt, -1},
      {KeyCode::X, kCtrl, -1},
      {KeyCode::Key0, kCtrl, -1},
  };
  const ui::pane_grid::Pane pane{7};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.key) * 100 + row.modifiers.shift * 10 + row.modifiers.alt);
    const auto m = pane_key_binding(pane, row.key, row.modifiers);
    ASSERT_EQ(kind(m), row.expected);
    // Each names the pane it was given.
    if (m) {
      EXPECT_EQ(std::visit([](const auto& v) { return named_pane(v); }, m->value), pane);
    }
  }
  using ui::pane_grid::Axis;
  for (const auto& [key, axis] :
       {std::pair{KeyCode::H, Axis::Horizontal}, {KeyCode::J, Axis::Vertical}}) {
    SCOPED_TRACE(static_cast<int>(axis));
    const auto m = pane_key_binding(pane, key, kCtrlShift);
    ASSERT_EQ(kind(m), kind_of<M::Split>());
    EXPECT_EQ(std::get<M::Split>(m->value).axis, axis);
    EXPECT_EQ(std::get<M::Split>(m->value).pane, pane);
  }
}

std::optional<M> pressed(KeyCode key, Modifiers modifiers) {
  return dashboard_key_binding(ui::keyboard::Event{ui::keyboard::KeyPressed{key, modifiers}});
}

// A key with its modifiers and the kind of message it should make (-1: none).
struct KeyRow {
  const char* name;
  KeyCode key;
  Modifiers modifiers;
  int expected;
};

TEST(DashboardBindings, WindowKeys) {
  const KeyRow rows[] = {
      {"Ctrl+0", KeyCode::Key0, kCtrl, kind_of<M::ResetScale>()},
      {"Ctrl+keypad 0", KeyCode::Numpad0, kCtrl, -1},
      {"Ctrl+=", KeyCode::Equals, kCtrlShift, kind_of<M::ScaleUp>()},
      {"Ctrl+keypad +", KeyCode::NumpadAdd, kCtrl, kind_of<M::ScaleUp>()},
      {"Ctrl+-", KeyCode::Minus, kCtrlAlt, kind_of<M::ScaleDown>()},
      {"Ctrl+keypad -", KeyCode::NumpadSubtract, kCtrl, kind_of<M::ScaleDown>()},
      {"Escape", KeyCode::Escape, kNone, kind_of<M::CloseOverlay>()},
      {"Shift+Escape", KeyCode::Escape, Modifiers{.shift = true}, kind_of<M::CloseOverlay>()},
      {"Ctrl+Escape", KeyCode::Escape, kCtrl, -1},
      {"Ctrl+Left", KeyCode::Left, kCtrl, -1},
      {"= without Ctrl", KeyCode::Equals, kNone, -1},
      {"a letter", KeyCode::A, kNone, -1},
  };
  for (const KeyRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(kind(pressed(row.key, row.modifiers)), row.expected);
  }
  using ui::pane_grid::Direction;
  const std::pair<KeyCode, Direction> arrows[] = {{KeyCode::Up, Direction::Up},
                                                  {KeyCode::Down, Direction::Down},
                                                  {KeyCode::Left, Direction::Left},
                                                  {KeyCode::Right, Direction::Right}};
  for (const auto& [key, direction] : arrows) {
    SCOPED_TRACE(static_cast<int>(direction));
    const auto m = pressed(key, Modifiers{.alt = true});
    ASSERT_EQ(kind(m), kind_of<M::FocusAdjacent>());
    EXPECT_EQ(std::get<M::FocusAdjacent>(m->value).direction, direction);
  }
  // Releases and typed characters count for nothing.
  EXPECT_FALSE(dashboard_key_binding(
      ui::keyboard::Event{ui::keyboard::KeyReleased{KeyCode::Escape, kNone}}));
  EXPECT_FALSE(dashboard_key_binding(ui::keyboard::Event{ui::keyboard::CharacterReceived{U'='}}));
}

TEST(DashboardBindings, CtrlWheelInLinesScales) {
  using ui::mouse::ScrollDelta;
  auto wheel = [](ScrollDelta::Unit unit, float x, float y) {
    return ui::mouse::Event{ui::mouse::WheelScrolled{ScrollDelta{unit, x, y}}};
  };
  struct Row {
    const char* name;
    ui::mouse::Event event;
    Modifiers modifiers;
    int expected;
  };
  const Row rows[] = {
      {"up", wheel(ScrollDelta::Unit::Lines, 0, 1), kCtrl, kind_of<M::ScaleUp>()},
      {"down", wheel(ScrollDelta::Unit::Lines, 0, -1), kCtrlShift, kind_of<M::ScaleDown>()},
      {"sideways only", wheel(ScrollDelta::Unit::Lines, 1, 0), kCtrl, kind_of<M::ScaleDown>()},
      {"in pixels", wheel(ScrollDelta::Unit::Pixels, 0, 12), kCtrl, -1},
      {"without Ctrl", wheel(ScrollDelta::Unit::Lines, 0, 1), Modifiers{.shift = true}, -1},
      {"a press", ui::mouse::Event{ui::mouse::ButtonPressed{ui::MouseButton::Left}}, kCtrl, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(kind(scale_wheel_binding(row.event, row.modifiers)), row.expected);
  }
}

// The screen as the program runs it: its view routes each batch of keys, then its window-wide
// key binding sees them with what the view made of them. The board holds a text pane beside a
// chart, the text pane focused.
struct KeysOnScreen {
  KeysOnScreen() {
    for (const auto& font : embedded_fonts())
      (void)engine.register_font(font.font.name, font.bytes);
    f.load_board(split(Axis::Vertical, 0.5f, leaf(Module{Text{}}), leaf(testing::chart_on(7))));
    text_pane = f.panes().at(0);
    f.board().grid.focus(text_pane);
    h.emplace(engine, ui::Size{1280, 800}, [this] { return f.screen.view(theme); });
    fx.subscribe(ui::keyboard_subscription(&dashboard_key_binding));
  }

  // Opens the configuration panel on the text pane and clicks its "Content" field.
  void focus_content_field() {
    f.send(M{M::Configure{text_pane}});
    h->rebuild();
    const auto field = first_of(h->tree(), "text_input");
    ASSERT_TRUE(field);
    h->click(field->center());
  }
  // Opens the configuration panel on the text pane and clicks its module type search, which
  // opens the list of module types under it.
  void focus_module_search() {
    f.send(M{M::Configure{text_pane}});
    h->rebuild();
    const auto field = first_of(h->tree(), "search_input");
    ASSERT_TRUE(field);
    h->click(field->center());
  }
  // Starts naming a new board: the name field takes the focus.
  void focus_board_name() {
    f.send(M{M::Board{BoardMessage{BoardMessage::New{}}}});
    h->rebuild();
  }
  // Presses and releases a key; what the view and the window's binding made of it.
  std::vector<M> key(KeyCode key, Modifiers modifiers) {
    const std::vector<ui::Event> batch = {
        ui::keyboard::Event{ui::keyboard::KeyPressed{key, modifiers}},
        ui::keyboard::Event{ui::keyboard::KeyReleased{key, modifiers}}};
    auto messages = h->send(batch);
    fx.publish(batch, h->last_routed());
    for (auto& m : fx.take()) messages.push_back(std::move(m));
    return messages;
  }
  void apply(std::vector<M> messages) {
    for (auto& m : messages) f.send(std::move(m));
    h->rebuild();
  }

  static std::optional<ui::Rectangle> first_of(const ui::Description& tree, std::string_view kind) {
    if (tree.kind == kind) return tree.bounds;
    for (const auto& child : tree.children)
      if (auto found = first_of(child, kind)) return found;
    return std::nullopt;
  }

  ui::typeset::Engine engine;
  visualization::ThemeHandle theme{
      std::make_shared<const Palette>(Palette::from_theme(Theme::defaults())), Theme::defaults()};
  testing::Fixture f;
  ui::pane_grid::Pane text_pane;
  std::optional<ui::test::Harness<M>> h;
  ui::test::Effects<M> fx;
};

// Every pane shortcut, focus move and scale key acts while no field has the focus, and none
// while the user types into the board's name or the configuration panel.
TEST(KeysOnScreen, ShortcutsActUnlessATextInputHasTheFocus) {
  const KeyRow shortcuts[] = {
      {"Ctrl+C", KeyCode::C, kCtrl, kind_of<M::Copy>()},
      {"Ctrl+D", KeyCode::D, kCtrl, kind_of<M::Close>()},
      {"Ctrl+E", KeyCode::E, kCtrl, kind_of<M::Configure>()},
      {"Ctrl+H", KeyCode::H, kCtrl, kind_of<M::Split>()},
      {"Ctrl+J", KeyCode::J, kCtrl, kind_of<M::Split>()},
      {"Ctrl+U", KeyCode::U, kCtrl, kind_of<M::ResetLayout>()},
      {"Ctrl+V", KeyCode::V, kCtrl, kind_of<M::Paste>()},
      {"Ctrl+Alt+V", KeyCode::V, kCtrlAlt, kind_of<M::PasteSettings>()},
      {"Ctrl+Shift+V", KeyCode::V, kCtrlShift, kind_of<M::PasteMarkets>()},
      {"Up", KeyCode::Up, kNone, kind_of<M::FocusAdjacent>()},
      {"Down", KeyCode::Down, kNone, kind_of<M::FocusAdjacent>()},
      {"Left", KeyCode::Left, kNone, kind_of<M::FocusAdjacent>()},
      {"Right", KeyCode::Right, kNone, kind_of<M::FocusAdjacent>()},
      {"Ctrl+0", KeyCode::Key0, kCtrl, kind_of<M::ResetScale>()},
      {"Ctrl+=", KeyCode::Equals, kCtrl, kind_of<M::ScaleUp>()},
      {"Ctrl+-", KeyCode::Minus, kCtrl, kind_of<M::ScaleDown>()},
      {"Escape", KeyCode::Escape, kNone, kind_of<M::CloseOverlay>()},
  };
  enum class Field { None, BoardName, Content };
  for (const Field field : {Field::None, Field::BoardName, Field::Content}) {
    for (const KeyRow& shortcut : shortcuts) {
      SCOPED_TRACE(std::string(shortcut.name) + " with field " +
                   std::to_string(static_cast<int>(field)));
      KeysOnScreen s;
      if (field == Field::BoardName) s.focus_board_name();
      if (field == Field::Content) s.focus_content_field();
      std::vector<int> kinds;
      for (const M& m : s.key(shortcut.key, shortcut.modifiers)) kinds.push_back(kind(m));
      const bool acted = std::ranges::find(kinds, shortcut.expected) != kinds.end();
      EXPECT_EQ(acted, field == Field::None);
      // Nothing but the field's own edits, when a field has the keys.
      if (field != Field::None) {
        for (const int k : kinds)
          EXPECT_TRUE(k == kind_of<M::Board>() || k == kind_of<M::Configuration>()) << k;
      }
    }
  }
}

// Escape in a field lets it go (the module type list closes with it) and does nothing else; the
// next Escape reaches the window's binding, which closes the panel, or ends the naming of a board
// as "Cancel" does.
TEST(KeysOnScreen, EscapeLeavesTheFieldThenReachesTheWindow) {
  enum class Field { ModuleSearch, Content, BoardName };
  struct Row {
    const char* name;
    Field field;
  };
  const Row rows[] = {{"module type search", Field::ModuleSearch},
                      {"text pane's content", Field::Content},
                      {"board name", Field::BoardName}};
  const int close = kind_of<M::CloseOverlay>();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KeysOnScreen s;
    if (row.field == Field::ModuleSearch) s.focus_module_search();
    if (row.field == Field::Content) s.focus_content_field();
    if (row.field == Field::BoardName) s.focus_board_name();
    const bool list = row.field == Field::ModuleSearch;
    EXPECT_EQ(!ui::test::texts(s.h->display_list(), ui::Layer::Overlay).empty(), list);

    std::vector<int> kinds;
    for (const M& m : s.key(KeyCode::Escape, kNone)) kinds.push_back(kind(m));
    EXPECT_EQ(std::ranges::count(kinds, close), 0);
    for (const ui::Routed& r : s.h->last_routed()) EXPECT_TRUE(r.text_input_focused);
    s.apply({});
    EXPECT_TRUE(ui::test::texts(s.h->display_list(), ui::Layer::Overlay).empty());
    EXPECT_EQ(s.f.screen.loaded->mode.is<ScreenMode::Configure>(), row.field != Field::BoardName);

    kinds.clear();
    const auto second = s.key(KeyCode::Escape, kNone);
    for (const M& m : second) kinds.push_back(kind(m));
    EXPECT_EQ(std::ranges::count(kinds, close), 1);
    for (const ui::Routed& r : s.h->last_routed()) EXPECT_FALSE(r.text_input_focused);
    s.apply(second);
    EXPECT_TRUE(s.f.screen.loaded->mode.is<ScreenMode::Normal>());
    EXPECT_TRUE(std::holds_alternative<BoardEditor::Idle>(s.f.screen.loaded->board_editor.state));
    EXPECT_FALSE(s.h->find_text("Cancel"));
  }
}

// Ctrl+V in a text pane's "Content" field pastes the clipboard's text there; the copied chart
// does not replace the pane.
TEST(KeysOnScreen, CtrlVInTheContentFieldPastesText) {
  KeysOnScreen s;
  s.f.send(M{M::Copy{s.f.panes().at(1)}});
  s.focus_content_field();
  s.h->clipboard.content = "pasted";
  s.apply(s.key(KeyCode::V, kCtrl));
  const auto modules = s.f.modules();
  ASSERT_EQ(modules.size(), 2U);
  const auto* text = std::get_if<Text>(&modules[0].value);
  ASSERT_TRUE(text) << "the text pane was replaced";
  EXPECT_EQ(text->content, "pasted");
}

// Ctrl+D while naming a board closes no pane, and the name keeps what was typed after it.
TEST(KeysOnScreen, CtrlDWhileNamingABoardClosesNoPane) {
  KeysOnScreen s;
  s.focus_board_name();
  s.apply(s.key(KeyCode::D, kCtrl));
  EXPECT_EQ(s.f.panes().size(), 2U);
  const auto* naming = std::get_if<BoardEditor::Naming>(&s.f.screen.loaded->board_editor.state);
  ASSERT_TRUE(naming);
  EXPECT_EQ(naming->name, "Main (2)");
}
}  // namespace
}  // namespace dashboard
