// What the service keeps of its traffic for tests to inspect: the latest entries, bounded by
// their count and by their bytes, so that no client can grow the service without end.
#pragma once

#include <cstddef>
#include <deque>
#include <nlohmann/json.hpp>
#include <utility>

namespace sim {

class Records {
 public:
  Records(std::size_t max_entries, std::size_t max_bytes)
      : max_entries_(max_entries), max_bytes_(max_bytes) {}

  // Keeps `entry`, counted as `bytes` (about what it holds); the oldest entries go until both
  // bounds hold. An entry larger than the byte bound on its own is not kept.
  void push(nlohmann::json entry, std::size_t bytes);
  void clear();

  const std::deque<std::pair<nlohmann::json, std::size_t>>& entries() const { return entries_; }
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t max_entries_;
  std::size_t max_bytes_;
  std::size_t bytes_ = 0;
  std::deque<std::pair<nlohmann::json, std::size_t>> entries_;
};

}  // namespace sim
