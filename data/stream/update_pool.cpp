/*
 * Recycles the vectors inside market updates between the threads that drop batches and the
 * client's thread that builds them. Returned batches wait in a list under the mutex until a
 * request finds no spare of its kind; they are then taken apart outside the lock, and their
 * emptied vectors join the spares.
 */
#include "data/stream/update_pool.hpp"

#include <variant>

namespace stream {

template <class T>
std::vector<T> UpdatePool::Spares<T>::take() {
  if (lists_.empty()) return {};
  std::vector<T> list = std::move(lists_.back());
  lists_.pop_back();
  kept_ -= list.capacity();
  return list;
}

template <class T>
void UpdatePool::Spares<T>::keep(std::vector<T>& list) {
  if (list.capacity() == 0) return;
  // Read before the move below, which leaves `list` without capacity. `kept_` never exceeds
  // `room_`, so the subtraction in the check cannot wrap.
  const std::size_t room = list.capacity();
  if (room > largest_ || lists_.size() >= count_ || room > room_ - kept_) {
    std::vector<T>().swap(list);
    return;
  }
  list.clear();
  lists_.push_back(std::move(list));
  kept_ += room;
}

void UpdatePool::give_back(std::vector<data::MarketUpdate> batch) noexcept {
  if (batch.capacity() == 0) return;
  try {
    std::lock_guard lock(mutex_);
    returned_.push_back(std::move(batch));
    any_returned_.store(true, std::memory_order_release);
  } catch (...) {
    // Out of memory: the batch is freed instead of kept.
  }
}

bool UpdatePool::collect() {
  if (!any_returned_.load(std::memory_order_acquire)) return false;
  {
    std::lock_guard lock(mutex_);
    // The emptied list of the previous round takes the next returns, so no list is allocated.
    collecting_.swap(returned_);
    // Cleared under the mutex that give_back holds when setting it, so the flag and the list
    // change together and relaxed order is enough.
    any_returned_.store(false, std::memory_order_relaxed);
  }
  using U = data::MarketUpdate;
  for (std::vector<U>& batch : collecting_) {
    for (U& update : batch) {
      if (auto* delta = std::get_if<U::OrderBookDelta>(&update.kind)) {
        for (data::SideDelta* side : {&delta->delta.asks, &delta->delta.bids}) {
          orders_.keep(side->set);
          prices_.keep(side->remove);
        }
      } else if (auto* trades = std::get_if<U::NewTrades>(&update.kind)) {
        trades_.keep(trades->trades);
      } else if (auto* candles = std::get_if<U::CandleUpdates>(&update.kind)) {
        candles_.keep(candles->candles);
      }
    }
    batch.clear();
    batches_.keep(batch);
  }
  // Clearing keeps the outer list's capacity, which the next swap hands to give_back.
  collecting_.clear();
  return true;
}

template <class T>
std::vector<T> UpdatePool::take(Spares<T>& spares) {
  // Looks at returned batches only when this kind has run out, so most requests touch neither the
  // flag nor the mutex.
  if (spares.empty()) collect();
  return spares.take();
}

std::vector<data::MarketUpdate> UpdatePool::batch() { return take(batches_); }
std::vector<data::Order> UpdatePool::orders() { return take(orders_); }
std::vector<data::Float> UpdatePool::prices() { return take(prices_); }
std::vector<data::Trade> UpdatePool::trades() { return take(trades_); }
std::vector<std::pair<data::Interval, data::Candle>> UpdatePool::candles() {
  return take(candles_);
}

std::size_t UpdatePool::spares() const {
  return batches_.size() + orders_.size() + prices_.size() + trades_.size() + candles_.size();
}

}  // namespace stream
