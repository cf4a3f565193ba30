/*
 * Draws a candle chart pane in two steps. view_candle_chart first brings the pane's series level
 * with the store's list and clears only as much cached geometry as that change calls for;
 * candle_chart then lays the series out as a price row above a volume row. The order matters,
 * since candle_chart dereferences the series unchecked. Messages from the canvas leave wrapped as
 * ModuleMessage::Chart.
 */
#include "src/visualization/candle_chart/candle_chart_view.hpp"

#include <memory>
#include <span>

#include "chart/elements/bar_element.hpp"
#include "chart/elements/candle_element.hpp"
#include "src/visualization/chart_pane.hpp"
#include "ui/canvas/canvas.hpp"

namespace visualization {

namespace {

constexpr float kCandlePadding = 20;
constexpr float kFourColorFillAlpha = 0.6f;

chart::CandleColors candle_colors(dashboard::ColorMode mode, const Palette& p) {
  if (mode == dashboard::ColorMode::TwoColor)
    return {chart::CandleColors::TwoColor{{p.positive(), p.positive_soft()},
                                          {p.negative(), p.negative_soft()}}};
  return {chart::CandleColors::FourColor{
      p.positive(),
      {p.negative(), p.negative_soft()},
      {p.fourth_signal(), p.fourth_signal().with_alpha(kFourColorFillAlpha)},
      p.third_signal()}};
}

// An interval the set lacks gives an empty span, so the series comes out empty rather than
// failing. The span only views the set's storage and must not outlive it.
std::span<const data::Candle> candles_of(const data::CandleSet& set, data::Interval interval) {
  auto it = set.intervals.find(interval);
  if (it == set.intervals.end()) return {};
  return it->second;
}

}  // namespace

chart::Chart<chart::TimeAxis> candle_chart(CandleChart& pane, bool focused, const Palette& palette,
                                           const TimeSettings& time) {
  const CandleSeries& series = *pane.series;
  const BarWidths widths = bar_widths(pane.interval_width);

  std::vector<chart::Row<chart::TimeAxis>> rows;
  rows.reserve(2);
  auto price = price_row<chart::TimeAxis>(kCandlePadding);
  // The style is carried over by number, so both ChartStyle enums must give the same style the
  // same value.
  price.elements.push_back(std::make_unique<chart::CandleElement>(
      chart::Series<CandleBar>(series.candles, series.ascending),
      candle_colors(pane.four_color, palette), static_cast<chart::ChartStyle>(pane.variant),
      widths.body));
  price.logarithmic = pane.scale_type == dashboard::ScaleType::Logarithmic;
  rows.push_back(std::move(price));

  auto volume = lower_row<chart::TimeAxis>();
  // The choice between the two pairs rests on each volume bar's rising flag, which follows the raw
  // candles; under Heikin-Ashi a volume bar can differ in colour from the candle above it.
  chart::BarColors volume_colors{
      chart::BarColors::Rising{{palette.positive(), palette.positive_soft()},
                               {palette.negative(), palette.negative_soft()}}};
  volume.elements.push_back(std::make_unique<chart::BarElement<chart::TimeAxis>>(
      chart::Series<VolumeBar>(series.volumes, series.ascending), 0.0, std::nullopt, volume_colors,
      widths.body));
  rows.push_back(std::move(volume));

  chart::TimeAxis axis;
  axis.interval = data::interval_seconds(pane.interval);
  axis.shift = 0;
  axis.body_width = widths.body;
  axis.gap = widths.gap;
  axis.offset = pane.offset;
  axis.time_offset = time.offset;

  auto out = pane_chart(pane, std::move(rows), axis, series.candles.size(), focused, palette);
  out.zoom = pane.interval_width;
  // Trades move only the forming candle most of the time: it is drawn apart.
  out.newest_apart = true;
  return out;
}

ui::Element<ModuleMessage> view_candle_chart(CandleChart& pane, const data::CandleSet& candles,
                                             data::ListMark mark, bool focused,
                                             const ThemeHandle& theme, const TimeSettings& time) {
  // The options are not part of the mark. Changing one alone reaches the series only if the series
  // is dropped too, because an equal mark skips the catch-up below.
  const CandleOptions options{pane.reject_outliers, pane.heikin_ashi};
  // CandleChart::clear empties the caches together with the series, so after it the result of this
  // first derivation asks for no further clearing.
  if (!pane.series) {
    pane.series.emplace();
    catch_up_candle_series(candles_of(candles, pane.interval), mark, options, *pane.series);
  } else if (pane.series->source != mark) {
    // The list changed since the series were derived from it, by whatever update.
    switch (
        catch_up_candle_series(candles_of(candles, pane.interval), mark, options, *pane.series)) {
      case SeriesChange::None:
        break;
      case SeriesChange::Newest:
        // Enough because the newest candle is drawn apart (newest_apart above): the geometry of
        // the older bars still holds.
        pane.chart_state.clear_newest();
        break;
      case SeriesChange::All:
        pane.chart_state.clear();
        break;
    }
  }
  ui::Element<chart::ChartMessage> canvas =
      ui::canvas::Canvas<chart::ChartMessage, chart::Chart<chart::TimeAxis>>(
          candle_chart(pane, focused, theme.colors(), time));
  return canvas.map([](chart::ChartMessage m) { return ModuleMessage{ModuleMessage::Chart{m}}; });
}

}  // namespace visualization
