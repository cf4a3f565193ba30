// Names and labels typed by the user stop at 100 characters; longer saved ones stay as they are.
#include "src/screen/dashboard/typed_name.hpp"

#include <gtest/gtest.h>

namespace dashboard {
namespace {

std::string times(std::size_t n, std::string_view piece) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(TypedName, AnEditStopsTakingCharactersAtTheLimit) {
  const std::string a95 = times(95, "A"), a97 = times(97, "A"), a99 = times(99, "A"),
                    a100 = times(100, "A"), a150 = times(150, "A");
  struct Row {
    const char* name;
    std::string before, typed, expected;
  };
  const Row rows[] = {
      {"within the limit", "abc", "abcd", "abcd"},
      {"a character typed at the limit", a100, a100 + "x", a100},
      {"a paste fills up to the limit", a95, a95 + "0123456789", a95 + "01234"},
      {"a paste in the middle keeps the text after it", "[" + a97 + "]", "[xyz" + a97 + "]",
       "[x" + a97 + "]"},
      {"a selection replaced at the limit", a100, a99 + "x", a99 + "x"},
      {"characters count, not bytes", times(99, "\u00e9"), times(101, "\u00e9"),
       times(100, "\u00e9")},
      {"a wide character is not split", a99, a99 + "\u20ac\u00fc", a99 + "\u20ac"},
      {"an insertion next to a similar character", a99 + "\u00e9", a99 + "\u00e8\u00e9",
       a99 + "\u00e9"},
      {"a saved name over the limit can be shortened", a150, times(149, "A"), times(149, "A")},
      {"a saved name over the limit takes no more", a150, a150 + "x", a150},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(bounded_edit(row.before, row.typed), row.expected);
  }
}

TEST(TypedName, CutCountsCharacters) {
  EXPECT_EQ(cut_to("h\u00e9llo", 2), "h\u00e9");
  EXPECT_EQ(cut_to("abc", 5), "abc");
  EXPECT_EQ(characters("h\u00e9\u20ac"), 3U);
}

}  // namespace
}  // namespace dashboard
