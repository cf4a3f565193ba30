#pragma once
// Test values written as decimal text: f("0.1") is the Float the service would send as "0.1".
#include <string_view>

#include "data/float.hpp"

namespace data {

inline Float f(std::string_view text) { return *Float::from_str(text); }

}  // namespace data
