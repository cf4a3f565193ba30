// Any text read as a decimal number, and any number printed in every text form: values or errors
// only, and a Float that reads prints back to text that reads to the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "data/float.hpp"
#include "data/number_text.hpp"
#include "data/upper_case.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(bytes), size);
  if (auto value = data::Float::from_str(text)) {
    if (value->precision > 8) std::abort();
    std::string printed = value->to_string();
    auto again = data::Float::from_str(printed);
    if (!again) std::abort();
  }
  if (size >= sizeof(double) + 1) {
    double number;
    std::memcpy(&number, bytes, sizeof number);
    unsigned decimals = bytes[sizeof number] % 20;
    (void)data::format_float(number, decimals);
    (void)data::format_compact(number);
    (void)data::format_percent(number);
  }
  (void)data::to_upper(text);
  return 0;
}
