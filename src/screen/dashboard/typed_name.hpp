#pragma once
// Names and labels the user types (board names, watch-list labels) stop at kTypedNameLimit
// characters: one of any length would make every later save of the dashboard fail. A name read
// from a saved dashboard is kept as it is, and can still be shortened.
#include <cstddef>
#include <string>
#include <string_view>

namespace dashboard {

inline constexpr std::size_t kTypedNameLimit = 100;  // characters (code points)

// The characters of a UTF-8 text.
std::size_t characters(std::string_view text);

// What the field holds after an edit that turned `before` into `typed`: the edit as made while
// the text stays within the limit (or does not grow); otherwise the inserted characters only as
// far as they fit, the text around them untouched.
std::string bounded_edit(std::string_view before, std::string typed);

// `text` cut to at most `limit` characters.
std::string cut_to(std::string text, std::size_t limit);

}  // namespace dashboard
