/*
 * Checks that the style sheets turn palette entries into the right colours, borders and shapes for
 * each widget state. The fixture builds one palette from the default theme, and a test hands it to
 * a sheet, asks for the style of a state and compares that with entries picked by index. Both
 * sides read the same palette, so colours can be compared exactly, and a wrong entry shows up even
 * where a wrong palette would not. One text input sheet takes no palette and is checked against
 * literal colours. Names with the ui prefix are the styles that sheets return; the same names
 * without it are the sheets.
 */
#include <gtest/gtest.h>

#include <optional>

#include "src/style/button.hpp"
#include "src/style/checkbox.hpp"
#include "src/style/container.hpp"
#include "src/style/pick_list.hpp"
#include "src/style/scrollbar.hpp"
#include "src/style/slider.hpp"
#include "src/style/text_input.hpp"

namespace {

using ui::Color;

// GoogleTest builds a new fixture for each test, so a palette changed in one cannot reach another.
class StyleTest : public ::testing::Test {
 protected:
  Palette p = Palette::from_theme(Theme::defaults());
  // Gives an entry's colour with another alpha, which is how the sheets get their dimmed and
  // see-through variants.
  Color at(std::size_t entry, float alpha) const { return p[entry].with_alpha(alpha); }
};

// One state of one button sheet with the look expected of it. The fields are filled by position,
// so their order must match the rows below.
struct ButtonRow {
  const char* name;
  ui::ButtonStyle actual;
  // Empty means that no background is set at all, which does not compare equal to a transparent
  // colour.
  std::optional<Color> background;
  float border_width;
  Color border;
  Color text;
  // Defaulted because a single row, the hovered link, has a shadow.
  ui::Vector shadow{0, 0};
};

// The radius is not part of a row: every button here must have square corners.
void expect_rows(std::initializer_list<ButtonRow> rows) {
  for (const ButtonRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.actual.background, row.background);
    EXPECT_EQ(row.actual.border_width, row.border_width);
    EXPECT_EQ(row.actual.border_color, row.border);
    EXPECT_EQ(row.actual.text_color, row.text);
    EXPECT_EQ(row.actual.border_radius, 0.0f);
    EXPECT_EQ(row.actual.shadow_offset, row.shadow);
  }
}

TEST_F(StyleTest, ButtonsAnswerEveryState) {
  PrimaryButtonStyle primary{p};
  SecondaryButtonStyle secondary{p};
  DangerButtonStyle danger{p};
  LinkButtonStyle link{p};
  const auto none = std::nullopt;
  // Pressed looks the same as active in all four sheets, so only hovering and disabling change a
  // button. Disabled buttons keep the border width of their active state and lower the alpha, to
  // 0.2 for the bordered kinds and 0.5 for the link's text. The link has neither border nor
  // background and marks hovering by a shadow one unit down.
  expect_rows({
      {"primary active", primary.active(), at(12, 0.2f), 1, p[12], p[2]},
      {"primary pressed", primary.pressed(), at(12, 0.2f), 1, p[12], p[2]},
      {"primary hovered", primary.hovered(), at(12, 0.4f), 1, p[11], p[2]},
      {"primary disabled", primary.disabled(), none, 1, at(12, 0.2f), at(2, 0.2f)},
      {"secondary active", secondary.active(), none, 1, at(7, 0.8f), p[2]},
      {"secondary pressed", secondary.pressed(), none, 1, at(7, 0.8f), p[2]},
      {"secondary hovered", secondary.hovered(), at(9, 0.2f), 1, p[9], p[4]},
      {"secondary disabled", secondary.disabled(), none, 1, at(7, 0.2f), at(2, 0.2f)},
      {"danger active", danger.active(), none, 1, p[15], p[14]},
      {"danger pressed", danger.pressed(), none, 1, p[15], p[14]},
      {"danger hovered", danger.hovered(), at(14, 0.2f), 1, p[14], p[14]},
      {"danger disabled", danger.disabled(), none, 1, at(15, 0.2f), at(14, 0.2f)},
      {"link active", link.active(), none, 0, Color::TRANSPARENT, p[2]},
      {"link pressed", link.pressed(), none, 0, Color::TRANSPARENT, p[2]},
      {"link hovered", link.hovered(), none, 0, Color::TRANSPARENT, p[2], {0, 1}},
      {"link disabled", link.disabled(), none, 0, Color::TRANSPARENT, at(2, 0.5f)},
  });
}

// Ties the sheet to absolute colours, which the table above cannot do because it reads both sides
// from the palette. The background is green 185 mixed half with black, hence 135.1, at alpha 0.2,
// while the border has the same colour at full alpha. Hovering brings back the unmixed green.
TEST_F(StyleTest, PrimaryButtonOfTheDefaultThemeInNumbers) {
  auto active = PrimaryButtonStyle{p}.active();
  ASSERT_TRUE(active.background);
  EXPECT_NEAR(active.background->g * 255, 135.1, 0.06);
  EXPECT_NEAR(active.background->b * 255, 4.5, 0.06);
  EXPECT_FLOAT_EQ(active.background->a, 0.2f);
  EXPECT_FLOAT_EQ(active.border_color.a, 1.0f);
  EXPECT_EQ(PrimaryButtonStyle{p}.hovered().border_color, Color::rgb8(0, 185, 9));
}

// The sheet takes the checked flag but must not let it change anything; the mark's colour is given
// even for an empty box.
TEST_F(StyleTest, CheckboxLooksTheSameCheckedOrNot) {
  CheckboxStyle sheet{p};
  for (bool checked : {false, true}) {
    SCOPED_TRACE(checked);
    auto active = sheet.active(checked), hovered = sheet.hovered(checked);
    EXPECT_EQ(active.background, Color::TRANSPARENT);
    EXPECT_EQ(active.checkmark_color, p[11]);
    EXPECT_EQ(active.border_color, p[7]);
    EXPECT_EQ(hovered.background, at(7, 0.3f));
    EXPECT_EQ(hovered.checkmark_color, p[11]);
    EXPECT_EQ(hovered.border_color, p[9]);
    for (const auto& s : {active, hovered}) {
      EXPECT_EQ(s.border_radius, 0.0f);
      EXPECT_EQ(s.border_width, 1.0f);
    }
  }
}

// The closed list uses the same entries as the secondary button, both at rest and hovered. In the
// open menu the selected row repeats the hovered text and background, and the menu's own
// background is opaque so that what lies beneath does not show through.
TEST_F(StyleTest, PickListAndItsMenu) {
  PickListStyle sheet{p};
  auto active = sheet.active(), hovered = sheet.hovered();
  auto menu = sheet.menu();
  EXPECT_EQ(active.text_color, p[2]);
  EXPECT_EQ(active.background, Color::TRANSPARENT);
  EXPECT_EQ(active.border_color, at(7, 0.8f));
  EXPECT_EQ(hovered.text_color, p[4]);
  EXPECT_EQ(hovered.background, at(9, 0.2f));
  EXPECT_EQ(hovered.border_color, p[9]);
  // The part that hovering must not alter.
  for (const auto& s : {active, hovered}) {
    EXPECT_EQ(s.border_radius, 0.0f);
    EXPECT_EQ(s.border_width, 1.0f);
    EXPECT_EQ(s.icon_size, 0.5f);
  }
  EXPECT_EQ(menu.text_color, p[2]);
  EXPECT_EQ(menu.background, p[0]);
  EXPECT_EQ(menu.border_width, 1.0f);
  EXPECT_EQ(menu.border_color, at(7, 0.8f));
  EXPECT_EQ(menu.selected_text_color, p[4]);
  EXPECT_EQ(menu.selected_background, at(9, 0.2f));
}

// The sheet is built without a palette. Its value colour equals the default theme's text grey,
// 178, but it is a constant and would stay so under another theme.
TEST_F(StyleTest, FixedTextInputIgnoresTheTheme) {
  TextInputStyle sheet;
  EXPECT_EQ(sheet.active().background, Color::rgb8(32, 37, 49));
  EXPECT_EQ(sheet.active().border_width, 0.0f);
  EXPECT_EQ(sheet.hovered().background, Color::rgb8(32, 37, 49));
  EXPECT_EQ(sheet.focused().background, Color::rgb8(49, 54, 68));
  EXPECT_EQ(sheet.focused().border_width, 1.0f);
  EXPECT_EQ(sheet.focused().border_color, Color::rgb8(59, 153, 252));
  EXPECT_EQ(sheet.placeholder_color(), Color::rgb8(178, 178, 178, 0.4f));
  EXPECT_EQ(sheet.value_color(), Color::rgb8(178, 178, 178));
  EXPECT_EQ(sheet.selection_color(), Color::rgb8(52, 131, 227, 0.5f));
  for (const auto& s : {sheet.active(), sheet.focused(), sheet.hovered()})
    EXPECT_EQ(s.border_radius, 0.0f);
}

// The border goes from width 0 to 1 on focus alone; hovering looks like the resting state.
TEST_F(StyleTest, ThemedTextInputShowsABorderOnlyWhenFocused) {
  ThemedTextInputStyle sheet{p};
  EXPECT_EQ(sheet.active().background, p[8]);
  EXPECT_EQ(sheet.active().border_width, 0.0f);
  EXPECT_EQ(sheet.hovered().background, p[8]);
  EXPECT_EQ(sheet.hovered().border_width, 0.0f);
  EXPECT_EQ(sheet.focused().border_width, 1.0f);
  EXPECT_EQ(sheet.focused().border_color, p[9]);
  EXPECT_EQ(sheet.placeholder_color(), p[3]);
  EXPECT_EQ(sheet.value_color(), p[2]);
  EXPECT_EQ(sheet.selection_color(), p[7]);
}

TEST_F(StyleTest, Containers) {
  struct Row {
    const char* name;
    ui::ContainerStyle actual;
    std::optional<Color> text, background;
  };
  // Text and background are optional and each container sets at most one of them. The highlight
  // has three cases: no flag gives a transparent colour, which is still a set background, false
  // gives entry 8 at alpha 0.4, and true gives it in full.
  const Row rows[] = {
      {"text", TextContainerStyle{p}.style(), p[2], std::nullopt},
      {"pane", PaneContainerStyle{p}.style(), std::nullopt, p[1]},
      {"highlight absent", PaneHighlightStyle{p, std::nullopt}.style(), std::nullopt,
       Color::TRANSPARENT},
      {"highlight false", PaneHighlightStyle{p, false}.style(), std::nullopt, at(8, 0.4f)},
      {"highlight true", PaneHighlightStyle{p, true}.style(), std::nullopt, p[8]},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.actual.text_color, row.text);
    EXPECT_EQ(row.actual.background, row.background);
    EXPECT_EQ(row.actual.border_width, 0.0f);
    EXPECT_EQ(row.actual.border_radius, 0.0f);
  }
}

TEST_F(StyleTest, Scrollbar) {
  ScrollbarStyle sheet{p};
  struct Row {
    const char* name;
    ui::ScrollbarStyle actual;
    std::optional<Color> bar;
    Color scroller;
  };
  // The bar behind the scroller appears only while hovered or dragged. The scroller itself moves
  // from entry 8 to entry 7, and dragging takes it from half to full alpha.
  const Row rows[] = {{"active", sheet.active(), std::nullopt, at(8, 0.7f)},
                      {"hovered", sheet.hovered(), at(8, 0.3f), at(7, 0.5f)},
                      {"dragging", sheet.dragging(), at(8, 0.3f), p[7]}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.actual.background, row.bar);
    EXPECT_EQ(row.actual.scroller.color, row.scroller);
    EXPECT_EQ(row.actual.border_radius, 5.0f);
    EXPECT_EQ(row.actual.scroller.border_radius, 5.0f);
    EXPECT_EQ(row.actual.border_width, 0.0f);
    EXPECT_EQ(row.actual.scroller.border_width, 0.0f);
  }
}

// Only the handle's colour follows the state, and hovering and dragging share one; the rail keeps
// its two colours throughout.
TEST_F(StyleTest, Slider) {
  SliderStyle sheet{p};
  struct Row {
    const char* name;
    ui::SliderStyle actual;
    Color handle;
  };
  const Row rows[] = {{"active", sheet.active(), p[2]},
                      {"hovered", sheet.hovered(), p[4]},
                      {"dragging", sheet.dragging(), p[4]}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.actual.rail_colors.first, p[3]);
    EXPECT_EQ(row.actual.rail_colors.second, p[0]);
    EXPECT_EQ(row.actual.handle.color, row.handle);
    EXPECT_EQ(row.actual.handle.border_width, 0.0f);
    // The shape is a variant, so the test must stop if it holds something other than a rectangle,
    // before the pointer is read.
    auto* shape = std::get_if<ui::HandleShape::Rectangle>(&row.actual.handle.shape.value);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->width, 4.0f);
    EXPECT_EQ(shape->border_radius, 0.0f);
  }
}

// A light theme restyles the palette-based sheets and leaves the fixed one alone.
TEST_F(StyleTest, LightThemeRestylesOnlyPaletteSheets) {
  Theme light = Theme::defaults();
  light.colors[0] = Color::WHITE;
  Palette q = Palette::from_theme(light);
  // With white as colour 0 the pane's entry 1 goes from about 12.8 to 242.2 per channel, and the
  // border's entry 9 becomes darker instead of lighter than its theme colour.
  EXPECT_NE(PaneContainerStyle{p}.style().background, PaneContainerStyle{q}.style().background);
  EXPECT_NE(SecondaryButtonStyle{p}.hovered().border_color,
            SecondaryButtonStyle{q}.hovered().border_color);
  EXPECT_EQ(TextInputStyle{}.focused().background, Color::rgb8(49, 54, 68));
}

}  // namespace
