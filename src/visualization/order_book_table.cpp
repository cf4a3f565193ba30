#include "src/visualization/order_book_table.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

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
constexpr float kColumnSpacing = 20;
constexpr float kTwoColumnSpacing = 2 * kColumnSpacing;
constexpr float kThreeColumnSpacing = 3 * kColumnSpacing;
constexpr float kMostColumnWidth = 100;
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

// How wide each column's widest number is drawn, and the advance of one character, which also
// keeps neighbouring numbers apart. The default font is monospaced, so a text's width is its
// character count times the advance.
struct ColumnWidths {
  float advance = 0;
  float price = 0;
  float amount = 0;
  float total = 0;
};

float text_width(double value, unsigned decimals, float advance) {
  return static_cast<float>(format_number(value, decimals).size()) * advance;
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
  ColumnWidths widths;
};

BookFrame frame_of(ui::Renderer& r, const ui::Rectangle& b, Side asks, Side bids) {
  Statistics stats;
  stats.add_side(asks, stats.ask_total);
  stats.add_side(bids, stats.bid_total);
  BookFrame f{
      b, asks, bids, stats, stats.price_precision, stats.amount_decimals(), stats.total_decimals(),
      {}};
  const float advance = table_char_width(r);
  f.widths = {advance, text_width(stats.price, f.price_decimals, advance),
              text_width(stats.amount, f.amount_decimals, advance),
              text_width(stats.total, f.total_decimals, advance)};
  return f;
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

// Price, amount and total, placed about the centre line: the price left-aligned at the table's
// left edge, the total right-aligned at its right edge and the amount right-aligned 20 px right
// of the centre, moved only as far as its neighbours need. The table is 285 px wide (170 without
// the total), wider where its numbers need more to stand the column spacing apart, and never
// wider than the pane; in a narrow pane the spacing shrinks to one advance. Where the pane cannot
// hold every column whole, the total is left out, then the amount, then the price, so that no
// number is drawn over another or cut.
OrderBookColumns stacked_columns(const BookFrame& f, const Palette& palette) {
  const ui::Rectangle& b = f.b;
  const float mid_x = b.x + b.width / 2;
  const ColumnWidths& w = f.widths;
  OrderBookColumns columns{.price_decimals = f.price_decimals,
                           .amount_decimals = f.amount_decimals,
                           .total_decimals = f.total_decimals,
                           .palette = &palette,
                           .price_x = {},
                           .amount_x = {},
                           .total_x = {},
                           .price_width = w.price,
                           .amount_width = w.amount,
                           .total_width = w.total};
  // The table's edges for `numbers` px of numbers with `gaps` spaces between them, and the space
  // each gap gets; none when not even an advance is left per gap.
  struct Span {
    float left, right, gap;
  };
  auto span = [&](float half, float numbers, float gaps) -> std::optional<Span> {
    const float width = std::min(b.width, std::max(2 * half, numbers + gaps * kColumnSpacing));
    const float gap = std::min(kColumnSpacing, (width - numbers) / gaps);
    if (!(gap >= w.advance)) return std::nullopt;
    return Span{mid_x - width / 2, mid_x + width / 2, gap};
  };
  if (const auto s = span(kWideHalf, w.price + w.amount + w.total, 2)) {
    columns.price_x = s->left;
    columns.amount_x = std::clamp(mid_x + kWideAmountOffset, s->left + w.price + s->gap + w.amount,
                                  s->right - w.total - s->gap);
    columns.total_x = s->right;
  } else if (const auto s = span(kNarrowHalf, w.price + w.amount, 1)) {
    columns.price_x = s->left;
    columns.amount_x = s->right;
  } else if (w.price <= b.width) {
    columns.price_x = std::max(b.x, std::min(mid_x - kNarrowHalf, b.x + b.width - w.price));
  }
  return columns;
}

// Asks above the middle and bids below it, the best of each nearest to it.
void draw_stacked(ui::Renderer& r, const BookFrame& f, const Palette& palette, ui::Point cursor,
                  BarPlan plan) {
  const ui::Rectangle& b = f.b;
  const float mid_y = b.y + b.height / 2;
  const float c = std::round(mid_y - kCentreLift);
  const OrderBookColumns columns = stacked_columns(f, palette);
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

// The side-by-side layout's rows and columns: as many of price, amount and total as fit whole in
// each half, each column's right edge, bids mirrored left of the centre line.
struct SideBySideColumns {
  float top = 0;     // of the first row
  float offset = 0;  // of the first row below the pane's top
  int count = 0;     // columns shown: the price, then the amount, then the total
  float ask_edges[3] = {};
  float bid_edges[3] = {};

  float row_top(std::size_t i) const { return top + kTableRowHeight * static_cast<float>(i); }
};

// Columns shown in a half of `room` px: the total goes first, then the amount, then the price.
int side_by_side_count(float room, const ColumnWidths& w) {
  if (room >= w.price + w.amount + w.total + kThreeColumnSpacing) return 3;
  if (room >= w.price + w.amount + kTwoColumnSpacing) return 2;
  return room >= w.price ? 1 : 0;
}

SideBySideColumns side_by_side_columns(const BookFrame& f) {
  const ui::Rectangle& b = f.b;
  SideBySideColumns out;
  const float m = static_cast<float>(std::max(f.asks.size(), f.bids.size()));
  out.offset = (b.height - kTableRowHeight * m) / 2;
  out.top = b.y + out.offset;
  const ColumnWidths& w = f.widths;
  const float pad = std::min(b.width / 20, kMostMargin);
  const float hw = b.width / 2 - pad;
  out.count = side_by_side_count(hw, w);
  if (out.count == 0) return out;
  // Cells of one width running outward from the centre, each number centred in its cell: 100 px
  // wide, or the widest number and the spacing a column is given where that is wider, and never
  // wider than an equal share of the half. Where a number would then come nearer than an advance
  // to its cell's edge, each cell is its own number and an equal share of the room the numbers
  // leave, which is at least the spacing.
  const float texts[3] = {w.price, w.amount, w.total};
  const auto count = static_cast<std::size_t>(out.count);
  const float widest = *std::max_element(texts, texts + count);
  const float colw =
      std::min(hw / static_cast<float>(count), std::max(kMostColumnWidth, widest + kColumnSpacing));
  float cells[3] = {};
  float numbers = 0;
  bool crowded = false;
  for (std::size_t i = 0; i < count; ++i) {
    cells[i] = colw;
    numbers += texts[i];
    crowded = crowded || texts[i] + w.advance > colw;
  }
  if (crowded)
    for (std::size_t i = 0; i < count; ++i)
      cells[i] = texts[i] + (hw - numbers) / static_cast<float>(count);
  const float mid = b.x + b.width / 2;
  float from_centre = pad;
  for (std::size_t i = 0; i < count; ++i) {
    out.ask_edges[i] = mid + from_centre + (cells[i] + texts[i]) / 2;
    out.bid_edges[i] = mid - from_centre - (cells[i] - texts[i]) / 2;
    from_centre += cells[i];
  }
  return out;
}

// A text box as wide as the column's widest number, and never narrower than the layout's box.
float box_for(float widest, float box) { return std::max(box, widest); }

void draw_side_texts(ui::Renderer& r, const BookFrame& f, const SideBySideColumns& columns,
                     Side side, const float (&edges)[3], ui::Color price_color,
                     ui::Color number_color) {
  if (columns.count == 0) return;
  const ColumnWidths& w = f.widths;
  each_with_total(side, [&](std::size_t i, const data::Order& level, const data::Float& total) {
    const float y = columns.row_top(i);
    table_text(r, format_number(level.price.value, f.price_decimals), edges[0], y,
               box_for(w.price, kSideBySideBox), price_color, ui::HorizontalAlignment::Right);
    if (columns.count >= 2)
      table_text(r, format_number(level.amount.value, f.amount_decimals), edges[1], y,
                 box_for(w.amount, kSideBySideBox), number_color, ui::HorizontalAlignment::Right);
    if (columns.count >= 3)
      table_text(r, format_number(total.value, f.total_decimals), edges[2], y,
                 box_for(w.total, kSideBySideBox), number_color, ui::HorizontalAlignment::Right);
  });
}

// Asks right of the centre line and bids left of it, the best of each in the top row.
void draw_side_by_side(ui::Renderer& r, const BookFrame& f, const Palette& palette,
                       ui::Point cursor, BarPlan plan) {
  const ui::Rectangle& b = f.b;
  const SideBySideColumns columns = side_by_side_columns(f);
  draw_side_texts(r, f, columns, f.asks, columns.ask_edges, palette.negative(), palette.text());
  draw_side_texts(r, f, columns, f.bids, columns.bid_edges, palette.positive(), palette.text());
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
               row.top, box_for(columns.price_width, kStackedBox), side_color,
               ui::HorizontalAlignment::Left);
  if (columns.amount_x)
    table_text(r, format_number(row.level.amount.value, columns.amount_decimals), *columns.amount_x,
               row.top, box_for(columns.amount_width, kStackedBox), palette.text(),
               ui::HorizontalAlignment::Right);
  if (columns.total_x)
    table_text(r, format_number(row.total.value, columns.total_decimals), *columns.total_x, row.top,
               box_for(columns.total_width, kStackedBox), palette.text(),
               ui::HorizontalAlignment::Right);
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
  const BookFrame frame = frame_of(r, b, levels.asks.rows(), levels.bids.rows());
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
