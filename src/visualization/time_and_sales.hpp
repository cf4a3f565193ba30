#pragma once
// The time and sales table: the market's latest trades, newest at the top, one row per trade or
// per run of trades at one price, with as many of five columns (time, side, price, amount, bar)
// as fit. Rows are taken lazily from the newest trade, so only visible rows cost anything.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "data/dashboard/options.hpp"
#include "data/trade.hpp"
#include "src/visualization/theme.hpp"
#include "ui/widget/leaf.hpp"

namespace visualization {

enum class Direction : std::uint8_t { Up, Level, Down, None };

struct TradeRow {
  data::Float price;
  data::Float amount;
  data::Timestamp time;
  std::optional<data::Side> side;
  Direction direction = Direction::None;
};

// Rows newest first; with `accumulate`, consecutive trades at one price (compared at the larger
// of the two precisions, after rounding) form one row.
class AccumulatedTrades {
 public:
  AccumulatedTrades(std::span<const data::Trade> trades, bool accumulate);
  std::optional<TradeRow> next();

 private:
  std::span<const data::Trade> older_;  // not yet visited; the newest is at the back
  bool accumulate_;
  std::optional<TradeRow> pending_;
};

// The rows to show: amounts optionally in quote units, rows below the minimum amount left out.
class TradeRows {
 public:
  TradeRows(std::span<const data::Trade> trades, bool accumulate, double minimum_amount,
            bool amount_in_quote_units)
      : rows_(trades, accumulate),
        minimum_amount_(minimum_amount),
        quote_units_(amount_in_quote_units) {}
  std::optional<TradeRow> next();

 private:
  AccumulatedTrades rows_;
  double minimum_amount_;
  bool quote_units_;
};

// The columns of one draw, left to right, with their widths in logical pixels. The time, side and
// bar columns are so many characters wide; sums are taken in double precision, so that a column
// never lands a pixel off at a fractional width.
struct TradeColumns {
  enum class Time : std::uint8_t { Long, Short, Hidden };
  enum class SideColumn : std::uint8_t { Long, Short, Hidden };
  enum class Bar : std::uint8_t { Wide, Narrow, Hidden };
  float char_width = 0;  // the advance of one character of the table text
  Time time = Time::Long;
  SideColumn side = SideColumn::Long;
  float price_width = 0;
  bool amount_shown = true;
  float amount_width = 0;
  Bar bar = Bar::Wide;

  double time_width() const;
  double side_width() const;
  double bar_width() const;
  double total_width() const;  // of the shown columns
  // Whether the columns and their gaps fit in `width`.
  bool fits(double width) const;
  // The plan for `width`: columns narrowed, then dropped, in a fixed order until they fit.
  static TradeColumns fit(float char_width, float price_width, float amount_width, double width);
};

unsigned count_visible_columns(const TradeColumns& columns);

struct TradeTableSettings {
  double minimum_amount = 0;
  bool highlight = false;
  double highlight_threshold = 0;
  bool accumulate_at_price = false;
  bool amount_in_quote_units = false;
  dashboard::ColorMode color_mode = dashboard::ColorMode::TwoColor;
};

class TradeTable : public ui::LeafWidget<TradeTable> {
 public:
  TradeTable(std::span<const data::Trade> trades, TradeTableSettings settings,
             std::shared_ptr<const Palette> palette, std::int32_t time_offset)
      : trades_(trades), settings_(settings), palette_(std::move(palette)), offset_(time_offset) {}

  ui::MouseInteraction draw(ui::Renderer& renderer, const ui::Defaults& defaults, ui::Layout layout,
                            ui::Point cursor, const ui::Rectangle& viewport) const;
  void describe(ui::Description& out, ui::Layout layout) const;

 private:
  std::span<const data::Trade> trades_;
  TradeTableSettings settings_;
  std::shared_ptr<const Palette> palette_;
  // By value: the table is drawn after the view that built it has returned, when the caller's
  // time settings may be gone.
  std::int32_t offset_;
};

}  // namespace visualization
