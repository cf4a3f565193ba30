#pragma once
// A UTC date and time with nanoseconds; its signed 64-bit count spans 1677 to 2262.
#include <chrono>

namespace data {

using Timestamp = std::chrono::sys_time<std::chrono::nanoseconds>;

}  // namespace data
