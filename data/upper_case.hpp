#pragma once
// Unicode upper-casing of labels and symbols (full mapping: "ß" becomes "SS").
#include <string>
#include <string_view>

namespace data {

// Upper-cases UTF-8 text; invalid bytes pass through unchanged.
std::string to_upper(std::string_view text);

}  // namespace data
