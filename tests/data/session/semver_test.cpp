/*
 * Checks parsing, matching and ordering of versions and version requirements. Tables of texts
 * drive the loops, and two helpers turn text into values and record a failure when it does not
 * parse. A wrong row therefore shows up as a failure of its own, not as a quiet false.
 */
#include "data/session/semver.hpp"

#include <gtest/gtest.h>

#include <string_view>

using session::semver::Version;
using session::semver::VersionReq;

namespace {

// After a failed parse the default Version lets the test run on instead of reading an empty
// result.
Version v(std::string_view text) {
  auto parsed = Version::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed.value_or(Version{});
}

// A requirement that does not parse gives false but also records a failure, so rows that expect
// false still tell "refused to match" from "refused to parse".
bool admits(std::string_view req, std::string_view version) {
  auto parsed = VersionReq::parse(req);
  EXPECT_TRUE(parsed.has_value()) << req << ": " << (parsed ? "" : parsed.error());
  return parsed && parsed->matches(v(version));
}

struct MatchCase {
  std::string_view req;
  std::string_view version;
  bool admitted;
};

// A part left out covers its whole range: ">1.2" does not admit 1.2.99, because all of 1.2 counts
// as equal, and begins at 1.3.0, while "<=1.2" does admit 1.2.99. For the caret, "^1.2.3" runs up
// to 2.0.0, "^0.2.3" up to 0.3.0, and "^0.0.3" admits 0.0.3 but not 0.0.4. "<1.2.3" refuses
// 1.2.3-rc.1 although that version sorts lower, since the comparator names no pre-release.
constexpr MatchCase kMatches[] = {
    // The running version against the forms the server uses.
    {"^0.2", "0.2.2", true},
    {"^0.3", "0.2.2", false},
    {">=0.2.0", "0.2.2", true},
    {">0.2.2", "0.2.2", false},
    {"0.2", "0.2.2", true},
    // Exact: the given parts must be equal.
    {"=0.2", "0.2.9", true},
    {"=0.2", "0.3.0", false},
    {"=0.2.2", "0.2.2", true},
    {"=0.2.2", "0.2.3", false},
    {"=1.2.3-rc.1", "1.2.3-rc.1", true},
    {"=1.2.3-rc.1", "1.2.3-rc.2", false},
    // Order with parts left out.
    {">1.2", "1.2.99", false},
    {">1.2", "1.3.0", true},
    {"<1.2", "1.1.99", true},
    {"<1.2", "1.2.0", false},
    {">=1.2", "1.2.0", true},
    {">=1.2", "1.1.9", false},
    {"<=1.2", "1.2.99", true},
    {"<=1.2", "1.3.0", false},
    {">=1", "1.0.0", true},
    {"<2", "1.99.99", true},
    {"<2", "2.0.0", false},
    // Tilde.
    {"~1.2.3", "1.2.3", true},
    {"~1.2.3", "1.2.9", true},
    {"~1.2.3", "1.3.0", false},
    {"~1.2.3", "1.2.2", false},
    {"~0.2", "0.2.7", true},
    {"~0.2", "0.3.0", false},
    {"~1", "1.9.9", true},
    {"~1", "2.0.0", false},
    // Caret: the leftmost non-zero part may not change.
    {"^1.2.3", "1.9.0", true},
    {"^1.2.3", "2.0.0", false},
    {"^1.2.3", "1.2.2", false},
    {"^0.2.3", "0.2.9", true},
    {"^0.2.3", "0.3.0", false},
    {"^0.0.3", "0.0.3", true},
    {"^0.0.3", "0.0.4", false},
    {"^1", "1.99.0", true},
    {"^1", "2.0.0", false},
    {"^0", "0.99.1", true},
    {"^0", "1.0.0", false},
    {"^0.2", "0.2.0", true},
    {"^0.2", "0.3.0", false},
    {"^1.2", "1.9.0", true},
    {"^1.2", "1.1.0", false},
    // Wildcards.
    {"*", "0.2.2", true},
    {"1.*", "1.4.2", true},
    {"1.*", "2.0.0", false},
    {"1.2.*", "1.2.7", true},
    {"1.2.*", "1.3.0", false},
    {"1.x", "1.0.1", true},
    // Comma means and.
    {">=0.2.0, <0.3", "0.2.2", true},
    {">=0.2.0, <0.2.2", "0.2.2", false},
    {">= 0.1 , < 1", "0.2.2", true},
    // A pre-release is admitted only by a comparator that names its major.minor.patch with a
    // pre-release part.
    {">=1.2.3-alpha", "1.2.3-beta", true},
    {">=1.2.3-alpha", "1.2.4-beta", false},
    {">=1.0.0", "1.2.3-beta", false},
    {"*", "1.2.3-beta", false},
    {"^1.2.3-alpha.1", "1.2.3-alpha.2", true},
    {"^1.2.3-alpha.1", "1.2.3", true},
    {"<1.2.3", "1.2.3-rc.1", false},
};

TEST(VersionReq, AdmitsByTheComparatorRules) {
  for (const auto& c : kMatches) {
    SCOPED_TRACE(std::string(c.req) + " with " + std::string(c.version));
    EXPECT_EQ(admits(c.req, c.version), c.admitted) << c.req << " vs " << c.version;
  }
}

TEST(VersionReq, RefusesMalformedRequirements) {
  // Several rows differ from a valid text by one detail: a leading zero, also in a numeric
  // pre-release part, a comma without a comparator on one side, two comparators without a comma, a
  // number after a wildcard, or a pre-release without a patch number. 99999999999999999999 is
  // larger than 64 bits can hold.
  constexpr std::string_view kBad[] = {"",
                                       "   ",
                                       "abc",
                                       "^",
                                       ">=",
                                       "1.2.3.4",
                                       "01.2",
                                       "1.02",
                                       "1.2,",
                                       ",1.2",
                                       "1.2 1.3",
                                       "1.*.3",
                                       ">=*",
                                       "1.2-alpha",
                                       "1.2.3-",
                                       "1.2.3-01",
                                       "~>1.2",
                                       "99999999999999999999",
                                       "1.2.3-alpha..1",
                                       "=<1.0"};
  for (auto text : kBad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(VersionReq::parse(text).has_value()) << '"' << text << '"';
  }
}

TEST(Version, ParsesAndOrders) {
  EXPECT_EQ(v("0.2.2"), (Version{0, 2, 2, {}}));
  // The build part after the plus sign does not count in equality.
  EXPECT_EQ(v("1.2.3+build.7"), v("1.2.3"));
  // The order of the usual example chain, lowest first.
  constexpr std::string_view kChain[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                         "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                                         "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                                         "1.1.0",       "2.0.0",         "10.0.0"};
  // Starting at 1 lets each entry be compared with the one before it. Numeric parts compare by
  // value, so beta.2 comes before beta.11 although the text order is the reverse, and a
  // pre-release comes before its release.
  for (std::size_t i = 1; i < std::size(kChain); ++i)
    EXPECT_LT(v(kChain[i - 1]), v(kChain[i])) << kChain[i - 1] << " < " << kChain[i];
  // A Version needs all three numbers and nothing around them. "1.2" is refused here although the
  // same text works inside a requirement, and so is a trailing space.
  for (auto bad : {"1.2", "1.2.3.", "v1.2.3", "1.2.3 ", "-1.2.3", "1.2.3-"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Version::parse(bad).has_value()) << bad;
  }
}

}  // namespace
