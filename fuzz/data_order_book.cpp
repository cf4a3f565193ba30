// Any script of book changes (first books in or out of order, deltas with NaN, signed zeros,
// infinities and repeated prices, snapshots, appended levels) leaves the store's book exactly as
// the plain binary search over sorted vectors leaves it, after every step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tests/support/order_book_reference.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (reference::ChangeScript(std::span(bytes, size)).first_difference()) std::abort();
  return 0;
}
