/*
 * Keeps a queue and its running byte total in step while old entries make room for new ones.
 */
#include "sim/records.hpp"

namespace sim {

void Records::push(nlohmann::json entry, std::size_t bytes) {
  // Checked first, or the loop would empty the queue in vain.
  if (bytes > max_bytes_) return;
  while (!entries_.empty() && (entries_.size() >= max_entries_ || bytes_ + bytes > max_bytes_)) {
    bytes_ -= entries_.front().second;
    entries_.pop_front();
  }
  entries_.emplace_back(std::move(entry), bytes);
  bytes_ += bytes;
}

void Records::clear() {
  entries_.clear();
  bytes_ = 0;
}

}  // namespace sim
