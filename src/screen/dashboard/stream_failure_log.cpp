/*
 * Counts failures per error kind and closes a run of ended connections once one has stayed
 * accepted for kLasting, noticed either at the next loss or by polling run_ended.
 */
#include "src/screen/dashboard/stream_failure_log.hpp"

namespace dashboard {

void StreamFailureLog::failed(const stream::StreamError& error, Instant at,
                              const std::source_location& where) {
  using E = stream::StreamError;
  const bool ends_connection = std::holds_alternative<E::Disconnected>(error.value) ||
                               std::holds_alternative<E::ConnectionFailed>(error.value);
  if (ends_connection) {
    // Comes before the report below: after 31 s accepted, this loss counts as a first failure
    // again.
    if (accepted_at_ && at - *accepted_at_ >= kLasting) end_run();
    // Otherwise time spent disconnected would count as accepted.
    accepted_at_.reset();
    failing_ = true;
  }
  reports_[error.value.index()].report_text(where, "&error", error.pretty_debug());
}

bool StreamFailureLog::run_ended(Instant now) {
  if (!failing_ || !accepted_at_ || now - *accepted_at_ < kLasting) return false;
  end_run();
  return true;
}

void StreamFailureLog::end_run() {
  for (data::RepeatedReport& report : reports_) report.reset();
  failing_ = false;
}

}  // namespace dashboard
