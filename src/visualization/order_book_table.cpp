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

// What both layouts draw from: the pane's bounds, each side's rows and their statistics.
struct BookFrame {
  ui::Rectangle b;
  Side asks;
  Side bids;
  Statistics stats;
  unsigned price_decimals = 0;
  unsigned amount_decimals = 0;
  unsigned total_decimals = 0;
};

BookFrame frame_of(const ui::Rectangle& b, Side asks, Side bids) {
  Statistics stats;
  stats.add_side(asks, stats.ask_total);
  stats.add_side(bids, stats.bid_total);
  return {
      b, asks, bids, stats, stats.price_precision, stats.amount_decimals(), stats.total_decimals()};
}

// The bars as the stacked layout lays them; the side-by-side one narrows the span.
BarPlan bar_plan(const BookFrame& f, dashboard::BarMode mode, bool side_by_side,
                 const Palette& palette) {
  const ui::Rectangle& b = f.b;
  return {mode,
          f.stats.amount,
          std::max(f.stats.ask_total, f.stats.bid_total),
          b.width,
          side_by_side,
          b.x,
          b.x + b.width / 2,
          palette.negative_wash(),
          palette.positive_wash(),
          {}};
}

// Price, amount and, where the pane is wide enough, the total, placed about the centre line. The
// texts' widths are measured: where the widest of a column would meet its neighbour (one advance
// apart at least) or pass the pane's edge, the narrow form without the total is tried, then the
// price alone, then nothing, so that no number is drawn over another or cut at the edge.
OrderBookColumns stacked_columns(ui::Renderer& r, const BookFrame& f, const Palette& palette) {
  const ui::Rectangle& b = f.b;
  const float mid_x = b.x + b.width / 2;
  const float right = b.x + b.width;
  const float char_width = table_char_width(r);
  const float p_width = text_width(f.stats.price, f.price_decimals, char_width);
  const float a_width = text_width(f.stats.amount, f.amount_decimals, char_width);
  const float t_width = text_width(f.stats.total, f.total_decimals, char_width);
  const float gap = char_width;
  OrderBookColumns columns{
      f.price_decimals, f.amount_decimals, f.total_decimals, &palette, {}, {}, {}};
  const float wide_price = std::max(b.x, mid_x - kWideHalf);
  const float wide_amount = mid_x + kWideAmountOffset;
  const float wide_total = std::min(right, mid_x + kWideHalf);
  if (b.width >= kWideFrom && wide_price + p_width + gap <= wide_amount - a_width &&
      wide_amount + gap <= wide_total - t_width) {
    columns.price_x = wide_price;
    columns.amount_x = wide_amount;
    columns.total_x = wide_total;
    return columns;
  }
  const float narrow_price = std::max(b.x, mid_x - kNarrowHalf);
  const float narrow_amount = std::min(right, mid_x + kNarrowHalf);
  if (narrow_price + p_width + gap <= narrow_amount - a_width) {
    columns.price_x = narrow_price;
    columns.amount_x = narrow_amount;
  } else if (narrow_price + p_width <= right) {
    columns.price_x = narrow_price;
  }
  return columns;
}

// Asks above the middle and bids below it, the best of each nearest to it.
void draw_stacked(ui::Renderer& r, const BookFrame& f, const Palette& palette, ui::Point cursor,
                  BarPlan plan) {
  const ui::Rectangle& b = f.b;
  const float mid_y = b.y + b.height / 2;
  const float c = std::round(mid_y - kCentreLift);
  const OrderBookColumns columns = stacked_columns(r, f, palette);
  auto ask_top = [&](std::size_t i) {
    return c - kSideGap - kTableRowHeight * static_cast<float>(i);
  };
  auto bid_top = [&](std::size_t i) {
    return c + kSideGap + kTableRowHeight * static_cast<float>(i);
  };
  const ui::Color ask_color = palette.negative();
  const ui::Color bid_color = palette.positive();
  each_with_total(f.asks, [&](std::size_t i, const data::Order& level, const data::Float& total) {
    OrderBookTable::draw_row(r, columns, {level, total, ask_top(i)}, ask_color);
  });
  each_with_total(f.bids, [&](std::size_t i, const data::Order& level, const data::Float& total) {
    OrderBookTable::draw_row(r, columns, {level, total, bid_top(i)}, bid_color);
  });
  plan.highlight = {
      false, inside(cursor, b.x, b.y, b.width, b.height) ? std::fabs(cursor.y - mid_y) : 0, mid_y};
  draw_bars(r, plan, f.asks, f.bids, ask_top, bid_top);
}

// The side-by-side layout's rows and columns: as many of price, amount and total as fit in each
// half, each column's right edge, bids mirrored left of the centre line.
struct SideBySideColumns {
  float top = 0;     // of the first row
  float offset = 0;  // of the first row below the pane's top
  int count = 1;     // columns shown: the price, then the amount, then the total
  float ask_edges[3] = {};
  float bid_edges[3] = {};
  bool cut = false;  // a price wider than its half: each half clips its own texts

  float row_top(std::size_t i) const { return top + kTableRowHeight * static_cast<float>(i); }
};

SideBySideColumns side_by_side_columns(ui::Renderer& r, const BookFrame& f) {
  const ui::Rectangle& b = f.b;
  SideBySideColumns out;
  const float m = static_cast<float>(std::max(f.asks.size(), f.bids.size()));
  out.offset = (b.height - kTableRowHeight * m) / 2;
  out.top = b.y + out.offset;
  const float char_width = table_char_width(r);
  const float p_width = text_width(f.stats.price, f.price_decimals, char_width);
  const float a_width = text_width(f.stats.amount, f.amount_decimals, char_width);
  const float t_width = text_width(f.stats.total, f.total_decimals, char_width);
  const float pad = std::min(b.width / 20, kMostMargin);
  const float hw = b.width / 2 - pad;
  out.count = hw >= p_width + a_width + t_width + kThreeColumnSpacing ? 3
              : hw >= p_width + a_width + kTwoColumnSpacing           ? 2
                                                                      : 1;
  const float colw = std::min(hw / static_cast<float>(out.count), kMostColumnWidth);
  const float mid = b.x + b.width / 2;
  // Right edges of the three columns on each side: the widest value centred in its cell.
  out.ask_edges[0] = mid + pad + (colw + p_width) / 2;
  out.ask_edges[1] = mid + pad + colw + (colw + a_width) / 2;
  out.ask_edges[2] = mid + pad + 2 * colw + (colw + t_width) / 2;
  out.bid_edges[0] = mid - pad - (colw - p_width) / 2;
  out.bid_edges[1] = mid - pad - colw - (colw - a_width) / 2;
  out.bid_edges[2] = mid - pad - 2 * colw - (colw - t_width) / 2;
  // A price wider than its cell stays in its own half and keeps its first digits: a bid starts
  // no further left than the pane's edge, an ask no further left than the centre line. One wider
  // than the whole half is cut where the half ends, never drawn over the other side.
  out.bid_edges[0] = std::max(std::min(out.bid_edges[0], mid), b.x + p_width);
  out.ask_edges[0] = std::max(std::min(out.ask_edges[0], b.x + b.width), mid + p_width);
  out.cut = p_width > mid - b.x;
  return out;
}

void draw_side_texts(ui::Renderer& r, const BookFrame& f, const SideBySideColumns& columns,
                     Side side, const float (&edges)[3], ui::Color price_color,
                     ui::Color number_color) {
  each_with_total(side, [&](std::size_t i, const data::Order& level, const data::Float& total) {
    const float y = columns.row_top(i);
    table_text(r, format_number(level.price.value, f.price_decimals), edges[0], y, kSideBySideBox,
               price_color, ui::HorizontalAlignment::Right);
    if (columns.count >= 2)
      table_text(r, format_number(level.amount.value, f.amount_decimals), edges[1], y,
                 kSideBySideBox, number_color, ui::HorizontalAlignment::Right);
    if (columns.count >= 3)
      table_text(r, format_number(total.value, f.total_decimals), edges[2], y, kSideBySideBox,
                 number_color, ui::HorizontalAlignment::Right);
  });
}

// Asks right of the centre line and bids left of it, the best of each in the top row.
void draw_side_by_side(ui::Renderer& r, const BookFrame& f, const Palette& palette,
                       ui::Point cursor, BarPlan plan) {
  const ui::Rectangle& b = f.b;
  const SideBySideColumns columns = side_by_side_columns(r, f);
  const float mid = b.x + b.width / 2;
  auto in_half = [&](float left, auto draw) {
    if (columns.cut)
      r.with_clip({left, b.y, b.width / 2, b.height}, draw);
    else
      draw();
  };
  in_half(mid, [&] {
    draw_side_texts(r, f, columns, f.asks, columns.ask_edges, palette.negative(), palette.text());
  });
  in_half(b.x, [&] {
    draw_side_texts(r, f, columns, f.bids, columns.bid_edges, palette.positive(), palette.text());
  });
  plan.span = b.width / 2 - kCentreGap;
  plan.highlight = {true,
                    inside(cursor, b.x, columns.top, b.width, b.height - columns.offset)
                        ? std::fabs(cursor.y - columns.top)
                        : 0,
                    0};
  auto row_top = [&](std::size_t i) { return columns.row_top(i); };
  draw_bars(r, plan, f.asks, f.bids, row_top, row_top);
}

}  // namespace

void OrderBookTable::draw_row(ui::Renderer& r, const OrderBookColumns& columns,
                              const OrderBookRow& row, ui::Color side_color) {
  const Palette& palette = *columns.palette;
  if (columns.price_x)
    table_text(r, format_number(row.level.price.value, columns.price_decimals), *columns.price_x,
               row.top, kStackedBox, side_color, ui::HorizontalAlignment::Left);
  if (columns.amount_x)
    table_text(r, format_number(row.level.amount.value, columns.amount_decimals), *columns.amount_x,
               row.top, kStackedBox, palette.text(), ui::HorizontalAlignment::Right);
  if (columns.total_x)
    table_text(r, format_number(row.total.value, columns.total_decimals), *columns.total_x, row.top,
               kStackedBox, palette.text(), ui::HorizontalAlignment::Right);
}

ui::MouseInteraction OrderBookTable::draw(ui::Renderer& r, const ui::Defaults&, ui::Layout layout,
                                          ui::Point cursor, const ui::Rectangle&) const {
  const ui::Rectangle b = layout.bounds();
  const bool side_by_side = orientation_ == dashboard::Orientation::Horizontal;
  const std::size_t n =
      data::saturating_u64(std::floor((b.height - kReservedHeight) / kTableRowHeight));
  const std::size_t per_side = side_by_side ? n : n / 2;
  const PreparedLevels levels =
      prepare_levels(book_->asks, book_->bids, per_side, grouping_, amount_in_quote_units_);
  const BookFrame frame = frame_of(b, levels.asks.rows(), levels.bids.rows());
  const Palette& palette = *palette_;
  const BarPlan plan = bar_plan(frame, bar_mode_, side_by_side, palette);
  if (side_by_side)
    draw_side_by_side(r, frame, palette, cursor, plan);
  else
    draw_stacked(r, frame, palette, cursor, plan);
  return ui::MouseInteraction::Idle;
}

void OrderBookTable::describe(ui::Description& out, ui::Layout layout) const {
  out.kind = "order_book_table";
  out.bounds = layout.bounds();
}

}  // namespace visualization
