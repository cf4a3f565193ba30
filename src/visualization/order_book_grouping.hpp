#pragma once
// The rows of each order-book side: levels grouped to a price step (asks rounded up, bids down,
// neighbours on one grouped price merged), cut to the rows that fit, and optionally converted
// to quote units. Sides arrive in book order, best level first, so merging needs no sort.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "data/order_book.hpp"

namespace visualization {

using data::Float;
using data::Order;

// Equal, within 3e-9, or at most two representable doubles apart (never across signs).
bool nearly_equal(double a, double b);

// The grouped price of an ask (up to the step) and of a bid (down to it), with the step's
// precision. A price on the grid, within the tolerance, keeps its value.
Float round_up_to_step(const Float& price, const Float& step);
Float round_down_to_step(const Float& price, const Float& step);

using RoundToStep = Float (*)(const Float&, const Float&);

// Walks one side, yielding one level per run of levels that round to the same price.
class GroupedLevels {
 public:
  GroupedLevels(std::span<const Order> levels, RoundToStep round, Float step);
  std::optional<Order> next();

 private:
  std::span<const Order> rest_;
  RoundToStep round_;
  Float step_;
  std::optional<Order> pending_;
};

// Amounts as price times amount, at the larger of the two precisions.
std::vector<Order> to_quote_amounts(std::span<const Order> levels);
std::vector<Order> into_quote_amounts(std::vector<Order> levels);

// The rows of one side: the book's own levels, or a list built for this draw.
class SideRows {
 public:
  SideRows() = default;
  explicit SideRows(std::span<const Order> borrowed) : rows_(borrowed) {}
  explicit SideRows(std::vector<Order> owned) : owned_(std::move(owned)), rows_(owned_) {}
  SideRows(SideRows&& other) noexcept { *this = std::move(other); }
  SideRows& operator=(SideRows&& other) noexcept;
  std::span<const Order> rows() const { return rows_; }
  bool borrowed() const { return owned_.empty() && !rows_.empty(); }

 private:
  std::vector<Order> owned_;
  std::span<const Order> rows_;
};

struct PreparedLevels {
  SideRows asks;
  SideRows bids;
};

// At most `rows` levels per side. A step that is not finite counts as no grouping.
PreparedLevels prepare_levels(std::span<const Order> asks, std::span<const Order> bids,
                              std::size_t rows, const std::optional<Float>& grouping,
                              bool amount_in_quote_units);

}  // namespace visualization
