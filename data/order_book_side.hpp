#pragma once
// One side of an order book: its price levels, best first, in one contiguous block that the views
// read as a span, with free room kept before and after the levels so that a level entering or
// leaving near the top of the book moves only the levels above it.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "data/float.hpp"

namespace data {

// One price level.
struct Order {
  Float price;
  Float amount;  // base-asset units resting at that price
  friend bool operator==(const Order&, const Order&) = default;
};

// Changes to one side: levels to set (new or changed amount) and prices to remove.
struct SideDelta {
  std::vector<Order> set;
  std::vector<Float> remove;
  friend bool operator==(const SideDelta&, const SideDelta&) = default;
};

// Which way a side's prices run from its best level: asks ascend, bids descend.
enum class PriceOrder : std::uint8_t { Ascending, Descending };

class BookSide {
 public:
  using value_type = Order;
  using iterator = const Order*;
  using const_iterator = const Order*;

  BookSide() = default;
  BookSide(std::vector<Order> levels);  // NOLINT: books arrive as lists in the server's order
  BookSide(std::initializer_list<Order> levels) : BookSide(std::vector<Order>(levels)) {}
  BookSide(const BookSide&) = default;
  BookSide& operator=(const BookSide&) = default;
  // A moved-from side is empty.
  BookSide(BookSide&& other) noexcept;
  BookSide& operator=(BookSide&& other) noexcept;

  const Order* begin() const { return levels_.data() + head_; }
  const Order* end() const { return levels_.data() + tail_; }
  const Order* data() const { return begin(); }
  std::size_t size() const { return tail_ - head_; }
  bool empty() const { return head_ == tail_; }
  const Order& operator[](std::size_t i) const { return levels_[head_ + i]; }
  const Order& front() const { return levels_[head_]; }
  const Order& back() const { return levels_[tail_ - 1]; }

  void push_back(const Order& level);

  // Removals first, then sets, each price found as a binary search over the side in `order`
  // finds it (a comparison with NaN counts as equal); a new level goes to its sorted place, an
  // existing one keeps its price text and takes the new amount.
  void apply(const SideDelta& delta, PriceOrder order);

  // Removes the first `count` levels.
  void erase_front(std::size_t count);

  // Compares the levels only (with another side, or a list of levels).
  friend bool operator==(const BookSide& a, std::span<const Order> b);

 private:
  struct Found {
    std::size_t at;
    bool exists;
  };
  template <class Before>
  void apply_in_order(const SideDelta& delta, Before before);
  template <class Before>
  Found find(double price, Before before) const;
  template <class Before>
  void count_disorder(Before before);
  template <class Before>
  void count_level(const Order* prev, double x, const Order* next, Before before, bool enters);

  void insert(std::size_t at, const Order& level);
  void erase(std::size_t at);
  void make_room();

  // levels_[head_, tail_) are the levels; the rest is free room.
  std::vector<Order> levels_;
  std::size_t head_ = 0;
  std::size_t tail_ = 0;

  // What the search may rely on, for the order the last `apply` used: the count of neighbouring
  // pairs not strictly in that order and of NaN prices. With both zero every search has one
  // answer, found by the quickest route; otherwise the plain binary search decides.
  bool counted_ = false;
  PriceOrder counted_order_ = PriceOrder::Ascending;
  std::size_t disorder_ = 0;
  std::size_t nans_ = 0;
};

}  // namespace data
