#include "src/visualization/order_book_table.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "data/number_text.hpp"
#include "src/visualization/numbers.hpp"
#include "src/visualization/order_book_grouping.hpp"
#include "src/visualization/table_widget.hpp"

namespace visualization {

namespace {

constexpr float kReservedHeight = 20;
constexpr float kSideBySideBox = 100;
constexpr float kStackedBox = 95;
constexpr float kBarHeight = 12;
constexpr float kBarInset = 1;
constexpr float kCentreGap = 3;
constexpr float kMostMargin = 20;
constexpr float kTwoColumnSpacing = 40;
constexpr float kThreeColumnSpacing = 60;
constexpr float kMostColumnWidth = 100;
constexpr float kWideFrom = 190;
constexpr float kWideHalf = 142.5f;
constexpr float kNarrowHalf = 85;
constexpr float kWideAmountOffset = 20;
constexpr float kCentreLift = 7;
constexpr float kSideGap = 10;

using Side = std::span<const data::Order>;

// Calls f(i, level, running total) for each level of a side, best first.
template <class F>
void each_with_total(Side side, F&& f) {
  data::Float total;
  for (std::size_t i = 0; i < side.size(); ++i) {
    total.value += side[i].amount.value;
    total.precision = std::max(total.precision, side[i].amount.precision);
    f(i, side[i], total);
  }
}

struct Statistics {
  double price = 0;
  std::uint8_t price_precision = 0;
  double amount = 0;
  std::uint8_t amount_precision = 0;
  double total = 0;
  std::uint8_t total_precision = 0;
  double ask_total = 0;
  double bid_total = 0;

  void add_side(Side side, double& side_total) {
    each_with_total(side, [&](std::size_t, const data::Order& level, const data::Float& t) {
      keep_largest(price, level.price.value);
      keep_largest(price_precision, level.price.precision);
      keep_largest(amount, level.amount.value);
      keep_largest(amount_precision, level.amount.precision);
      keep_largest(total, t.value);
      keep_largest(total_precision, t.precision);
      side_total = t.value;
    });
  }
  unsigned amount_decimals() const { return column_decimals(amount, amount_precision); }
  unsigned total_decimals() const { return column_decimals(total, total_precision); }
};

// The depth the cursor marks: which rows of both sides are highlighted.
struct Highlight {
  bool side_by_side = false;
  float d = 0;
  float middle_y = 0;
  bool ask(float top, std::size_t i) const {
    return side_by_side ? kTableRowHeight * static_cast<float>(i) < d
                        : middle_y - top < kTableRowHeight + d;
  }
  bool bid(float top, std::size_t i) const {
    return side_by_side ? kTableRowHeight * static_cast<float>(i) < d : top - middle_y < d;
  }
};

bool inside(ui::Point p, float x, float y, float w, float h) {
  return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
}

ui::Color doubled(ui::Color c) { return c.with_alpha(c.a * 2); }

float text_width(double value, unsigned decimals, float char_width) {
  return static_cast<float>(format_number(value, decimals).size()) * char_width;
}

// Where bars go: each side's rows with their tops, the span and the start of a bar.
struct BarPlan {
  dashboard::BarMode mode;
  double largest_amount;
  double largest_side_total;
  float span;
  bool side_by_side;
  float x;    // stacked: every bar starts here
  float mid;  // side by side: the centre line
  ui::Color ask_color;
  ui::Color bid_color;
  Highlight highlight;
};

void draw_bar(ui::Renderer& r, const BarPlan& plan, double value, double scale, float top, bool ask,
              bool highlighted) {
  double length = std::round(value / scale * plan.span);
  if (!(length > 0)) return;
  float len = to_f32(length);
  float left = plan.x;
  if (plan.side_by_side)
    left = ask ? std::round(plan.mid + kCentreGap) : std::round(plan.mid - len - kCentreGap);
  ui::Color color = ask ? plan.ask_color : plan.bid_color;
  filled_rectangle(r, {left, top + kBarInset, len, kBarHeight},
                   highlighted ? doubled(color) : color);
}

template <class TopOf>
void draw_side_bars(ui::Renderer& r, const BarPlan& plan, Side side, bool ask, bool totals,
                    double scale, TopOf top_of) {
  each_with_total(side, [&](std::size_t i, const data::Order& level, const data::Float& total) {
    float top = top_of(i);
    bool lit = ask ? plan.highlight.ask(top, i) : plan.highlight.bid(top, i);
    draw_bar(r, plan, totals ? total.value : level.amount.value, scale, top, ask, lit);
  });
}

template <class AskTop, class BidTop>
void draw_bars(ui::Renderer& r, const BarPlan& plan, Side asks, Side bids, AskTop ask_top,
               BidTop bid_top) {
  using dashboard::BarMode;
  switch (plan.mode) {
    case BarMode::None:
      return;
    case BarMode::Individual:
      draw_side_bars(r, plan, asks, true, false, plan.largest_amount, ask_top);
      draw_side_bars(r, plan, bids, false, false, plan.largest_amount, bid_top);
      return;
    case BarMode::Cumulative:
      draw_side_bars(r, plan, asks, true, true, plan.largest_side_total, ask_top);
      draw_side_bars(r, plan, bids, false, true, plan.largest_side_total, bid_top);
      return;
    case BarMode::Combined:
      draw_side_bars(r, plan, asks, true, true, plan.largest_side_total, ask_top);
      draw_side_bars(r, plan, bids, false, true, plan.largest_side_total, bid_top);
      draw_side_bars(r, plan, asks, true, false, plan.largest_side_total, ask_top);
      draw_side_bars(r, plan, bids, false, false, plan.largest_side_total, bid_top);
      return;
  }
}

}  // namespace

void OrderBookTable::draw_row(ui::Renderer& r, const OrderBookColumns& columns,
                              const OrderBookRow& row, ui::Color side_color) {
  const Palette& palette = *columns.palette;
  table_text(r, format_number(row.level.price.value, columns.price_decimals), columns.price_x,
             row.top, kStackedBox, side_color, ui::HorizontalAlignment::Left);
  table_text(r, format_number(row.level.amount.value, columns.amount_decimals), columns.amount_x,
             row.top, kStackedBox, palette[entry::kText], ui::HorizontalAlignment::Right);
  if (columns.total_x)
    table_text(r, format_number(row.total.value, columns.total_decimals), *columns.total_x, row.top,
               kStackedBox, palette[entry::kText], ui::HorizontalAlignment::Right);
}

ui::MouseInteraction OrderBookTable::draw(ui::Renderer& r, const ui::Defaults&, ui::Layout layout,
                                          ui::Point cursor, const ui::Rectangle&) const {
  const ui::Rectangle b = layout.bounds();
  const Palette& palette = *palette_;
  const bool side_by_side = orientation_ == dashboard::Orientation::Horizontal;
  const std::size_t n =
      data::saturating_u64(std::floor((b.height - kReservedHeight) / kTableRowHeight));
  const std::size_t per_side = side_by_side ? n : n / 2;

  PreparedLevels levels =
      prepare_levels(book_->asks, book_->bids, per_side, grouping_, amount_in_quote_units_);
  Side asks = levels.asks.rows();
  Side bids = levels.bids.rows();

  Statistics stats;
  stats.add_side(asks, stats.ask_total);
  stats.add_side(bids, stats.bid_total);
  const unsigned price_decimals = stats.price_precision;
  const unsigned amount_decimals = stats.amount_decimals();
  const unsigned total_decimals = stats.total_decimals();

  BarPlan plan{bar_mode_,
               stats.amount,
               std::max(stats.ask_total, stats.bid_total),
               b.width,
               side_by_side,
               b.x,
               b.x + b.width / 2,
               palette[entry::kRedWash],
               palette[entry::kGreenWash],
               {}};
  const ui::Color ask_color = palette[entry::kRed];
  const ui::Color bid_color = palette[entry::kGreen];
  const ui::Color number_color = palette[entry::kText];

  if (!side_by_side) {
    const float mid_x = b.x + b.width / 2;
    const float mid_y = b.y + b.height / 2;
    const float c = std::round(mid_y - kCentreLift);
    OrderBookColumns columns{price_decimals, amount_decimals, total_decimals, &palette, 0, 0, {}};
    if (b.width >= kWideFrom) {
      columns.price_x = std::max(b.x, mid_x - kWideHalf);
      columns.amount_x = mid_x + kWideAmountOffset;
      columns.total_x = std::min(b.x + b.width, mid_x + kWideHalf);
    } else {
      columns.price_x = std::max(b.x, mid_x - kNarrowHalf);
      columns.amount_x = std::min(b.x + b.width, mid_x + kNarrowHalf);
    }
    auto ask_top = [&](std::size_t i) {
      return c - kSideGap - kTableRowHeight * static_cast<float>(i);
    };
    auto bid_top = [&](std::size_t i) {
      return c + kSideGap + kTableRowHeight * static_cast<float>(i);
    };
    each_with_total(asks, [&](std::size_t i, const data::Order& level, const data::Float& total) {
      draw_row(r, columns, {level, total, ask_top(i)}, ask_color);
    });
    each_with_total(bids, [&](std::size_t i, const data::Order& level, const data::Float& total) {
      draw_row(r, columns, {level, total, bid_top(i)}, bid_color);
    });
    plan.highlight = {false,
                      inside(cursor, b.x, b.y, b.width, b.height) ? std::fabs(cursor.y - mid_y) : 0,
                      mid_y};
    draw_bars(r, plan, asks, bids, ask_top, bid_top);
    return ui::MouseInteraction::Idle;
  }

  const float m = static_cast<float>(std::max(asks.size(), bids.size()));
  const float offset = (b.height - kTableRowHeight * m) / 2;
  const float top = b.y + offset;
  const float char_width = table_char_width(r);
  const float p_width = text_width(stats.price, price_decimals, char_width);
  const float a_width = text_width(stats.amount, amount_decimals, char_width);
  const float t_width = text_width(stats.total, total_decimals, char_width);
  const float pad = std::min(b.width / 20, kMostMargin);
  const float hw = b.width / 2 - pad;
  const int count = hw >= p_width + a_width + t_width + kThreeColumnSpacing ? 3
                    : hw >= p_width + a_width + kTwoColumnSpacing           ? 2
                                                                            : 1;
  const float colw = std::min(hw / static_cast<float>(count), kMostColumnWidth);
  const float mid = b.x + b.width / 2;
  // Right edges of the three columns on each side: the widest value centred in its cell.
  float ask_edges[3] = {mid + pad + (colw + p_width) / 2, mid + pad + colw + (colw + a_width) / 2,
                        mid + pad + 2 * colw + (colw + t_width) / 2};
  float bid_edges[3] = {mid - pad - (colw - p_width) / 2, mid - pad - colw - (colw - a_width) / 2,
                        mid - pad - 2 * colw - (colw - t_width) / 2};
  // A price wider than its cell stays in its own half and keeps its first digits: a bid starts
  // no further left than the pane's edge, an ask no further left than the centre line. One wider
  // than the whole half is cut where the half ends, never drawn over the other side.
  bid_edges[0] = std::max(std::min(bid_edges[0], mid), b.x + p_width);
  ask_edges[0] = std::max(std::min(ask_edges[0], b.x + b.width), mid + p_width);
  const bool cut = p_width > mid - b.x;
  auto row_top = [&](std::size_t i) { return top + kTableRowHeight * static_cast<float>(i); };
  auto side_texts = [&](Side side, const float(&edges)[3], ui::Color price_color) {
    each_with_total(side, [&](std::size_t i, const data::Order& level, const data::Float& total) {
      const float y = row_top(i);
      table_text(r, format_number(level.price.value, price_decimals), edges[0], y, kSideBySideBox,
                 price_color, ui::HorizontalAlignment::Right);
      if (count >= 2)
        table_text(r, format_number(level.amount.value, amount_decimals), edges[1], y,
                   kSideBySideBox, number_color, ui::HorizontalAlignment::Right);
      if (count >= 3)
        table_text(r, format_number(total.value, total_decimals), edges[2], y, kSideBySideBox,
                   number_color, ui::HorizontalAlignment::Right);
    });
  };
  auto in_half = [&](float left, auto draw) {
    if (cut)
      r.with_clip({left, b.y, b.width / 2, b.height}, draw);
    else
      draw();
  };
  in_half(mid, [&] { side_texts(asks, ask_edges, ask_color); });
  in_half(b.x, [&] { side_texts(bids, bid_edges, bid_color); });
  plan.span = b.width / 2 - kCentreGap;
  plan.highlight = {
      true, inside(cursor, b.x, top, b.width, b.height - offset) ? std::fabs(cursor.y - top) : 0,
      0};
  draw_bars(r, plan, asks, bids, row_top, row_top);
  return ui::MouseInteraction::Idle;
}

void OrderBookTable::describe(ui::Description& out, ui::Layout layout) const {
  out.kind = "order_book_table";
  out.bounds = layout.bounds();
}

}  // namespace visualization
