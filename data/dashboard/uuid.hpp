#pragma once
// Board identifiers.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dashboard {

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  // A random version-4 identifier.
  static Uuid new_v4();
  // Reads 32 hexadecimal digits, the 36-character hyphenated form, or that form after
  // "urn:uuid:"; digits of either case.
  static std::optional<Uuid> parse(std::string_view text);
  // The 36-character form with lower-case digits.
  std::string to_string() const;

  bool operator==(const Uuid&) const = default;
};

}  // namespace dashboard
