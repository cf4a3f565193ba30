#pragma once
// The markets a topic set names. Every market message is checked against it, so a peer that
// sends updates for markets nobody asked for cannot make the client keep them: the check is a
// binary search over a short sorted list, which allocates nothing.
#include <algorithm>
#include <vector>

#include "data/stream/topic.hpp"

namespace stream {

class SubscribedMarkets {
 public:
  SubscribedMarkets() = default;
  explicit SubscribedMarkets(const TopicSet& topics) {
    ids_.reserve(topics.size());
    for (const TopicPair& pair : topics) ids_.push_back(pair.market);
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
  }

  bool contains(MarketId market) const {
    return std::binary_search(ids_.begin(), ids_.end(), market);
  }

 private:
  std::vector<MarketId> ids_;
};

}  // namespace stream
