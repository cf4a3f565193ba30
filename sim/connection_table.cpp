#include "sim/connection_table.hpp"

#include <utility>

namespace sim {

bool ConnectionTable::close_longest_idle(Clock::duration at_least) {
  if (order_.empty()) return false;
  ConnectionSlot* slot = order_.front();
  if (Clock::now() - slot->active_ < at_least) return false;
  order_.pop_front();
  slot->place_.reset();
  slot->closed_ = true;
  if (auto close = std::exchange(slot->close_, nullptr)) close();
  return true;
}

ConnectionSlot::ConnectionSlot(ConnectionTable& table)
    : table_(table), place_(table.order_.insert(table.order_.end(), this)) {}

ConnectionSlot::~ConnectionSlot() {
  if (place_) table_.order_.erase(*place_);
}

void ConnectionSlot::on_close(std::function<void()> close) {
  if (closed_ && close)
    close();
  else
    close_ = std::move(close);
}

void ConnectionSlot::touch() {
  active_ = ConnectionTable::Clock::now();
  if (place_) table_.order_.splice(table_.order_.end(), table_.order_, *place_);
}

}  // namespace sim
