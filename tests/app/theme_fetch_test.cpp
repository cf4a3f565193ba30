/*
 * Checks how a theme is read from the service's reply. The tests follow the data upwards: a
 * comma-separated text is split into colours, the first seven colours make a theme, and a JSON
 * reply holds that text. Bad pieces of the text are skipped and too few colours give the default
 * theme, whereas a badly formed reply is an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/theme/fetch.hpp"

namespace {

using ui::Color;

// Drains the parser, which gives one colour per call and an empty value at the end. A bad piece
// does not end it.
std::vector<Color> all_colors(std::string_view text) {
  std::vector<Color> out;
  auto pieces = theme::parse_colors(text);
  while (auto c = pieces.next()) out.push_back(*c);
  return out;
}

TEST(ParseColorsTest, PiecesTable) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<Color> colors;
  };
  const Color yellow = Color::rgb8(255, 213, 6);
  // After any leading hashes, six bytes are read as three pairs and the rest is ignored. A pair
  // may carry a plus sign, so +f reads as 15, but not a minus or a space. The text with the
  // two-byte character is split into two literals because the digits after it would otherwise be
  // taken into the hex escape.
  const Row rows[] = {
      {"two hashes", "##FFD506", {yellow}},
      {"no hash", "ffd506", {yellow}},
      {"bytes after six ignored", "#ffd50680", {yellow}},
      {"plus form", "#+f+f+f", {Color::rgb8(15, 15, 15)}},
      {"too short", "#fff", {}},
      {"not hex", "#ffd5g6", {}},
      {"leading space", " #ffd506", {}},
      {"space inside", "#ff d506", {}},
      {"empty text", "", {}},
      {"empty pieces", ",,", {}},
      {"minus sign", "#-f0000", {}},
      {"multi-byte at a pair boundary",
       "#ff\xc3\xa9"
       "0000",
       {}},
      {"multi-byte after the sixth byte", "#ffd506\xc3\xa9", {yellow}},
      {"invalid between valid", "#000000,#zz0000,#ffffff", {Color::BLACK, Color::WHITE}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(all_colors(row.text), row.colors);
  }
}

TEST(ThemeFromColorsTest, SevenColoursOrTheDefaults) {
  const std::string example = "#000000,#b2b2b2,#363d52,#ffd506,#596a83,#00b909,#c60606";
  EXPECT_EQ(theme::theme_from_colors(example), Theme::defaults());
  EXPECT_EQ(theme::theme_from_colors(example + ","), Theme::defaults());

  // The bad piece x takes no slot, so the colours after it move up and #070707 becomes the
  // seventh.
  Theme seven = theme::theme_from_colors(
      "#010101,x,#020202,#030303,#040404,#050505,#060606,"
      "#070707,#080808");
  EXPECT_EQ(seven.colors[0], Color::rgb8(1, 1, 1));
  EXPECT_EQ(seven.colors[6], Color::rgb8(7, 7, 7));  // the eighth and ninth are never reached

  // Six colours are not topped up from the defaults; the whole theme falls back.
  EXPECT_EQ(theme::theme_from_colors("#010101,#020202,#030303,#040404,#050505,#060606"),
            Theme::defaults());
}

TEST(ThemeReplyTest, RepliesTable) {
  struct Row {
    const char* name;
    std::string body;
    bool ok;
  };
  // A missing or null currentTheme is fine, but one that is present must have colors. Arrays stand
  // for objects by position, so the nested form is currentTheme holding colors. Repeated keys fail
  // whatever their values, and so do 200 nested arrays.
  const Row rows[] = {
      {"no currentTheme", R"({"other":1})", true},
      {"null currentTheme", R"({"currentTheme":null})", true},
      {"empty array", "[]", true},
      {"array form", R"([["#ffffff,#ffffff,#ffffff,#ffffff,#ffffff,#ffffff,#ffffff"]])", true},
      {"colors missing", R"({"currentTheme":{}})", false},
      {"colors twice", R"({"currentTheme":{"colors":"","colors":""}})", false},
      {"currentTheme twice", R"({"currentTheme":null,"currentTheme":null})", false},
      {"not JSON", "<html>", false},
      {"deep nesting", std::string(200, '[') + std::string(200, ']'), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto theme = theme::read_theme_reply(row.body);
    EXPECT_EQ(theme.has_value(), row.ok);
    if (!row.ok) {
      EXPECT_TRUE(theme.error().is<data::RequestError::DecodingFailed>());
    }
  }
  // Index 3 is the array form, so a row added above it would move this check to another body.
  auto white = theme::read_theme_reply(rows[3].body);
  ASSERT_TRUE(white);
  EXPECT_EQ(white->colors[0], Color::WHITE);
}

}  // namespace
