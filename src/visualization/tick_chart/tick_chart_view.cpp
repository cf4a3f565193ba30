#include "src/visualization/tick_chart/tick_chart_view.hpp"

#include <memory>

#include "chart/elements/bar_element.hpp"
#include "chart/elements/tick_elements.hpp"
#include "src/font.hpp"
#include "ui/canvas/canvas.hpp"

namespace visualization {

namespace {
constexpr float kPricePadding = 50;
constexpr float kSmallRowPadding = 1;
constexpr float kPriceShare = 4;
constexpr float kSmallRowShare = 1;
constexpr float kMarkerSize = 6;
constexpr std::uint8_t kAmountBarWidth = 1;

chart::Row<chart::IndexAxis> row(float padding, float share) {
  chart::Row<chart::IndexAxis> r;
  r.max_padding = padding;
  r.height = {chart::RowHeight::Portion{share}};
  return r;
}
}  // namespace

chart::Chart<chart::IndexAxis> tick_chart(TickChart& pane, bool focused, const Palette& palette) {
  const TickSeries& series = *pane.series;
  const bool markers = pane.draw_mode == dashboard::DrawMode::MarkersOnly;
  std::vector<chart::Row<chart::IndexAxis>> rows;

  auto price = row(kPricePadding, kPriceShare);
  price.elements.push_back(
      std::make_unique<chart::LineElement>(series.ask_line, palette[entry::kRed], true));
  price.elements.push_back(
      std::make_unique<chart::LineElement>(series.bid_line, palette[entry::kGreen], true));
  if (markers)
    price.elements.push_back(std::make_unique<chart::MarkerElement>(
        series.trades, palette[entry::kStrongText], kMarkerSize, false));
  rows.push_back(std::move(price));

  if (pane.spread_mode != dashboard::SpreadMode::Hidden) {
    auto spread = row(kSmallRowPadding, kSmallRowShare);
    const auto& values = pane.spread_mode == dashboard::SpreadMode::Amount ? series.spread_amount
                                                                           : series.spread_bps;
    spread.elements.push_back(
        std::make_unique<chart::LineElement>(values, palette[entry::kBlueGrey], true));
    rows.push_back(std::move(spread));
  }

  if (markers) {
    auto amounts = row(kSmallRowPadding, kSmallRowShare);
    chart::BarColors colors{
        chart::BarColors::Single{{palette[entry::kStrongText], palette[entry::kDimText]}}};
    amounts.elements.push_back(std::make_unique<chart::BarElement<chart::IndexAxis>>(
        series.trade_amounts, 0.0, std::nullopt, colors, kAmountBarWidth));
    rows.push_back(std::move(amounts));
  }

  chart::IndexAxis axis;
  axis.shift = 0;
  axis.spacing = static_cast<float>(pane.spacing) + 1;
  axis.offset = pane.offset;

  return chart::Chart<chart::IndexAxis>{
      .state = pane.chart_state,
      .rows = std::move(rows),
      .axis = axis,
      .font = ::Font::DM_SANS_REGULAR,
      .time_font = ::Font::DM_SANS_REGULAR,
      .background = palette[entry::kChartBackground],
      .line_color = palette[entry::kGridLine],
      .text_color = palette[entry::kText],
      .border = false,
      .item_count = pane.tick_count,
      .modifiers = pane.modifiers,
      .drag = pane.drag,
      .offset = pane.offset,
      .focused = focused,
      .zoom = 1,
      .spacing_level = pane.spacing,
  };
}

ui::Element<ModuleMessage> view_tick_chart(TickChart& pane, std::span<const data::Trade> trades,
                                           const std::deque<data::Spread>& spreads, bool focused,
                                           const ThemeHandle& theme) {
  if (!pane.series) {
    pane.series.emplace();
    pane.tick_count = build_tick_series(
        trades, spreads, pane.draw_mode == dashboard::DrawMode::MarkersOnly, *pane.series);
  }
  ui::Element<chart::TickChartMessage> canvas =
      ui::canvas::Canvas<chart::TickChartMessage, chart::Chart<chart::IndexAxis>>(
          tick_chart(pane, focused, theme.colors()));
  return canvas.map(
      [](chart::TickChartMessage m) { return ModuleMessage{ModuleMessage::TickChart{m}}; });
}

}  // namespace visualization
