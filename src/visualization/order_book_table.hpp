#pragma once
// The order book drawn as a table: asks and bids as rows of price, amount and running total,
// stacked around the middle or side by side, with optional translucent depth bars that the
// cursor highlights down to its depth. Rebuilt on every view; each draw recomputes everything.
#include <memory>
#include <optional>
#include <vector>

#include "data/dashboard/options.hpp"
#include "data/order_book.hpp"
#include "src/visualization/theme.hpp"
#include "ui/widget/leaf.hpp"

namespace visualization {

// What every row of the stacked layout shares. A column that does not fit whole is hidden.
struct OrderBookColumns {
  unsigned price_decimals = 0;
  unsigned amount_decimals = 0;
  unsigned total_decimals = 0;
  const Palette* palette = nullptr;
  std::optional<float> price_x;   // left edge of the price text; none hides the column
  std::optional<float> amount_x;  // right edge of the amount text; none hides the column
  std::optional<float> total_x;   // right edge of the total text; none hides the column
  // The widest number of each column as drawn: a text's box is never narrower.
  float price_width = 0;
  float amount_width = 0;
  float total_width = 0;
};

struct OrderBookRow {
  data::Order level;
  data::Float total;
  float top = 0;
};

class OrderBookTable : public ui::LeafWidget<OrderBookTable> {
 public:
  OrderBookTable(const data::OrderBook& book, std::optional<data::Float> grouping,
                 dashboard::BarMode bar_mode, dashboard::Orientation orientation,
                 bool amount_in_quote_units, std::shared_ptr<const Palette> palette)
      : book_(&book),
        grouping_(grouping),
        bar_mode_(bar_mode),
        orientation_(orientation),
        amount_in_quote_units_(amount_in_quote_units),
        palette_(std::move(palette)) {}

  ui::MouseInteraction draw(ui::Renderer& renderer, const ui::Defaults& defaults, ui::Layout layout,
                            ui::Point cursor, const ui::Rectangle& viewport) const;
  void describe(ui::Description& out, ui::Layout layout) const;

  // Appends the texts of one stacked row: price, amount and, when shown, the total.
  static void draw_row(ui::Renderer& renderer, const OrderBookColumns& columns,
                       const OrderBookRow& row, ui::Color side_color);

 private:
  const data::OrderBook* book_;
  std::optional<data::Float> grouping_;
  dashboard::BarMode bar_mode_;
  dashboard::Orientation orientation_;
  bool amount_in_quote_units_;
  std::shared_ptr<const Palette> palette_;
};

}  // namespace visualization
