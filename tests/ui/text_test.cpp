#include "ui/widget/text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/fonts.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/container.hpp"

namespace ui {
namespace {

class ElideTest : public ::testing::Test {
 protected:
  std::unique_ptr<typeset::Engine> engine = test_fonts::make_engine();
  DisplayList list;
  Renderer renderer{*engine, list};
  // The default font is monospaced: every character takes one advance, the ellipsis two.
  float chars(float n) const {
    return n * renderer.measure("0", kSize, Font::DEFAULT, {kUnbounded, kUnbounded}, false).width;
  }
  static constexpr float kSize = 14;
};

TEST_F(ElideTest, CutsAtTheEndOrInTheMiddleWithAnEllipsis) {
  struct Row {
    std::string_view content;
    float room;  // in characters
    bool middle;
    std::string_view shown;
  };
  const Row rows[] = {
      {"QZORVUSD", 8, false, "QZORVUSD"},
      {"QZORVUSD", 7.9f, false, "QZORV\u2026"},
      {"QZORVUSD", 3, false, "Q\u2026"},
      {"QZORVUSD", 2, false, "\u2026"},
      {"QZORVUSD", 1.9f, false, ""},
      {"41,146.30", 8, false, "41,146\u2026"},
      {"0.00044769", 9, false, "0.00044\u2026"},
      {"01----02----03----04", 20, true, "01----02----03----04"},
      {"01----02----03----04", 12, true, "01---\u2026---04"},
      {"01----02----03----04 (2)", 12, true, "01---\u20264 (2)"},
      {"01----02----03----04 (2)", 3, true, "0\u2026"},
      {"01----02----03----04 (2)", 1.5f, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.content << " in " << row.room);
    const std::string shown = elide(renderer, row.content, kSize, Font::DEFAULT, chars(row.room),
                                    row.middle ? Cut::Middle : Cut::End);
    EXPECT_EQ(shown, row.shown);
  }
}

// However little room there is, a cut never parts a letter from its accent nor the two halves of
// a flag: the start and the end around the ellipsis are whole characters of the text.
TEST_F(ElideTest, CutsOnlyBetweenWholeCharacters) {
  const std::string content = "Re\u0301sume\u0301 \U0001F1EB\U0001F1F7 Cafe\u0301";
  // Where the characters end, in bytes.
  const std::vector<std::size_t> ends = {1, 4, 5, 6, 7, 10, 11, 19, 20, 21, 22, 23, 26};
  auto at_end = [&](std::size_t bytes) {
    return bytes == 0 || std::find(ends.begin(), ends.end(), bytes) != ends.end();
  };
  constexpr std::string_view kEllipsis = "\u2026";
  for (float room = 0; room <= 14; room += 0.5f) {
    SCOPED_TRACE(room);
    const std::string end = elide(renderer, content, kSize, Font::DEFAULT, chars(room));
    const std::string middle =
        elide(renderer, content, kSize, Font::DEFAULT, chars(room), Cut::Middle);
    for (const std::string& shown : {end, middle}) {
      if (shown.empty() || shown == content) continue;
      const std::size_t cut = shown.find(kEllipsis);
      ASSERT_NE(cut, std::string::npos) << shown;
      const std::size_t tail = shown.size() - cut - kEllipsis.size();
      EXPECT_EQ(shown.substr(0, cut), content.substr(0, cut));
      EXPECT_TRUE(at_end(cut)) << shown;
      EXPECT_EQ(shown.substr(cut + kEllipsis.size()), content.substr(content.size() - tail));
      EXPECT_TRUE(at_end(content.size() - tail)) << shown;
    }
  }
}

struct TextMsg {};

// A text with an ellipsis shows whole, cut with the ellipsis, or not at all in the bounds it is
// laid out in: one line in a narrow box, wrapped lines in a short one, nothing in one lower than
// a line.
TEST_F(ElideTest, ATextWithAnEllipsisStaysInsideItsBounds) {
  struct Row {
    const char* name;
    std::string content;
    bool wrap;
    Size box;  // in characters across, pixels down
    std::vector<std::string> shown;
  };
  const float line = renderer.measure("0", kSize, Font::DEFAULT, {kUnbounded, kUnbounded}).height;
  const Row rows[] = {
      {"fits", "41,146.30", false, {9, line}, {"41,146.30"}},
      {"narrow", "41,146.30", false, {8, line}, {"41,146\u2026"}},
      {"low", "41,146.30", false, {9, line - 1}, {}},
      {"two lines of three",
       "An unexpected error occurred...",
       true,
       {14, 2 * line},
       {"An unexpected error occurr\u2026"}},
      {"three lines",
       "An unexpected error occurred...",
       true,
       {14, 3 * line},
       {"An unexpected error occurred..."}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Size box{chars(row.box.width), row.box.height};
    test::Harness<TextMsg> h(*engine, {400, 400}, [&] {
      return Element<TextMsg>(container<TextMsg>(text(row.content)
                                                     .size(kSize)
                                                     .wrap(row.wrap)
                                                     .ellipsis()
                                                     .width(Length::Fill)
                                                     .height(Length::Fill))
                                  .width(box.width)
                                  .height(box.height));
    });
    std::vector<std::string> shown;
    for (const auto& t : test::texts(h.display_list())) shown.push_back(t.text);
    EXPECT_EQ(shown, row.shown);
  }
}

}  // namespace
}  // namespace ui
