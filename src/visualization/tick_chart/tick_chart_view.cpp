/*
 * Brings the pane's merged series up to date with the trade and spread lists, then lays them out
 * as stacked rows over a tick index axis. The merge has to come first, because building the chart
 * dereferences the series and reads the tick count stored just before. Messages from the chart are
 * wrapped as module messages on their way out.
 */
#include "src/visualization/tick_chart/tick_chart_view.hpp"

#include <algorithm>
#include <memory>

#include "chart/elements/bar_element.hpp"
#include "chart/elements/tick_elements.hpp"
#include "src/visualization/chart_pane.hpp"
#include "ui/canvas/canvas.hpp"

namespace visualization {

namespace {
constexpr float kPricePadding = 50;
constexpr float kMarkerSize = 6;
constexpr std::uint8_t kAmountBarWidth = 1;

template <class T>
chart::Series<T> in_order(const TickList<T>& series) {
  // The items are a span into the list's own storage, which a later merge may move.
  return {series.items(), TickSeries::kAscending};
}
}  // namespace

chart::Chart<chart::IndexAxis> tick_chart(TickChart& pane, bool focused, const Palette& palette) {
  const TickSeries& series = *pane.series;
  const bool markers = pane.draw_mode == dashboard::DrawMode::MarkersOnly;
  std::vector<chart::Row<chart::IndexAxis>> rows;

  auto price = price_row<chart::IndexAxis>(kPricePadding);
  price.elements.push_back(
      std::make_unique<chart::LineElement>(in_order(series.ask_line), palette.negative(), true));
  price.elements.push_back(
      std::make_unique<chart::LineElement>(in_order(series.bid_line), palette.positive(), true));
  if (markers)
    price.elements.push_back(std::make_unique<chart::MarkerElement>(
        in_order(series.trades), palette.strong_text(), kMarkerSize, false));
  rows.push_back(std::move(price));

  if (pane.spread_mode != dashboard::SpreadMode::Hidden) {
    auto spread = lower_row<chart::IndexAxis>();
    const bool amount = pane.spread_mode == dashboard::SpreadMode::Amount;
    // Both series are filled by the merge, so switching between amount and basis points needs no
    // new merge.
    const auto& values = amount ? series.spread_amount : series.spread_bps;
    // A constant spread is a flat row: it reads in the prices' own decimals.
    if (amount) spread.flat_decimals = series.spread_precision;
    spread.elements.push_back(
        std::make_unique<chart::LineElement>(in_order(values), palette.third_signal(), true));
    rows.push_back(std::move(spread));
  }

  if (markers) {
    auto amounts = lower_row<chart::IndexAxis>();
    chart::BarColors colors{chart::BarColors::Single{{palette.strong_text(), palette.dim_text()}}};
    amounts.elements.push_back(std::make_unique<chart::BarElement<chart::IndexAxis>>(
        in_order(series.trade_amounts), 0.0, std::nullopt, colors, kAmountBarWidth));
    rows.push_back(std::move(amounts));
  }

  chart::IndexAxis axis;
  axis.shift = 0;
  // The stored value is one less than the step: 0 gives 1 pixel per tick, 3 gives 4 and 9 gives
  // 10.
  axis.spacing = static_cast<float>(pane.spacing) + 1;
  axis.offset = pane.offset;

  auto out = pane_chart(pane, std::move(rows), axis, pane.tick_count, focused, palette);
  out.spacing_level = pane.spacing;
  return out;
}

std::span<const data::Trade> trades_until(std::span<const data::Trade> trades,
                                          std::optional<data::Timestamp> end) {
  if (!end) return trades;
  // The binary search relies on trades in time order. A trade exactly at the end is kept: times 1,
  // 2, 2, 3 with end 2 give the first three.
  const auto after = std::partition_point(trades.begin(), trades.end(),
                                          [&](const data::Trade& t) { return t.time <= *end; });
  return trades.first(static_cast<std::size_t>(after - trades.begin()));
}

ui::Element<ModuleMessage> view_tick_chart(TickChart& pane, const TradeSource& trades,
                                           const SpreadSource& spreads, bool focused,
                                           const ThemeHandle& theme) {
  // The merge writes trade points and amounts only when this is true, matching the rows that
  // tick_chart adds for the same mode.
  const bool markers = pane.draw_mode == dashboard::DrawMode::MarkersOnly;
  // No geometry is cleared here, since TickChart::clear drops the series and the caches together.
  if (!pane.series) {
    pane.series.emplace();
    catch_up_tick_series(trades, spreads, markers, *pane.series);
  } else if (!pane.series->merged_from(trades.mark, spreads.mark)) {
    // Either list changed since the series were merged from it, by whatever update.
    if (catch_up_tick_series(trades, spreads, markers, *pane.series)) pane.chart_state.clear();
  }
  pane.tick_count = pane.series->tick_count();
  ui::Element<chart::TickChartMessage> canvas =
      ui::canvas::Canvas<chart::TickChartMessage, chart::Chart<chart::IndexAxis>>(
          tick_chart(pane, focused, theme.colors()));
  return canvas.map(
      [](chart::TickChartMessage m) { return ModuleMessage{ModuleMessage::TickChart{m}}; });
}

}  // namespace visualization
