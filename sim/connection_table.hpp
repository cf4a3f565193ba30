// The open connections and what each has shown of itself, so that a full service makes room for a
// newcomer by closing the connection that matters least: one that has not authenticated before an
// authenticated stream, and among those the one idle the longest. A stream counts as active while
// it is sent market data, so a client that only listens is not taken for idle. Streams that have
// not authenticated hold a small share of the places at most: a crowd of them that keeps pinging
// would otherwise look busy enough to keep everyone else out.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <limits>
#include <list>
#include <optional>

namespace sim {

class ConnectionSlot;

class ConnectionTable {
 public:
  using Clock = std::chrono::steady_clock;
  // From the least worth keeping to the most.
  enum class Standing { Request, Stream, Authenticated };

  std::size_t size() const;
  // The places there are (unlimited until set).
  void set_places(std::size_t places) { places_ = places; }
  // The most places streams that have not authenticated hold together.
  std::size_t unauthenticated_share() const;
  // Makes a place for a newcomer: true when there is one, or when a connection idle long enough
  // was closed (and taken out of the table at once) to free one; false: refuse the newcomer.
  bool make_room();

 private:
  friend class ConnectionSlot;
  using Order = std::list<ConnectionSlot*>;  // least recently active first
  Order& order(Standing standing) { return orders_[static_cast<std::size_t>(standing)]; }
  // Closes the connection idle the longest among those of `standings`, when it has been idle for
  // `at_least`; false when there is none such.
  bool close_longest_idle(std::initializer_list<Standing> standings, Clock::duration at_least);
  void close(ConnectionSlot& slot);

  std::array<Order, 3> orders_;
  std::size_t places_ = std::numeric_limits<std::size_t>::max();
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
  // The connection did something worth its place: a whole request or message came, or market
  // data went out.
  void touch();
  // The connection became a stream, or its stream authenticated (which counts as activity). A
  // stream that makes the unauthenticated ones more than their share closes the one of them
  // idle the longest, however recently it was active.
  void become(ConnectionTable::Standing standing);

 private:
  friend class ConnectionTable;
  ConnectionTable& table_;
  ConnectionTable::Standing standing_ = ConnectionTable::Standing::Request;
  std::optional<ConnectionTable::Order::iterator> place_;
  ConnectionTable::Clock::time_point active_ = ConnectionTable::Clock::now();
  std::function<void()> close_;
  bool closed_ = false;  // taken out of the table to make room
};

}  // namespace sim
