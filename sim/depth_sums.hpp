// Running sums of one side of an order book by distance band from the mid price, so that the
// liquidity depths cost a few comparisons per tick instead of a walk over the whole book.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <type_traits>
#include <utility>

namespace sim {

// Sums in exact integers: amounts in amount steps, amount × price in amount steps × price steps.
struct DepthTotal {
  std::int64_t amount = 0;
  std::int64_t notional = 0;
};

// `Side` is the book side's map: bids ordered by descending price, asks by ascending price. A
// level's key is its rank order as a number (bids -price, asks price); depth d holds the levels
// whose key is at most edge d.
template <typename Side, std::size_t Depths>
class DepthSums {
 public:
  using Edges = std::array<std::int64_t, Depths>;
  static constexpr bool kBid = std::is_same_v<typename Side::key_compare, std::greater<>>;

  static std::int64_t key(std::int64_t price) { return kBid ? -price : price; }

  // A level's amount changed by `change` (negative when it shrank or went away).
  void add(std::int64_t price, std::int64_t change) {
    DepthTotal& band = bands_[band_of(key(price), edges_)];
    band.amount += change;
    band.notional += change * price;
  }

  // Moves the band edges to `edges` (ascending) and returns the running totals of every depth.
  // Only the levels between an old and a new edge change bands, and the mid price moves little
  // from one tick to the next.
  std::array<DepthTotal, Depths> totals(const Edges& edges, const Side& side) {
    std::array<std::pair<std::int64_t, std::int64_t>, Depths> spans;  // (low, high] in keys
    std::size_t count = 0;
    for (std::size_t d = 0; d < Depths; ++d)
      if (edges[d] != edges_[d]) spans[count++] = std::minmax(edges[d], edges_[d]);
    std::sort(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(count));
    std::int64_t done = kNoEdge;  // keys up to here are already placed
    for (std::size_t i = 0; i < count; ++i) {
      const std::int64_t low = std::max(spans[i].first, done);
      const std::int64_t high = spans[i].second;
      if (high <= low) continue;
      for (auto it = first_after(side, low); it != side.end() && key(it->first) <= high; ++it) {
        const std::size_t from = band_of(key(it->first), edges_),
                          to = band_of(key(it->first), edges);
        if (from == to) continue;
        bands_[from].amount -= it->second;
        bands_[from].notional -= it->second * it->first;
        bands_[to].amount += it->second;
        bands_[to].notional += it->second * it->first;
      }
      done = high;
    }
    edges_ = edges;
    std::array<DepthTotal, Depths> out;
    DepthTotal running;
    for (std::size_t d = 0; d < Depths; ++d) {
      running.amount += bands_[d].amount;
      running.notional += bands_[d].notional;
      out[d] = running;
    }
    return out;
  }

 private:
  static constexpr std::int64_t kNoEdge = std::numeric_limits<std::int64_t>::min() / 2;

  static std::size_t band_of(std::int64_t key, const Edges& edges) {
    std::size_t d = 0;
    while (d < Depths && key > edges[d]) ++d;
    return d;
  }
  // The first level whose key is above `low`.
  static auto first_after(const Side& side, std::int64_t low) {
    return kBid ? side.lower_bound(-low - 1) : side.upper_bound(low);
  }

  Edges edges_ = filled(kNoEdge);               // at first every level lies beyond every depth
  std::array<DepthTotal, Depths + 1> bands_{};  // the last band: beyond the farthest depth

  static Edges filled(std::int64_t value) {
    Edges edges;
    edges.fill(value);
    return edges;
  }
};

}  // namespace sim
