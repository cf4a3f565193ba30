#include "src/visualization/summary/summary_view.hpp"

#include <span>

#include "data/number_text.hpp"
#include "src/font.hpp"
#include "src/visualization/metrics.hpp"
#include "src/visualization/numbers.hpp"
#include "src/visualization/summary/labeled_value.hpp"
#include "src/visualization/summary/range_bars.hpp"
#include "src/visualization/summary/summary_chart.hpp"
#include "src/visualization/whole_columns.hpp"
#include "src/widget/first_that_fits.hpp"
#include "ui/canvas/canvas.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/space.hpp"
#include "ui/widget/text.hpp"

namespace visualization {

namespace {

using Element = ui::Element<ModuleMessage>;

constexpr float kHeaderSpacing = 20;
constexpr float kValueSpacing = 10;  // between the values of one labelled row
constexpr float kHeaderSize = 25;
constexpr float kLabelWidth = 40;

Element label(std::string text, const Palette& p) {
  return ui::text(std::move(text))
      .font(::Font::DM_SANS_REGULAR)
      .color(p.dim_text())
      .width(ui::Length(kLabelWidth))
      .wrap(false);  // "Range" is wider than its column: it runs into the gap, never breaks
}

Element labeled(std::string name, Element value, const Palette& p) {
  return LabeledValue<ModuleMessage>(label(std::move(name), p), std::move(value));
}

std::string volume_text(double volume, const data::Asset& asset) {
  return data::format_compact(volume, ",", ".") + " " + asset.fmt();
}

std::span<const data::Candle> line_candles(const data::CandleSet& candles) {
  auto it = candles.intervals.find(kSummaryInterval);
  if (it == candles.intervals.end()) return {};
  return it->second;
}

// A figure stays on one line, so no row grows taller and pushes the others down; one too wide
// for a narrow pane ends in an ellipsis, never cut bare into another number.
ui::Text figure(std::string text) { return ui::text(std::move(text)).wrap(false).ellipsis(); }

}  // namespace

ui::Element<ModuleMessage> view_summary(PaneState::Summary& pane, const data::Market& market,
                                        const data::ResponseResult& summary,
                                        const data::CandleSet& candles, data::ListMark mark,
                                        const data::Liquidity& liquidity,
                                        const ThemeHandle& theme) {
  const Palette& p = theme.colors();
  const double change = summary.price.change.percentage.value;
  const ui::Color change_color = change >= 0 ? p.positive() : p.negative();

  // "24H" takes the room the figures leave, and shows only where it fits whole.
  Element day = ui::row<ModuleMessage>(
                    {widget::FirstThatFits<ModuleMessage>(
                         {ui::text("24H").size(kHeaderSize).color(p.dim_text()).wrap(false)}),
                     ui::Space::with_width(ui::Length::Fill)})
                    .width(ui::Length::Fill);
  Element header = ui::row<ModuleMessage>(
                       {std::move(day), figure(price_text(summary.price.last)).size(kHeaderSize),
                        figure(data::format_percent(change)).size(kHeaderSize).color(change_color)})
                       .spacing(kHeaderSpacing);

  Element chart = ui::canvas::Canvas<ModuleMessage, SummaryChart>(
      SummaryChart(pane.cache, line_candles(candles), mark, theme.palette));

  Element range = ui::row<ModuleMessage>({figure(price_text(summary.price.low)),
                                          RangeBar(summary, theme.palette),
                                          figure(price_text(summary.price.high))})
                      .spacing(kValueSpacing)
                      .align_items(ui::Alignment::Center);

  Element volume =
      ui::row<ModuleMessage>({figure(volume_text(summary.volumeBase, market.instrument.base)),
                              figure("/"),
                              figure(volume_text(summary.volumeQuote, market.instrument.quote))})
          .spacing(kValueSpacing)
          .align_items(ui::Alignment::Start);

  Element depth = ui::row<ModuleMessage>(
                      {figure("100bp"),
                       figure(data::format_compact(liquidity.ask.quote.within_100bp, ",", "."))
                           .color(p.positive()),
                       figure("/"),
                       figure(data::format_compact(liquidity.bid.quote.within_100bp, ",", "."))
                           .color(p.negative()),
                       LiquidityBar(liquidity, theme.palette)})
                      .spacing(kValueSpacing)
                      .align_items(ui::Alignment::Center);

  // Each row at its own height: a short pane leaves out the rows that do not fit whole, from the
  // bottom, and the price line takes what room the rows shown leave.
  return WholeRows<ModuleMessage>(
             {std::move(header), std::move(chart), labeled("Range", std::move(range), p),
              labeled("Vol", std::move(volume), p), labeled("Liq", std::move(depth), p)})
      .spacing(kBodySpacing)
      .padding(kBodyPadding)
      .align_items(ui::Alignment::Start);
}

}  // namespace visualization
