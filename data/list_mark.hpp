#pragma once
// Where a list the market data store keeps stands, for a reader that derives something from it
// and catches up with the changes instead of starting over. A list that is replaced or emptied
// starts a new generation (unique within the store, so a list made again never reads as the one
// before it); within a generation items are appended at the end or corrected in place, `dropped`
// counts those trimmed from the front, and `revision` counts every change. An item's position
// since the generation began is its index plus `dropped`.
//
// So a reader that kept the mark it derived from has seen all of the list exactly when the mark
// equals the store's mark now: whatever changed the list (a stream update, a snapshot, a lost
// connection), the mark moved with it.
#include <cstdint>

namespace data {

struct ListMark {
  std::uint64_t generation = 0;  // 0: the store holds no such list
  std::uint64_t dropped = 0;
  std::uint64_t revision = 0;
  // The same list as `other`, with the same items trimmed from its front.
  constexpr bool same_front(const ListMark& other) const {
    return generation == other.generation && dropped == other.dropped;
  }
  friend constexpr bool operator==(const ListMark&, const ListMark&) = default;
};

}  // namespace data
