#pragma once
// Reading a saved pane configuration from a parsed JSON element. Internal to the dashboard
// library: it exposes the JSON parser's element type.
#include <simdjson.h>

#include "data/dashboard/module.hpp"

namespace dashboard::detail {

// Arrays and objects nest at most this deep, counted from the outermost value.
inline constexpr std::size_t kMaxDepth = 127;

// Reads the module at `element`. A value that is not a module this version knows, or that breaks
// one of its key rules, becomes Module::Unknown holding the value as parsed; so this never fails.
Module read_module(simdjson::dom::element element);

// The element as a generic JSON value. Within an object a repeated key keeps its last value.
nlohmann::json to_generic(simdjson::dom::element element);

// A single-precision number nearest to `value`; beyond the single-precision range it is infinite.
float narrow_to_f32(double value);

}  // namespace dashboard::detail
