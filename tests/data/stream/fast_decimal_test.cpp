/*
 * Compares fast_decimal, which reads common decimal texts and declines the rest, with
 * data::Float::from_str, the full reader. Fixed tables pin which texts are read and which are
 * left, and random texts check that both agree on whatever the fast one answers.
 */
#include "data/stream/fast_decimal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>

namespace stream {
namespace {

// Whatever the fast reader answers must be bit for bit what Float::from_str gives.
void expect_same(std::string_view text) {
  const auto fast = fast_decimal(text);
  // Declining is allowed here, so random texts alone would not show that the fast path is ever
  // taken; the table of common shapes does.
  if (!fast) return;
  const auto slow = data::Float::from_str(text);
  ASSERT_TRUE(slow.has_value()) << text;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(fast->value), std::bit_cast<std::uint64_t>(slow->value))
      << text;
  EXPECT_EQ(fast->precision, slow->precision) << text;
}

// Precision counts the decimals as written, trailing zeros included, so 000123.4500 has 4, but it
// stops at 8 for the nine decimals of 0.123456789.
TEST(FastDecimal, CommonShapesAreRead) {
  const std::pair<const char*, data::Float> cases[] = {
      {"27123.45", {27123.45, 2}},
      {"-0.0025", {-0.0025, 4}},
      {"0", {0, 0}},
      {"5.", {5, 0}},
      {".5", {0.5, 1}},
      {"+2.0", {2, 1}},
      {"0.123456789", {0.123456789, 8}},
      {"-0", {-0.0, 0}},
      {"000123.4500", {123.45, 4}},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    const auto fast = fast_decimal(text);
    ASSERT_TRUE(fast) << text;
    EXPECT_EQ(*fast, value) << text;
    expect_same(text);
  }
  // -0.0 == 0.0 holds for doubles, so the sign needs a check of its own.
  EXPECT_TRUE(std::signbit(fast_decimal("-0")->value));
}

// A plain number can be declined for its length too: 1234567890123456 has sixteen significant
// digits.
TEST(FastDecimal, OtherTextsAreLeftToTheFullReader) {
  for (const char* text : {"", "-", ".", "1e5", "inf", "NaN", "1.2.3", " 1", "1 ", "0x10", "--1",
                           "1234567890123456", "0.00000000000000000000001", "١"}) {
    EXPECT_FALSE(fast_decimal(text)) << text;
  }
  // Leading zeros do not count as significant digits.
  EXPECT_TRUE(fast_decimal("0000000000000000000001.5"));
}

TEST(FastDecimal, AgreesWithFromStrOnRandomTexts) {
  std::mt19937_64 random(12345);
  // Digits are repeated so that readable numbers come up often. sizeof counts the closing NUL,
  // hence the - 1 below.
  const char alphabet[] = "0123456789012345678900000.-+e";
  for (int i = 0; i < 200'000; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 24);
    for (int k = 0; k < length; ++k) text += alphabet[random() % (sizeof alphabet - 1)];
    expect_same(text);
  }
  for (int i = 0; i < 200'000; ++i) {
    // Prices and amounts as a service writes them.
    std::string text = std::to_string(random() % 1'000'000'000);
    if (random() % 2) text += "." + std::to_string(random() % 100'000'000);
    if (random() % 4 == 0) text = "-" + text;
    expect_same(text);
  }
}

}  // namespace
}  // namespace stream
