// Long repetitive reply bodies, plain or gzip-encoded, for the fault switches that try how far a
// client lets a reply grow.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sim {

// `unit` repeated to `total` bytes (the last copy cut short).
std::string repeated(std::string_view unit, std::size_t total);

// The same text gzip-encoded. The text itself is never held whole, so a body that unpacks to
// gigabytes costs the service only its encoded size.
std::string gzip_repeated(std::string_view unit, std::size_t total);

}  // namespace sim
