#include "sim/connection_table.hpp"

#include <algorithm>
#include <utility>

namespace sim {
namespace {

// A full service closes a connection idle at least this long for a newcomer; when even the one
// idle the longest was active more recently, the newcomer is refused rather than a client cut
// off mid-work.
constexpr auto kIdleBeforeClosing = std::chrono::seconds(1);
// Streams that have not authenticated share an eighth of the places (at least one).
constexpr std::size_t kUnauthenticatedShareDivisor = 8;

}  // namespace

std::size_t ConnectionTable::size() const {
  std::size_t total = 0;
  for (const Order& order : orders_) total += order.size();
  return total;
}

std::size_t ConnectionTable::unauthenticated_share() const {
  return std::max<std::size_t>(places_ / kUnauthenticatedShareDivisor, 1);
}

bool ConnectionTable::make_room() {
  if (size() < places_) return true;
  return close_longest_idle({Standing::Request, Standing::Stream}, kIdleBeforeClosing) ||
         close_longest_idle({Standing::Authenticated}, kIdleBeforeClosing);
}

bool ConnectionTable::close_longest_idle(std::initializer_list<Standing> standings,
                                         Clock::duration at_least) {
  ConnectionSlot* idlest = nullptr;
  for (Standing standing : standings)
    if (const Order& o = order(standing);
        !o.empty() && (!idlest || o.front()->active_ < idlest->active_))
      idlest = o.front();
  if (!idlest || Clock::now() - idlest->active_ < at_least) return false;
  close(*idlest);
  return true;
}

void ConnectionTable::close(ConnectionSlot& slot) {
  order(slot.standing_).erase(*slot.place_);
  slot.place_.reset();
  slot.closed_ = true;
  if (auto close = std::exchange(slot.close_, nullptr)) close();
}

ConnectionSlot::ConnectionSlot(ConnectionTable& table)
    : table_(table), place_(table.order(standing_).insert(table.order(standing_).end(), this)) {}

ConnectionSlot::~ConnectionSlot() {
  if (place_) table_.order(standing_).erase(*place_);
}

void ConnectionSlot::on_close(std::function<void()> close) {
  if (closed_ && close)
    close();
  else
    close_ = std::move(close);
}

void ConnectionSlot::touch() {
  active_ = ConnectionTable::Clock::now();
  if (place_)
    table_.order(standing_).splice(table_.order(standing_).end(), table_.order(standing_), *place_);
}

void ConnectionSlot::become(ConnectionTable::Standing standing) {
  using Standing = ConnectionTable::Standing;
  if (!place_) return;  // closed already
  ConnectionTable::Order& to = table_.order(standing);
  to.splice(to.end(), table_.order(standing_), *place_);
  standing_ = standing;
  active_ = ConnectionTable::Clock::now();
  if (standing == Standing::Stream && to.size() > table_.unauthenticated_share())
    table_.close(*to.front());
}

}  // namespace sim
