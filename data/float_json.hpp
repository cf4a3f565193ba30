#pragma once
// Float to and from generic JSON values (the saved dashboard keeps Floats as JSON strings).
#include <expected>
#include <nlohmann/json_fwd.hpp>

#include "data/float.hpp"

namespace data {

// A JSON number becomes its shortest round-trip text in fixed notation, read by Float::from_str
// (so 0.1 keeps 1 decimal and 1e-9 keeps 8); a JSON string is read by Float::from_str; any other
// value is UnexpectedValue.
std::expected<Float, FloatError> float_from_json_value(const nlohmann::json& value);

// A JSON string holding the display text ("1.50").
nlohmann::json float_to_json(const Float& value);

}  // namespace data
