#pragma once
// The stream's failures on standard error. A service that ends every connection brings the same
// failures back with every attempt, so each kind is said only the 1st, 2nd, 4th, 8th ... time in a
// row. A connection the service keeps accepted for a while ends the run: the next failure is said
// again at once, and the screen learns that the run is over.
#include <array>
#include <chrono>
#include <optional>
#include <source_location>
#include <variant>

#include "data/debug.hpp"
#include "data/stream/event.hpp"

namespace dashboard {

class StreamFailureLog {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  // Accepted for this long, a connection ends a run of failures.
  static constexpr std::chrono::seconds kLasting{30};

  // The service accepted the stream's authentication.
  void accepted(Instant at) { accepted_at_ = at; }
  void failed(const stream::StreamError& error, Instant at,
              const std::source_location& where = std::source_location::current());
  // True once after failures that ended connections, as soon as a connection has stayed accepted
  // for kLasting since.
  bool run_ended(Instant now);

 private:
  void end_run();

  std::array<data::RepeatedReport, std::variant_size_v<decltype(stream::StreamError::value)>>
      reports_;
  std::optional<Instant> accepted_at_;
  bool failing_ = false;  // connections have ended since the last run was over
};

}  // namespace dashboard
