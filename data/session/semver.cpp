/*
 * Parses versions and version requirements with one small cursor, orders versions, and tests a
 * version against a requirement. Each reader consumes its part of the text and returns either a
 * value or a message, and the parse functions pass the first message up unchanged. A requirement
 * becomes a list of comparators, each matched by the function for its operator; the pre-release
 * rule is applied after all of them hold. Matching relies on what parsing guarantees, such as
 * numbers without leading zeros and no empty identifiers.
 */
#include "data/session/semver.hpp"

#include <algorithm>
#include <charconv>

namespace session::semver {
namespace {

using Failure = std::unexpected<std::string>;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
// True for an empty text as well; the parsed identifiers never are empty, because read_identifiers
// refuses them.
bool is_numeric(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }
bool is_wildcard(char c) { return c == '*' || c == 'x' || c == 'X'; }

// A cursor over one text; every reader advances it past what it consumed.
struct Cursor {
  std::string_view text;
  std::size_t at = 0;

  bool done() const { return at >= text.size(); }
  // The '\0' at the end lets callers compare without a bounds check; take still asks done(), so
  // that a '\0' is not matched past the end.
  char peek() const { return done() ? '\0' : text[at]; }
  bool take(char c) {
    if (peek() != c || done()) return false;
    ++at;
    return true;
  }
  void skip_spaces() {
    while (!done() && (text[at] == ' ' || text[at] == '\t')) ++at;
  }
};

// A decimal part without leading zeros that fits in 64 bits.
std::expected<std::uint64_t, std::string> read_number(Cursor& c, std::string_view what) {
  const std::size_t start = c.at;
  while (!c.done() && is_digit(c.peek())) ++c.at;
  const std::string_view digits = c.text.substr(start, c.at - start);
  if (digits.empty()) return Failure("expected the " + std::string(what) + " number");
  // A lone "0" passes, "01" does not.
  if (digits.size() > 1 && digits[0] == '0')
    return Failure("leading zero in the " + std::string(what) + " number");
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars reports a value above 18446744073709551615 as out of range instead of wrapping it.
  if (ec != std::errc{} || end != digits.data() + digits.size())
    return Failure(std::string(what) + " number too large");
  return value;
}

// Dot-separated identifiers after "-" (pre-release) or "+" (build metadata).
std::expected<std::vector<std::string>, std::string> read_identifiers(Cursor& c, bool numeric_rule,
                                                                      std::string_view what) {
  std::vector<std::string> out;
  // The body runs once more after each dot, so "alpha." fails on the empty identifier behind it.
  do {
    const std::size_t start = c.at;
    while (!c.done() && is_identifier_char(c.peek())) ++c.at;
    const std::string_view id = c.text.substr(start, c.at - start);
    if (id.empty()) return Failure("empty identifier in the " + std::string(what));
    // Applies to pre-releases only: "rc.01" is refused, "rc.01a" is alphanumeric and passes, and
    // "+01" is fine as build metadata.
    if (numeric_rule && id.size() > 1 && id[0] == '0' && is_numeric(id))
      return Failure("leading zero in a numeric " + std::string(what) + " identifier");
    out.emplace_back(id);
  } while (c.take('.'));
  return out;
}

struct PreAndBuild {
  Prerelease pre;
  std::vector<std::string> build;
};

// The order is fixed, pre-release before build metadata. "-rc.1+build.5" gives the identifiers rc,
// 1 and build, 5; in "+build-5" the hyphen is just part of the identifier.
std::expected<PreAndBuild, std::string> read_pre_and_build(Cursor& c) {
  PreAndBuild out;
  if (c.take('-')) {
    auto ids = read_identifiers(c, true, "pre-release");
    if (!ids) return Failure(ids.error());
    out.pre.identifiers = std::move(*ids);
  }
  if (c.take('+')) {
    auto ids = read_identifiers(c, false, "build metadata");
    if (!ids) return Failure(ids.error());
    out.build = std::move(*ids);
  }
  return out;
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  const bool a_num = is_numeric(a);
  const bool b_num = is_numeric(b);
  // Numeric identifiers order below alphanumeric ones, and among themselves by value; without
  // leading zeros, a longer digit string is the larger number.
  if (a_num && b_num) {
    // By length first, so "9" orders below "10", which a plain text comparison would reverse.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_num != b_num) return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

// The second take('=') must follow at once, so ">=" is one operator while "> =" leaves a stray '='
// that the number reader refuses.
std::expected<Op, std::string> read_op(Cursor& c) {
  if (c.take('=')) return Op::Exact;
  if (c.take('>')) return c.take('=') ? Op::GreaterEq : Op::Greater;
  if (c.take('<')) return c.take('=') ? Op::LessEq : Op::Less;
  if (c.take('~')) return Op::Tilde;
  if (c.take('^')) return Op::Caret;
  return Op::Caret;  // a bare version means caret
}

// One comparator. nullopt means a lone "*", which admits everything and adds nothing.
std::expected<std::optional<Comparator>, std::string> read_comparator(Cursor& c) {
  // Recorded before read_op consumes the character, because a bare version and an explicit '^'
  // both come back as Op::Caret and wildcards treat them differently.
  const bool has_op =
      !c.done() && std::string_view("=><~^").find(c.peek()) != std::string_view::npos;
  auto op = read_op(c);
  if (!op) return Failure(op.error());
  c.skip_spaces();

  if (is_wildcard(c.peek())) {
    if (has_op) return Failure("unexpected wildcard after an operator");
    ++c.at;
    // "*", "*.*", "*.*.*": everything.
    while (c.take('.')) {
      if (!is_wildcard(c.peek())) return Failure("a number after a wildcard");
      ++c.at;
    }
    return std::nullopt;
  }

  Comparator cmp;
  cmp.op = *op;
  auto major = read_number(c, "major");
  if (!major) return Failure(major.error());
  cmp.major = *major;

  bool wildcard = false;
  // Fills minor, then patch, and stops at the first missing dot: "1.2" sets minor to 2 and leaves
  // patch empty.
  for (std::optional<std::uint64_t>* part : {&cmp.minor, &cmp.patch}) {
    if (!c.take('.')) break;
    if (is_wildcard(c.peek())) {
      ++c.at;
      wildcard = true;
      // The loop goes on so that "1.*.*" is consumed whole, while "1.*.3" fails at the next part.
      continue;
    }
    if (wildcard) return Failure("a number after a wildcard");
    auto n = read_number(c, part == &cmp.minor ? "minor" : "patch");
    if (!n) return Failure(n.error());
    *part = *n;
  }
  if (wildcard) {
    // "1.*" and "=1.*" mean any 1.x.y; with another operator the wildcard just leaves parts out.
    if (cmp.op == Op::Exact || !has_op) cmp.op = Op::Wildcard;
    // With parts left out there is no single version a pre-release could belong to, so "1.*-rc" is
    // refused.
    if (c.peek() == '-' || c.peek() == '+') return Failure("a pre-release after a wildcard");
    return cmp;
  }
  if (c.peek() == '-' || c.peek() == '+') {
    if (!cmp.patch) return Failure("a pre-release needs major.minor.patch");
    // Build metadata is parsed, and so must be well formed, but only the pre-release is kept for
    // matching.
    auto pre = read_pre_and_build(c);
    if (!pre) return Failure(pre.error());
    cmp.pre = std::move(pre->pre);
  }
  return cmp;
}

// A part left out covers all its values, so nothing within that span counts as greater: ">1.2"
// rejects 1.2.9 and accepts 1.3.0.
bool matches_greater(const Comparator& cmp, const Version& v) {
  if (v.major != cmp.major) return v.major > cmp.major;
  if (!cmp.minor) return false;
  if (v.minor != *cmp.minor) return v.minor > *cmp.minor;
  if (!cmp.patch) return false;
  if (v.patch != *cmp.patch) return v.patch > *cmp.patch;
  return v.pre > cmp.pre;
}

// The mirror of matches_greater: "<1.2" accepts 1.1.9 and rejects 1.2.0.
bool matches_less(const Comparator& cmp, const Version& v) {
  if (v.major != cmp.major) return v.major < cmp.major;
  if (!cmp.minor) return false;
  if (v.minor != *cmp.minor) return v.minor < *cmp.minor;
  if (!cmp.patch) return false;
  if (v.patch != *cmp.patch) return v.patch < *cmp.patch;
  return v.pre < cmp.pre;
}

// Parts left out are not compared, so "=1.2" takes 1.2.7; with a patch given, the pre-release must
// be equal too.
bool matches_exact(const Comparator& cmp, const Version& v) {
  if (v.major != cmp.major) return false;
  if (cmp.minor && v.minor != *cmp.minor) return false;
  if (!cmp.patch) return true;
  return v.patch == *cmp.patch && v.pre == cmp.pre;
}

// Only the patch may grow once a minor is given: "~1.4.2" accepts 1.4.9 and rejects 1.5.0 and
// 1.4.1, while "~1" takes any 1.x.y.
bool matches_tilde(const Comparator& cmp, const Version& v) {
  if (v.major != cmp.major) return false;
  if (!cmp.minor) return true;
  if (v.minor != *cmp.minor) return false;
  if (!cmp.patch) return true;
  if (v.patch != *cmp.patch) return v.patch > *cmp.patch;
  return v.pre >= cmp.pre;
}

bool matches_caret(const Comparator& cmp, const Version& v) {
  if (v.major != cmp.major) return false;
  if (!cmp.minor) return true;
  const std::uint64_t minor = *cmp.minor;
  // Without a patch, "^1.2" accepts 1.5.0, but "^0.2" accepts only 0.2.x, as the minor is then the
  // part that may not change.
  if (!cmp.patch) return cmp.major > 0 ? v.minor >= minor : v.minor == minor;
  const std::uint64_t patch = *cmp.patch;
  // The leftmost non-zero part may not change.
  if (cmp.major > 0) {
    // "^1.2.3" accepts 1.3.0 and rejects 1.2.2. For "^0.2.3" the branch below accepts 0.2.9 and
    // rejects 0.3.0, and "^0.0.3" takes no other patch than 3.
    if (v.minor != minor) return v.minor > minor;
    if (v.patch != patch) return v.patch > patch;
  } else if (minor > 0) {
    if (v.minor != minor) return false;
    if (v.patch != patch) return v.patch > patch;
  } else if (v.minor != minor || v.patch != patch) {
    return false;
  }
  // Reached only when all three numbers are equal, so the pre-release decides.
  return v.pre >= cmp.pre;
}

// The patch is not compared because the parser never sets one together with Op::Wildcard: "1.2.*"
// stores major 1 and minor 2.
bool matches_wildcard(const Comparator& cmp, const Version& v) {
  return v.major == cmp.major && (!cmp.minor || v.minor == *cmp.minor);
}

}  // namespace

std::strong_ordering operator<=>(const Prerelease& a, const Prerelease& b) {
  // A release (no identifiers) is above every pre-release.
  if (a.empty() || b.empty()) return a.empty() <=> b.empty();
  const std::size_t n = std::min(a.identifiers.size(), b.identifiers.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto order = compare_identifier(a.identifiers[i], b.identifiers[i]);
    if (order != 0) return order;
  }
  // When the shared identifiers are equal, the longer list is higher: alpha orders below alpha.1.
  return a.identifiers.size() <=> b.identifiers.size();
}

std::strong_ordering operator<=>(const Version& a, const Version& b) {
  if (auto o = a.major <=> b.major; o != 0) return o;
  if (auto o = a.minor <=> b.minor; o != 0) return o;
  if (auto o = a.patch <=> b.patch; o != 0) return o;
  return a.pre <=> b.pre;
}

// All three numbers are mandatory and spaces are not skipped, so "1.2" and " 1.2.3" both fail.
// Anything left after the build metadata is an error as well.
std::expected<Version, std::string> Version::parse(std::string_view text) {
  Cursor c{text};
  Version v;
  auto major = read_number(c, "major");
  if (!major) return Failure(major.error());
  if (!c.take('.')) return Failure("expected '.' after the major number");
  auto minor = read_number(c, "minor");
  if (!minor) return Failure(minor.error());
  if (!c.take('.')) return Failure("expected '.' after the minor number");
  auto patch = read_number(c, "patch");
  if (!patch) return Failure(patch.error());
  auto pre = read_pre_and_build(c);
  if (!pre) return Failure(pre.error());
  if (!c.done()) return Failure("unexpected text after the version");
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  v.pre = std::move(pre->pre);
  v.build = std::move(pre->build);
  return v;
}

bool Comparator::matches(const Version& v) const {
  switch (op) {
    case Op::Exact:
      return matches_exact(*this, v);
    case Op::Greater:
      return matches_greater(*this, v);
    case Op::GreaterEq:
      // The negation gives parts left out the right span: ">=1.2" accepts 1.2.0 because it is not
      // less, and "<=1.2" accepts 1.2.9 because it is not greater.
      return !matches_less(*this, v);
    case Op::Less:
      return matches_less(*this, v);
    case Op::LessEq:
      return !matches_greater(*this, v);
    case Op::Tilde:
      return matches_tilde(*this, v);
    case Op::Caret:
      return matches_caret(*this, v);
    case Op::Wildcard:
      return matches_wildcard(*this, v);
  }
  return false;
}

std::expected<VersionReq, std::string> VersionReq::parse(std::string_view text) {
  Cursor c{text};
  VersionReq req;
  c.skip_spaces();
  if (c.done()) return Failure("empty version requirement");
  while (true) {
    auto cmp = read_comparator(c);
    if (!cmp) return Failure(cmp.error());
    // A lone "*" arrives as nullopt and adds nothing, so "*, <2" is the same as "<2".
    if (auto& comparator = *cmp) req.comparators.push_back(std::move(*comparator));
    c.skip_spaces();
    if (c.done()) break;
    if (!c.take(',')) return Failure("expected ',' between comparators");
    c.skip_spaces();
    // Without this check a trailing comma would be reported as a missing major number.
    if (c.done()) return Failure("a comparator must follow ','");
  }
  return req;
}

bool VersionReq::matches(const Version& v) const {
  for (const Comparator& cmp : comparators)
    if (!cmp.matches(v)) return false;
  if (v.pre.empty()) return true;
  // A pre-release is admitted only when the requirement names it explicitly.
  return std::any_of(comparators.begin(), comparators.end(), [&](const Comparator& cmp) {
    // ">=0.2.0-rc.1" admits 0.2.0-rc.2 but not 0.3.0-rc.1, although the range holds for both. A
    // minor or patch left out never equals a number, so such a comparator cannot name a
    // pre-release.
    return cmp.major == v.major && cmp.minor == v.minor && cmp.patch == v.patch && !cmp.pre.empty();
  });
}

}  // namespace session::semver
