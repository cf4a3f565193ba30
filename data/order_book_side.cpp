#include "data/order_book_side.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace data {
namespace {

static_assert(std::is_trivially_copyable_v<Order>, "levels are moved as plain memory");

struct Ascending {
  bool operator()(double a, double b) const { return a < b; }
};
struct Descending {
  bool operator()(double a, double b) const { return a > b; }
};

// The levels nearest the top that a search walks one by one before it halves the rest: almost
// every change lands there.
constexpr std::size_t kWalked = 16;

// A neighbouring pair the side's order does not allow: equal, reversed, or with a NaN.
template <class Before>
int out_of_order(double a, double b, Before before) {
  return before(a, b) ? 0 : 1;
}

int is_nan(double price) { return std::isnan(price) ? 1 : 0; }

// The search as the book defines it: halving the whole side, a comparison with NaN counting as
// equal. Any side, in any order, gets the answer this gives.
template <class Before>
std::pair<std::size_t, bool> halving_search(const Order* levels, std::size_t n, double price,
                                            Before before) {
  std::size_t lo = 0, hi = n;
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    double level = levels[mid].price.value;
    if (before(level, price)) {
      lo = mid + 1;
    } else if (before(price, level)) {
      hi = mid;
    } else {
      return {mid, true};
    }
  }
  return {lo, false};
}

// On a side strictly in order without NaN, for a price that is a number, a search has one answer:
// the first level not before the price. Walk the top levels, then halve the rest without branches.
template <class Before>
[[gnu::always_inline]] inline std::pair<std::size_t, bool> ordered_search(const Order* levels,
                                                                          std::size_t n,
                                                                          double price,
                                                                          Before before) {
  std::size_t at = 0;
  if (n < kWalked) {
    for (std::size_t i = 0; i < n; ++i) at += before(levels[i].price.value, price) ? 1 : 0;
    return {at, at < n && !before(price, levels[at].price.value)};
  }
#pragma GCC unroll 16
  for (std::size_t i = 0; i < kWalked; ++i) at += before(levels[i].price.value, price) ? 1 : 0;
  if (at == kWalked) {
    const Order* base = levels + at;
    std::size_t len = n - at;
    while (len > 1) {
      std::size_t half = len / 2;
      base = before(base[half].price.value, price) ? base + half : base;
      len -= half;
    }
    at = static_cast<std::size_t>(base - levels);
    if (len == 1 && before(base->price.value, price)) ++at;
  }
  return {at, at < n && !before(price, levels[at].price.value)};
}

// Free room wanted before and after `n` levels once a side has run out of it.
std::size_t room_for(std::size_t n) { return std::max<std::size_t>(16, n / 4); }

}  // namespace

BookSide::BookSide(std::vector<Order> levels)
    : levels_(std::move(levels)), head_(0), tail_(levels_.size()) {}

BookSide::BookSide(BookSide&& other) noexcept { *this = std::move(other); }

BookSide& BookSide::operator=(BookSide&& other) noexcept {
  levels_ = std::move(other.levels_);
  head_ = std::exchange(other.head_, 0);
  tail_ = std::exchange(other.tail_, 0);
  counted_ = std::exchange(other.counted_, false);
  counted_order_ = other.counted_order_;
  disorder_ = std::exchange(other.disorder_, 0);
  nans_ = std::exchange(other.nans_, 0);
  other.levels_.clear();
  return *this;
}

bool operator==(const BookSide& a, std::span<const Order> b) { return std::ranges::equal(a, b); }

void BookSide::push_back(const Order& level) {
  insert(size(), level);
  counted_ = false;
}

void BookSide::apply(const SideDelta& delta, PriceOrder order) {
  if (order == PriceOrder::Ascending) {
    apply_in_order(delta, Ascending{});
  } else {
    apply_in_order(delta, Descending{});
  }
}

template <class Before>
void BookSide::apply_in_order(const SideDelta& delta, Before before) {
  const PriceOrder order =
      std::is_same_v<Before, Ascending> ? PriceOrder::Ascending : PriceOrder::Descending;
  if (!counted_ || counted_order_ != order) {
    count_disorder(before);
    counted_order_ = order;
  }
  for (const Float& price : delta.remove) {
    auto [at, exists] = find(price.value, before);
    if (!exists) continue;
    if (disorder_ || nans_) {
      const Order* l = begin();
      count_level(at > 0 ? &l[at - 1] : nullptr, l[at].price.value,
                  at + 1 < size() ? &l[at + 1] : nullptr, before, false);
    }
    erase(at);
  }
  for (const Order& level : delta.set) {
    auto [at, exists] = find(level.price.value, before);
    if (exists) {
      levels_[head_ + at].amount = level.amount;  // the stored price keeps the precision it had
      continue;
    }
    // Only the halving search can place a NaN or put a level beside ones out of order.
    if (disorder_ || nans_ || std::isnan(level.price.value)) {
      const Order* l = begin();
      count_level(at > 0 ? &l[at - 1] : nullptr, level.price.value, at < size() ? &l[at] : nullptr,
                  before, true);
    }
    insert(at, level);
  }
}

template <class Before>
BookSide::Found BookSide::find(double price, Before before) const {
  auto [at, exists] = disorder_ == 0 && nans_ == 0 && !std::isnan(price)
                          ? ordered_search(begin(), size(), price, before)
                          : halving_search(begin(), size(), price, before);
  return {at, exists};
}

template <class Before>
void BookSide::count_disorder(Before before) {
  disorder_ = 0;
  nans_ = 0;
  const Order* l = begin();
  for (std::size_t i = 0, n = size(); i < n; ++i) {
    nans_ += static_cast<std::size_t>(is_nan(l[i].price.value));
    if (i + 1 < n)
      disorder_ +=
          static_cast<std::size_t>(out_of_order(l[i].price.value, l[i + 1].price.value, before));
  }
  counted_ = true;
}

// A level with price `x` enters (or leaves) the place between `prev` and `next` (either absent
// at an end of the side): its two pairs replace (or are replaced by) the pair of its neighbours.
template <class Before>
void BookSide::count_level(const Order* prev, double x, const Order* next, Before before,
                           bool enters) {
  std::size_t with = 0, without = 0;
  if (prev) with += static_cast<std::size_t>(out_of_order(prev->price.value, x, before));
  if (next) with += static_cast<std::size_t>(out_of_order(x, next->price.value, before));
  if (prev && next)
    without = static_cast<std::size_t>(out_of_order(prev->price.value, next->price.value, before));
  const auto nan = static_cast<std::size_t>(is_nan(x));
  if (enters) {
    disorder_ = disorder_ + with - without;
    nans_ += nan;
  } else {
    disorder_ = disorder_ - with + without;
    nans_ -= nan;
  }
}

void BookSide::erase_front(std::size_t count) {
  if (counted_ && (disorder_ || nans_)) {
    const Order* l = begin();
    const std::size_t n = size();
    for (std::size_t i = 0; i < count; ++i) {
      nans_ -= static_cast<std::size_t>(is_nan(l[i].price.value));
      if (i + 1 < n) {
        double a = l[i].price.value, b = l[i + 1].price.value;
        disorder_ -= static_cast<std::size_t>(counted_order_ == PriceOrder::Ascending
                                                  ? out_of_order(a, b, Ascending{})
                                                  : out_of_order(a, b, Descending{}));
      }
    }
  }
  head_ += count;
}

void BookSide::insert(std::size_t at, const Order& level) {
  const std::size_t n = size();
  if (at < n - at) {  // fewer levels above the new one than below: move those up
    if (head_ == 0) make_room();
    Order* first = levels_.data() + head_;
    std::move(first, first + at, first - 1);
    --head_;
  } else {
    if (tail_ == levels_.size()) make_room();
    Order* first = levels_.data() + head_;
    std::move_backward(first + at, first + n, first + n + 1);
    ++tail_;
  }
  levels_[head_ + at] = level;
}

void BookSide::erase(std::size_t at) {
  const std::size_t n = size();
  Order* first = levels_.data() + head_;
  if (at < n - 1 - at) {
    std::move_backward(first, first + at, first + at + 1);
    ++head_;
  } else {
    std::move(first + at + 1, first + n, first + at);
    --tail_;
  }
}

void BookSide::make_room() {
  const std::size_t n = size();
  const std::size_t room = room_for(n);
  if (levels_.size() - n >= 2 * room) {  // enough free room: share it out evenly
    const std::size_t head = (levels_.size() - n) / 2;
    Order* from = levels_.data() + head_;
    Order* to = levels_.data() + head;
    if (head < head_) {
      std::move(from, from + n, to);
    } else {
      std::move_backward(from, from + n, to + n);
    }
    head_ = head;
    tail_ = head + n;
    return;
  }
  std::vector<Order> grown(n + 4 * room);
  const std::size_t head = 2 * room;
  std::copy(begin(), end(), grown.begin() + static_cast<std::ptrdiff_t>(head));
  levels_ = std::move(grown);
  head_ = head;
  tail_ = head + n;
}

}  // namespace data
