#pragma once
// Where a list the market data store keeps stands, for a reader that derives something from it
// and catches up with the changes instead of starting over. A list that is replaced or emptied
// starts a new generation (unique within the store, so a list made again never reads as the one
// before it); within a generation items are appended at the end, and `dropped` counts those
// trimmed from the front. An item's position since the generation began is its index plus
// `dropped`.
#include <cstdint>

namespace data {

struct ListMark {
  std::uint64_t generation = 0;  // 0: the store holds no such list
  std::uint64_t dropped = 0;
  friend constexpr bool operator==(const ListMark&, const ListMark&) = default;
};

}  // namespace data
