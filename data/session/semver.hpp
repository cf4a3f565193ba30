#pragma once
// Semantic versions and version requirements, enough to decide whether the server still admits
// the running version: parse, order, and match "^0.2", ">=0.2.0, <0.3", "~1.4", "1.*" and the like.
#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace session::semver {

// The pre-release part ("alpha.1"): dot-separated identifiers. No identifiers means a release,
// which orders above every pre-release of the same major.minor.patch.
struct Prerelease {
  std::vector<std::string> identifiers;

  bool empty() const { return identifiers.empty(); }
  friend bool operator==(const Prerelease&, const Prerelease&) = default;
  friend std::strong_ordering operator<=>(const Prerelease& a, const Prerelease& b);
};

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  Prerelease pre;
  // The build metadata ("build.5"): kept for display, never compared.
  std::vector<std::string> build = {};

  // "1.2.3", "1.2.3-rc.1", "1.2.3+build.5".
  static std::expected<Version, std::string> parse(std::string_view text);

  // Equal when of the same precedence, whatever their build metadata.
  friend bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }
  friend std::strong_ordering operator<=>(const Version& a, const Version& b);
};

enum class Op { Exact, Greater, GreaterEq, Less, LessEq, Tilde, Caret, Wildcard };

// One comparator of a requirement. Parts left out (minor, patch) stand for all their values.
struct Comparator {
  Op op = Op::Caret;
  std::uint64_t major = 0;
  std::optional<std::uint64_t> minor;
  std::optional<std::uint64_t> patch;
  Prerelease pre;

  bool matches(const Version& version) const;
  friend bool operator==(const Comparator&, const Comparator&) = default;
};

// Comparators separated by commas, all of which must hold. No comparators ("*") admits every
// release. A pre-release version is admitted only when some comparator names the same
// major.minor.patch with a pre-release part of its own.
struct VersionReq {
  std::vector<Comparator> comparators;

  static std::expected<VersionReq, std::string> parse(std::string_view text);

  bool matches(const Version& version) const;
  friend bool operator==(const VersionReq&, const VersionReq&) = default;
};

}  // namespace session::semver
