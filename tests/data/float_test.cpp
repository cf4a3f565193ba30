/*
 * Checks a number type that keeps a double together with the count of decimals to print, so that
 * "1.50" prints as "1.50" again. The first tests read text and look at value, precision and
 * printed form, including special words, malformed input and rounding. The last one covers the way
 * in from JSON, where a number and a string can give different precisions, and the way back out.
 */
#include "data/float.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace data {
namespace {

struct FromStrCase {
  std::string_view text;
  double value;
  // The count of characters after the point, at most 8, and 0 without a point. An exponent is
  // counted too: "1.5e-7" has the four characters 5e-7 there, so it prints as 0.0000 although its
  // value is kept.
  int precision;
  std::string_view printed;
};

// Exponents out of range are no errors: too large gives an infinity and too small gives zero.
const FromStrCase kFromStr[] = {
    {"1.50", 1.5, 2, "1.50"},
    {"100", 100, 0, "100"},
    {"0.123456789", 0.123456789, 8, "0.12345679"},
    {"1.5e-7", 1.5e-7, 4, "0.0000"},
    {"1e3", 1000, 0, "1000"},
    {".5", 0.5, 1, "0.5"},
    {"5.", 5, 0, "5"},
    {"+2.0", 2, 1, "2.0"},
    {"0.0731", 0.0731, 4, "0.0731"},
    {"0.07310", 0.0731, 5, "0.07310"},
    {"-12.5", -12.5, 1, "-12.5"},
    {"123456789012345678901234567890", 123456789012345678901234567890.0, 0,
     "123456789012345677877719597056"},
    {"1e400", std::numeric_limits<double>::infinity(), 0, "inf"},
    {"-1e400", -std::numeric_limits<double>::infinity(), 0, "-inf"},
    {"1e-400", 0, 0, "0"},
    {"0.1e-99999999999999999999", 0, 8, "0.00000000"},
};

TEST(Float, FromStrReadsValueAndPrecision) {
  for (const auto& c : kFromStr) {
    SCOPED_TRACE(c.text);
    auto f = Float::from_str(c.text);
    ASSERT_TRUE(f) << c.text;
    EXPECT_EQ(f->value, c.value) << c.text;
    EXPECT_EQ(f->precision, c.precision) << c.text;
    EXPECT_EQ(f->to_string(), c.printed) << c.text;
  }
}

TEST(Float, NegativeZeroPrintsWithoutSign) {
  auto f = Float::from_str("-0.00");
  ASSERT_TRUE(f);
  // The sign is kept in the value, and only the printed text drops it.
  EXPECT_TRUE(std::signbit(f->value));
  EXPECT_EQ(f->precision, 2);
  EXPECT_EQ(f->to_string(), "0.00");
}

TEST(Float, SpecialWords) {
  auto inf = Float::from_str("inf");
  ASSERT_TRUE(inf);
  EXPECT_TRUE(std::isinf(inf->value));
  EXPECT_EQ(inf->precision, 0);
  auto nan = Float::from_str("NaN");
  ASSERT_TRUE(nan);
  // NaN is unequal to itself, so it cannot be checked with an equality test.
  EXPECT_TRUE(std::isnan(nan->value));
  EXPECT_EQ(nan->to_string(), "NaN");
  EXPECT_EQ(Float::from_str("-inf")->to_string(), "-inf");
}

TEST(Float, RejectsMalformedText) {
  EXPECT_EQ(Float::from_str("").error(), ParseFloatError::Empty);
  // The special words are matched exactly, so "nan" and "Infinity" fail where "NaN" and "inf" are
  // read. Spaces around a number are refused as well.
  for (std::string_view bad : {" 1", "1 ", "1.2.3", "1,5", "Infinity", "infinity", "nan", "+", "-",
                               ".", "e5", "1e", "1e+", "0x10", "1_000", "--1", "+-1", "1e5.5"}) {
    SCOPED_TRACE(bad);
    auto f = Float::from_str(bad);
    ASSERT_FALSE(f) << bad;
    EXPECT_EQ(f.error(), ParseFloatError::Invalid) << bad;
  }
  EXPECT_EQ(message(ParseFloatError::Empty), "cannot parse float from empty string");
  EXPECT_EQ(message(ParseFloatError::Invalid), "invalid float literal");
}

// Up to 255 characters after the point the precision is capped at 8. One more and it becomes 0.
TEST(Float, LongFractionGetsPrecisionZero) {
  std::string text = "1." + std::string(255, '0');
  EXPECT_EQ(Float::from_str(text)->precision, 8);
  text += "0";
  EXPECT_EQ(Float::from_str(text)->precision, 0);
}

TEST(Float, PrintingRoundsExactlyWithTiesToEven) {
  // 0.125 and 2.5 are exact in binary and so are true ties, which go to the even digit: 0.12 and
  // 2.
  EXPECT_EQ((Float{0.125, 2}.to_string()), "0.12");
  EXPECT_EQ((Float{0.135, 2}.to_string()), "0.14");
  EXPECT_EQ((Float{2.5, 0}.to_string()), "2");
  // 1e300 has 301 digits before the point, and the point with eight decimals adds nine more.
  EXPECT_EQ((Float{1e300, 8}.to_string()).size(), 301u + 9u);
}

TEST(Float, FastPathAgreesWithFullConversion) {
  // Every text the fast path takes must give the same double as the general conversion.
  for (std::string_view text :
       {"0.1", "0.3", "123456.78901234", "999999999999999", "0.00000001", "43210.12345678",
        "1.7976931348623157", "0.000000000000000000001"}) {
    SCOPED_TRACE(text);
    // strtod needs a terminated string, which a string_view does not promise, hence the copy.
    double expected = std::strtod(std::string(text).c_str(), nullptr);
    EXPECT_EQ(Float::from_str(text)->value, expected) << text;
  }
}

}  // namespace
}  // namespace data

#include <nlohmann/json.hpp>

#include "data/float_json.hpp"

namespace data {
namespace {

TEST(FloatJson, NumbersStringsAndOtherValues) {
  using nlohmann::json;
  EXPECT_EQ(float_from_json_value(json(0.1)), (Float{0.1, 1}));
  // A JSON number does not take its precision from exponent text. 1.5e-7 gets 8 here, against 4
  // when it is read from a string.
  EXPECT_EQ(float_from_json_value(json(1e-9))->precision, 8);
  EXPECT_EQ(float_from_json_value(json(1e-9))->to_string(), "0.00000000");
  EXPECT_EQ(float_from_json_value(json(42)), (Float{42, 0}));
  EXPECT_EQ(float_from_json_value(json(1.5e-7)), (Float{1.5e-7, 8}));
  EXPECT_EQ(float_from_json_value(json("1.50")), (Float{1.5, 2}));
  // Values of another type are named in the message, while a string that is no number gives
  // "invalid string".
  EXPECT_EQ(float_from_json_value(json(nullptr)).error().display(), "unexpected value: null");
  EXPECT_EQ(float_from_json_value(json(true)).error().display(), "unexpected value: true");
  EXPECT_EQ(float_from_json_value(json("x")).error().display(), "invalid string");
  // Written as a string, because a JSON number would lose the trailing zero and with it the
  // precision.
  EXPECT_EQ(float_to_json(Float{1.5, 2}), json("1.50"));
}

}  // namespace
}  // namespace data
