#pragma once
// Spare storage for the lists inside market updates. The stream client builds its updates from
// it; a batch the consumer has applied comes back (from whichever thread dropped it) and its
// emptied lists serve the next updates. Once the spare lists have the sizes the traffic needs,
// building an update allocates nothing.
//
//   auto levels = pool.orders();     // empty, with room left by an earlier update
//   ...                              // the update goes out in a batch and is applied
//   pool.give_back(std::move(batch));  // any thread; its lists serve later updates
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "data/market_update.hpp"

namespace stream {

class UpdatePool {
 public:
  // Lists that grew past this many entries (a whole book, say) are freed instead of kept, so
  // that one large message does not hold its memory for the small ones that follow.
  static constexpr std::size_t kLargestKept = 1024;
  // Spare lists kept per kind, and the room of all of them together, in bytes: enough for the
  // updates of a few batches, and a bound however the traffic changes.
  static constexpr std::size_t kSparesKept = 1 << 16;
  static constexpr std::size_t kSpareBytes = 16 << 20;
  // Spare batch lists: one being filled, one or two on their way back.
  static constexpr std::size_t kBatchesKept = 4;

  // Any thread. The batch's own list and the lists inside its updates become spare.
  void give_back(std::vector<data::MarketUpdate> batch) noexcept;

  // The client's thread only. Empty lists, with the room of earlier use when there is any.
  std::vector<data::MarketUpdate> batch();
  std::vector<data::Order> orders();
  std::vector<data::Float> prices();
  std::vector<data::Trade> trades();
  std::vector<std::pair<data::Interval, data::Candle>> candles();

  // Spare lists on hand, of every kind; for tests.
  std::size_t spares() const;

 private:
  template <class T>
  class Spares {
   public:
    Spares(std::size_t largest, std::size_t count, std::size_t bytes)
        : largest_(largest), count_(count), room_(bytes / sizeof(T)) {}
    // The newest spare list, or none.
    std::vector<T> take();
    // Keeps the list's room (emptied) if it is within bounds; the list is left empty either way.
    void keep(std::vector<T>& list);
    bool empty() const { return lists_.empty(); }
    std::size_t size() const { return lists_.size(); }

   private:
    std::size_t largest_;
    std::size_t count_;
    std::size_t room_;      // entries the kept lists may hold together
    std::size_t kept_ = 0;  // entries they hold
    std::vector<std::vector<T>> lists_;
  };

  // Takes the batches given back apart into the spare lists; true when there were any.
  bool collect();
  template <class T>
  std::vector<T> take(Spares<T>& spares);

  std::mutex mutex_;
  std::vector<std::vector<data::MarketUpdate>> returned_;  // guarded by mutex_
  std::atomic<bool> any_returned_{false};
  std::vector<std::vector<data::MarketUpdate>> collecting_;  // the client's thread only

  Spares<data::MarketUpdate> batches_{SIZE_MAX, kBatchesKept, SIZE_MAX};
  Spares<data::Order> orders_{kLargestKept, kSparesKept, kSpareBytes};
  Spares<data::Float> prices_{kLargestKept, kSparesKept, kSpareBytes};
  Spares<data::Trade> trades_{kLargestKept, kSparesKept, kSpareBytes};
  Spares<std::pair<data::Interval, data::Candle>> candles_{kLargestKept, kSparesKept, kSpareBytes};
};

}  // namespace stream
