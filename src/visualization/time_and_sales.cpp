#include "src/visualization/time_and_sales.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "data/number_text.hpp"
#include "src/visualization/numbers.hpp"
#include "src/visualization/table_widget.hpp"

namespace visualization {

namespace {

constexpr float kWashHeight = 13;
constexpr double kColumnGap = 13;
constexpr double kEdge = 5;
constexpr double kMostGap = 26;
constexpr double kLeastBarSpace = 13;
// Column widths in characters: "%H:%M:%S.%3f", "%H:%M:%S", "Bid", "B", and the two bars.
constexpr double kLongTime = 12;
constexpr double kShortTime = 8;
constexpr double kLongSide = 3;
constexpr double kShortSide = 1;
constexpr double kWideBar = 12;
constexpr double kNarrowBar = 6;
constexpr float kNeutralWashAlpha = 0.2f;

// Prices compared at `precision` decimals after rounding: truncating would put 0.28 and 0.29 on
// one key (0.29 x 100 is 28.999999999999996).
bool same_price(double a, double b, std::uint8_t precision) {
  double scale = decimal_scale(precision);
  double ka = std::round(a * scale);
  double kb = std::round(b * scale);
  return ka == kb;  // NaN never matches
}

Direction compare(double row, double older) {
  if (row > older) return Direction::Up;
  if (row == older) return Direction::Level;
  if (row < older) return Direction::Down;
  return Direction::None;
}

TradeRow row_of(const data::Trade& t) {
  return TradeRow{t.price, t.amount, t.time, t.side, Direction::None};
}

}  // namespace

AccumulatedTrades::AccumulatedTrades(std::span<const data::Trade> trades, bool accumulate)
    : older_(trades), accumulate_(accumulate) {
  if (!older_.empty()) {
    pending_ = row_of(older_.back());
    older_ = older_.first(older_.size() - 1);
  }
}

std::optional<TradeRow> AccumulatedTrades::next() {
  if (!pending_) return std::nullopt;
  TradeRow row = *pending_;
  pending_.reset();
  while (!older_.empty()) {
    const data::Trade& t = older_.back();
    older_ = older_.first(older_.size() - 1);
    std::uint8_t p = std::max(row.price.precision, t.price.precision);
    if (accumulate_ && same_price(row.price.value, t.price.value, p)) {
      row.amount.value += t.amount.value;
      row.amount.precision = std::max(row.amount.precision, t.amount.precision);
      continue;
    }
    row.direction = compare(row.price.value, t.price.value);
    pending_ = row_of(t);
    return row;
  }
  return row;
}

std::optional<TradeRow> TradeRows::next() {
  while (auto row = rows_.next()) {
    if (quote_units_) {
      row->amount = data::Float{row->price.value * row->amount.value,
                                std::max(row->amount.precision, row->price.precision)};
    }
    if (row->amount.value >= minimum_amount_) return row;
  }
  return std::nullopt;
}

double TradeColumns::time_width() const {
  return (time == Time::Long ? kLongTime : time == Time::Short ? kShortTime : 0) * char_width;
}
double TradeColumns::side_width() const {
  return (side == SideColumn::Long    ? kLongSide
          : side == SideColumn::Short ? kShortSide
                                      : 0) *
         char_width;
}
double TradeColumns::bar_width() const {
  return (bar == Bar::Wide ? kWideBar : bar == Bar::Narrow ? kNarrowBar : 0) * char_width;
}
double TradeColumns::total_width() const {
  return time_width() + side_width() + price_width + (amount_shown ? amount_width : 0) +
         bar_width();
}

unsigned count_visible_columns(const TradeColumns& c) {
  return (c.time != TradeColumns::Time::Hidden) + (c.side != TradeColumns::SideColumn::Hidden) + 1 +
         c.amount_shown + (c.bar != TradeColumns::Bar::Hidden);
}

bool TradeColumns::fits(double width) const {
  double gaps = kColumnGap * std::max<int>(static_cast<int>(count_visible_columns(*this)) - 1, 0);
  return total_width() + gaps + kEdge <= width;
}

TradeColumns TradeColumns::fit(float char_width, float price_width, float amount_width,
                               double width) {
  TradeColumns c;
  c.char_width = char_width;
  c.price_width = price_width;
  c.amount_width = amount_width;
  using Step = void (*)(TradeColumns&);
  static constexpr Step kSteps[] = {
      [](TradeColumns& p) { p.time = Time::Short; },
      [](TradeColumns& p) { p.side = SideColumn::Short; },
      [](TradeColumns& p) { p.bar = Bar::Narrow; },
      [](TradeColumns& p) { p.side = SideColumn::Hidden; },
      [](TradeColumns& p) { p.bar = Bar::Hidden; },
      [](TradeColumns& p) { p.time = Time::Hidden; },
      [](TradeColumns& p) { p.amount_shown = false; },
  };
  for (Step step : kSteps) {
    if (c.fits(width)) break;
    step(c);
  }
  return c;
}

namespace {

struct RowColors {
  ui::Color text;
  ui::Color wash;
};

RowColors row_colors(const Palette& p, dashboard::ColorMode mode, const TradeRow& row,
                     const RowColors& above) {
  const bool four = mode == dashboard::ColorMode::FourColor;
  const RowColors green{p.positive(), p.positive_wash()};
  const RowColors red{p.negative(), p.negative_wash()};
  const RowColors sell_on_up = four ? RowColors{p.fourth_signal(), p.fourth_signal_wash()} : green;
  const RowColors buy_on_down = four ? RowColors{p.third_signal(), p.third_signal_wash()} : red;
  const bool buy = row.side == data::Side::Bid;
  const bool sell = row.side == data::Side::Ask;
  switch (row.direction) {
    case Direction::Up:
      return sell ? sell_on_up : green;
    case Direction::Level:
      if (buy) return {p.positive_soft(), p.positive_wash()};
      if (sell) return {p.negative_soft(), p.negative_wash()};
      return above;
    case Direction::Down:
      return buy ? buy_on_down : red;
    case Direction::None:
      break;
  }
  return {p.text(), p.dim_text().with_alpha(kNeutralWashAlpha)};
}

// "%H:%M:%S.%3f" or "%H:%M:%S" of a UTC time moved by `offset` seconds; milliseconds truncated.
// Whole seconds and the fraction are taken apart first, so no time near the end of the range
// overflows when the offset is added.
std::string_view clock_text(data::Timestamp time, std::int32_t offset, bool with_millis,
                            std::array<char, 24>& buffer) {
  constexpr std::int64_t kNanos = 1'000'000'000, kDay = 86'400;
  const std::int64_t ns = time.time_since_epoch().count();
  std::int64_t seconds = ns / kNanos;
  std::int64_t fraction = ns % kNanos;
  if (fraction < 0) {
    fraction += kNanos;
    --seconds;
  }
  const std::int64_t of_day = ((seconds + offset) % kDay + kDay) % kDay;
  const int h = static_cast<int>(of_day / 3600), m = static_cast<int>(of_day / 60 % 60),
            s = static_cast<int>(of_day % 60), ms = static_cast<int>(fraction / 1'000'000);
  int n = with_millis
              ? std::snprintf(buffer.data(), buffer.size(), "%02d:%02d:%02d.%03d", h, m, s, ms)
              : std::snprintf(buffer.data(), buffer.size(), "%02d:%02d:%02d", h, m, s);
  return std::string_view(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string_view side_text(const std::optional<data::Side>& side, bool long_form) {
  if (side == data::Side::Ask) return long_form ? "Ask" : "A";
  if (side == data::Side::Bid) return long_form ? "Bid" : "B";
  return "-";
}

// The rows that fit, newest first, in a buffer kept between draws.
std::span<const TradeRow> take_rows(TradeRows source, std::size_t n) {
  thread_local std::vector<TradeRow> rows;
  rows.clear();
  while (rows.size() < n) {
    auto row = source.next();
    if (!row) break;
    rows.push_back(*row);
  }
  return rows;
}

// The columns of one draw: which are shown, where each starts, and how their numbers print.
struct TradeLayout {
  TradeColumns columns;
  unsigned price_decimals = 0;
  unsigned amount_decimals = 0;
  double largest_amount = 0;
  float time_x = 0;
  float side_x = 0;
  float price_x = 0;
  float amount_x = 0;
  bool price_shown = true;
  bool bar_shown = false;
  float bar_space = 0;
};

// The statistics of the columns come from the rows shown only.
TradeLayout layout_columns(ui::Renderer& r, std::span<const TradeRow> rows,
                           const ui::Rectangle& b) {
  std::uint8_t price_precision = 0, amount_precision = 0;
  double largest_price = 0, largest_amount = 0;
  for (const TradeRow& row : rows) {
    price_precision = std::max(price_precision, row.price.precision);
    amount_precision = std::max(amount_precision, row.amount.precision);
    keep_largest(largest_price, row.price.value);
    keep_largest(largest_amount, row.amount.value);
  }
  TradeLayout l;
  l.price_decimals = price_precision;
  l.amount_decimals = column_decimals(largest_amount, amount_precision);
  l.largest_amount = largest_amount;
  const float char_width = table_char_width(r);
  const float price_width =
      static_cast<float>(format_number(largest_price, l.price_decimals).size()) * char_width;
  const float amount_width =
      static_cast<float>(format_number(largest_amount, l.amount_decimals).size()) * char_width;

  // Positions are summed in double precision and each start floored once: a single-precision
  // sum can fall a hair short of a whole pixel at a fractional width and floor one pixel left.
  const double x = b.x;
  const double W = b.width;
  l.columns = TradeColumns::fit(char_width, price_width, amount_width, W);
  const TradeColumns& columns = l.columns;
  const unsigned count = count_visible_columns(columns);
  const double free = W - columns.total_width();
  const double k = std::max<int>(static_cast<int>(count) - 1, 1);
  l.bar_shown = columns.bar != TradeColumns::Bar::Hidden;
  const double gap = l.bar_shown ? std::min((free - kEdge) / k, kMostGap) : (free - 2 * kEdge) / k;

  // Column starts, left to right.
  double q = x + kEdge;
  l.time_x = static_cast<float>(x + kEdge);
  if (columns.time != TradeColumns::Time::Hidden) q = x + kEdge + columns.time_width() + gap;
  l.side_x = static_cast<float>(std::floor(q));
  if (columns.side != TradeColumns::SideColumn::Hidden) q += columns.side_width() + gap;
  if (count == 1) {
    // Alone, the price is centred, but never starts left of the pane; one wider than the pane is
    // left out, as every column that does not fit whole, never cut into another price.
    l.price_x = static_cast<float>(std::max(x + W / 2 - price_width / 2.0, x));
    l.price_shown = price_width <= W;
  } else {
    l.price_x = static_cast<float>(std::floor(q));
    q += price_width + gap;
  }
  l.amount_x = static_cast<float>(std::floor(q));
  // The bars take what the columns and gaps leave: the bar column's own width, plus what the
  // gaps leave over where they stop growing. Taken from the widths, not from the running
  // position: gaps of a third of a pixel add up a hair past the whole pixel and floor one short.
  const double spare = l.bar_shown ? std::max(free - kEdge - k * kMostGap, 0.0) : 0.0;
  l.bar_space =
      static_cast<float>(std::max(std::floor(columns.bar_width() + spare), kLeastBarSpace));
  return l;
}

// One row's wash, texts and bar, at `y`.
void draw_trade_row(ui::Renderer& r, const TradeLayout& l, const TradeRow& row,
                    const ui::Rectangle& b, float y, const RowColors& colors, bool washed,
                    std::int32_t offset, std::array<char, 24>& clock) {
  const TradeColumns& columns = l.columns;
  if (washed) filled_rectangle(r, {b.x, y, b.width, kWashHeight}, colors.wash);
  if (columns.time != TradeColumns::Time::Hidden)
    table_text(r, clock_text(row.time, offset, columns.time == TradeColumns::Time::Long, clock),
               l.time_x, y, static_cast<float>(columns.time_width()), colors.text,
               ui::HorizontalAlignment::Left);
  if (columns.side != TradeColumns::SideColumn::Hidden)
    table_text(r, side_text(row.side, columns.side == TradeColumns::SideColumn::Long), l.side_x, y,
               static_cast<float>(columns.side_width()), colors.text,
               ui::HorizontalAlignment::Left);
  if (l.price_shown)
    table_text(r, format_number(row.price.value, l.price_decimals), l.price_x + columns.price_width,
               y, columns.price_width, colors.text, ui::HorizontalAlignment::Right);
  if (columns.amount_shown)
    table_text(r, format_number(row.amount.value, l.amount_decimals),
               l.amount_x + columns.amount_width, y, columns.amount_width, colors.text,
               ui::HorizontalAlignment::Right);
  if (l.bar_shown) {
    // Single precision, as the bar space is.
    const float length =
        std::round(to_f32(row.amount.value) / to_f32(l.largest_amount) * l.bar_space);
    if (length > 0)
      filled_rectangle(r, {b.x + b.width - length, y, length, kWashHeight}, colors.wash);
  }
}

}  // namespace

ui::MouseInteraction TradeTable::draw(ui::Renderer& r, const ui::Defaults&, ui::Layout layout,
                                      ui::Point, const ui::Rectangle&) const {
  const ui::Rectangle b = layout.bounds();
  const std::size_t n = data::saturating_u64(std::floor(b.height / kTableRowHeight));
  if (n == 0) return ui::MouseInteraction::Idle;
  // Only as many rows as fit are taken.
  const std::span<const TradeRow> rows =
      take_rows(TradeRows(trades_, settings_.accumulate_at_price, settings_.minimum_amount,
                          settings_.amount_in_quote_units),
                n);
  if (rows.empty()) return ui::MouseInteraction::Idle;
  const TradeLayout columns = layout_columns(r, rows, b);

  const Palette& palette = *palette_;
  RowColors above{palette.text(), palette.dim_text()};
  std::array<char, 24> clock;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TradeRow& row = rows[i];
    const RowColors colors = row_colors(palette, settings_.color_mode, row, above);
    above = colors;
    const bool washed = settings_.highlight && row.amount.value >= settings_.highlight_threshold;
    draw_trade_row(r, columns, row, b, b.y + kTableRowHeight * static_cast<float>(i), colors,
                   washed, offset_, clock);
  }
  return ui::MouseInteraction::Idle;
}

void TradeTable::describe(ui::Description& out, ui::Layout layout) const {
  out.kind = "trade_table";
  out.bounds = layout.bounds();
}

}  // namespace visualization
