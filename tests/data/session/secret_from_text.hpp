#pragma once
// Test credentials written as text.
#include <string_view>

#include "data/secret.hpp"

namespace test_support {

inline data::Secret secret(std::string_view text) { return data::Secret(text); }

}  // namespace test_support
