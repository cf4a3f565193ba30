/*
 * Prepares both sides of a book for drawing, with prepare_levels as the entry point. With a usable
 * step, GroupedLevels merges neighbouring levels one group at a time until enough rows exist;
 * otherwise each side is simply cut to length. The result owns its rows when they were grouped or
 * converted, and otherwise views the caller's levels, which must then outlive it.
 */
#include "src/visualization/order_book_grouping.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace visualization {

namespace {
constexpr double kAbsoluteTolerance = 3e-9;
constexpr std::uint64_t kMostUlps = 2;

// With a step of 0.5, 101.3 leaves 0.3 and becomes 101.5 up or 101.0 down.
Float rounded(const Float& price, const Float& step, bool up) {
  double r = std::fmod(price.value, step.value);
  double value = price.value;
  // A price on the grid can leave a remainder just under a whole step: fmod(0.3, 0.1) is about
  // 0.1, and without the second test rounding down would give 0.2.
  if (!nearly_equal(r, 0) && !nearly_equal(r, step.value))
    value = up ? price.value - r + step.value : price.value - r;
  return Float{value, step.precision};
}

Order to_quote(const Order& level) {
  return Order{level.price, Float{level.price.value * level.amount.value,
                                  std::max(level.price.precision, level.amount.precision)}};
}
}  // namespace

bool nearly_equal(double a, double b) {
  if (a == b) return true;
  if (std::fabs(a - b) <= kAbsoluteTolerance) return true;
  // Bit patterns as signed integers: neighbouring doubles of one sign are neighbouring integers.
  auto ia = std::bit_cast<std::int64_t>(a);
  auto ib = std::bit_cast<std::int64_t>(b);
  // Subtracted as unsigned because the signed difference of two distant patterns could overflow.
  auto diff =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(ia) - static_cast<std::uint64_t>(ib));
  // The minimum has no positive counterpart, so it is mapped to the maximum instead of being
  // negated.
  std::uint64_t distance =
      diff == std::numeric_limits<std::int64_t>::min()
          ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
          : static_cast<std::uint64_t>(diff < 0 ? -diff : diff);
  return distance <= kMostUlps;
}

Float round_up_to_step(const Float& price, const Float& step) { return rounded(price, step, true); }
Float round_down_to_step(const Float& price, const Float& step) {
  return rounded(price, step, false);
}

GroupedLevels::GroupedLevels(std::span<const Order> levels, RoundToStep round, Float step)
    : rest_(levels), round_(round), step_(step) {
  if (!rest_.empty()) {
    pending_ = Order{round_(rest_.front().price, step_), rest_.front().amount};
    rest_ = rest_.subspan(1);
  }
}

// Reads one level past the group to find its end and parks that level in pending_ for the next
// call. Levels rounding to 100.5, 100.5 and 101 yield 100.5 with both amounts, then 101, then
// nothing.
std::optional<Order> GroupedLevels::next() {
  if (!pending_) return std::nullopt;
  Order group = *pending_;
  pending_.reset();
  while (!rest_.empty()) {
    const Order& level = rest_.front();
    rest_ = rest_.subspan(1);
    Float price = round_(level.price, step_);
    if (nearly_equal(group.price.value, price.value)) {
      group.amount.value += level.amount.value;
      group.amount.precision = std::max(group.amount.precision, level.amount.precision);
    } else {
      pending_ = Order{price, level.amount};
      return group;
    }
  }
  return group;
}

std::vector<Order> to_quote_amounts(std::span<const Order> levels) {
  std::vector<Order> out;
  out.reserve(levels.size());
  for (const Order& level : levels) out.push_back(to_quote(level));
  return out;
}

std::vector<Order> into_quote_amounts(std::vector<Order> levels) {
  for (Order& level : levels) level = to_quote(level);
  return levels;
}

SideRows& SideRows::operator=(SideRows&& other) noexcept {
  // Read before the move empties the vector. An owning source needs its span rebuilt over this
  // object's vector, while a borrowed span is copied as it is.
  bool owns = !other.owned_.empty();
  owned_ = std::move(other.owned_);
  rows_ = owns ? std::span<const Order>(owned_) : other.rows_;
  other.rows_ = {};
  return *this;
}

namespace {
std::vector<Order> grouped_side(std::span<const Order> side, RoundToStep round, const Float& step,
                                std::size_t rows) {
  std::vector<Order> out;
  out.reserve(std::min(rows, side.size()));
  GroupedLevels levels(side, round, step);
  // The last row is complete too, since next() absorbs a whole run before returning.
  while (out.size() < rows) {
    auto level = levels.next();
    if (!level) break;
    out.push_back(*level);
  }
  return out;
}
}  // namespace

PreparedLevels prepare_levels(std::span<const Order> asks, std::span<const Order> bids,
                              std::size_t rows, const std::optional<Float>& grouping,
                              bool amount_in_quote_units) {
  PreparedLevels out;
  if (rows == 0) return out;
  // A step of NaN or infinity would fold a whole side into one meaningless row.
  if (grouping && std::isfinite(grouping->value) && grouping->value > 0) {
    auto a = grouped_side(asks, round_up_to_step, *grouping, rows);
    auto b = grouped_side(bids, round_down_to_step, *grouping, rows);
    // Converted after merging, so the grouped price applies to the summed amount: 2 at 100.1 and 1
    // at 100.4, asks with step 0.5, give 100.5 * 3 = 301.5.
    if (amount_in_quote_units) {
      a = into_quote_amounts(std::move(a));
      b = into_quote_amounts(std::move(b));
    }
    out.asks = SideRows(std::move(a));
    out.bids = SideRows(std::move(b));
    return out;
  }
  auto a = asks.first(std::min(asks.size(), rows));
  auto b = bids.first(std::min(bids.size(), rows));
  if (amount_in_quote_units) {
    out.asks = SideRows(to_quote_amounts(a));
    out.bids = SideRows(to_quote_amounts(b));
  } else {
    out.asks = SideRows(a);
    out.bids = SideRows(b);
  }
  return out;
}

}  // namespace visualization
