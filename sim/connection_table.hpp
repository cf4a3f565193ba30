// The open connections, from the one idle the longest to the one active last, so that a full
// service can make room for a newcomer by closing the connection that does the least.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <optional>

namespace sim {

class ConnectionSlot;

class ConnectionTable {
 public:
  using Clock = std::chrono::steady_clock;

  std::size_t size() const { return order_.size(); }
  // Closes the connection idle the longest, when it has been idle for `at_least`, and takes it
  // out of the table at once; false when there is none such.
  bool close_longest_idle(Clock::duration at_least);

 private:
  friend class ConnectionSlot;
  std::list<ConnectionSlot*> order_;  // least recently active first
};

// One connection's place in the table, held while the connection is served.
class ConnectionSlot {
 public:
  explicit ConnectionSlot(ConnectionTable& table);
  ~ConnectionSlot();
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;

  // What ends the connection at once; set by whatever holds its socket now. Called at once when
  // the table closed the connection before anything held it.
  void on_close(std::function<void()> close);
  // The peer did something worth its place: a whole request or message came.
  void touch();

 private:
  friend class ConnectionTable;
  ConnectionTable& table_;
  std::optional<std::list<ConnectionSlot*>::iterator> place_;
  ConnectionTable::Clock::time_point active_ = ConnectionTable::Clock::now();
  std::function<void()> close_;
  bool closed_ = false;  // taken out of the table to make room
};

}  // namespace sim
