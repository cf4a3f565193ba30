/*
 * Turns one pane's state and the market data into a widget tree. view_module visits the variant in
 * the pane with a Dispatch, whose overload for the alternative held looks up the data it shows,
 * returns a placeholder while a required part is not there, and otherwise builds the view from the
 * loaded lists. Charts and the summary also get the marks of their lists, next to state that stays
 * in the pane between views. That state is what clear_visualization_cache empties.
 */
#include "src/visualization/view_module.hpp"

#include "data/number_text.hpp"
#include "src/font.hpp"
#include "src/style/button.hpp"
#include "src/style/scrollbar.hpp"
#include "src/visualization/candle_chart/candle_chart_view.hpp"
#include "src/visualization/metrics.hpp"
#include "src/visualization/numbers.hpp"
#include "src/visualization/order_book_table.hpp"
#include "src/visualization/summary/summary_view.hpp"
#include "src/visualization/tick_chart/tick_chart_view.hpp"
#include "src/visualization/time_and_sales.hpp"
#include "src/visualization/watch_list.hpp"
#include "src/visualization/whole_columns.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text.hpp"

namespace visualization {

namespace {

using Element = ui::Element<ModuleMessage>;

constexpr float kEmptyTextSize = 18;
constexpr float kButtonPadding = 10;
// This size and the three below are for a scale of 1: the pane's scale multiplies them before
// saturate_text_size, so a scale of 2 asks for a last price of 60 and quotes of 32. The two
// constants above are used unscaled.
constexpr float kTextPaneSize = 20;
constexpr float kLastPriceSize = 30;
constexpr float kChangeSize = 20;
constexpr float kQuoteSize = 16;

Element filling(Element content) {
  return ui::container(std::move(content))
      .width(ui::Length::Fill)
      .height(ui::Length::Fill)
      .center_x()
      .center_y();
}

// The placeholder for a Loadable that is not loaded; none when it is.
template <class T>
std::optional<Element> not_loaded(const data::Loadable<T>& value) {
  // An empty result means neither loading nor failed, which is what lets the callers dereference
  // loaded() right after this test.
  if (value.loading()) return placeholder(kLoadingText);
  if (value.failed()) return placeholder(kFailedText);
  return std::nullopt;
}

// The hint to configure needs both flags: a pane that is focused while nothing is being
// configured, or the reverse, gets the plain text and the button instead.
Element view_empty(PaneState::Empty& pane, bool configuring, bool focused, const Palette& p) {
  const bool invite = configuring && focused;
  auto label = ui::text(invite ? "Configure this module →" : "This module is empty")
                   .color(p.dim_text())
                   .size(kEmptyTextSize)
                   .width(ui::Length::Fill)
                   .horizontal_alignment(ui::HorizontalAlignment::Center)
                   .ellipsis();
  // A copy, since the branch below still moves the label into the rows.
  Element content = label;
  if (!invite) {
    auto button = ui::button<ModuleMessage>(pane.configure,
                                            ui::text("Configure").font(::Font::DM_SANS_REGULAR))
                      .padding(kButtonPadding)
                      .style(SecondaryButtonStyle{p})
                      .on_press(ModuleMessage{ModuleMessage::Configure{}});
    // In a short pane the button is left out rather than squeezed, and the text with it where
    // that does not fit whole either.
    content = WholeRows<ModuleMessage>({std::move(label), std::move(button)})
                  .spacing(kBodySpacing)
                  .align_items(ui::Alignment::Center);
  }
  return ui::container(std::move(content))
      .width(ui::Length::Fill)
      .height(ui::Length::Fill)
      .padding(kBodyPadding)
      .center_y();
}

Element view_text(const PaneState::Text& pane, bool focused) {
  // An empty text in an unfocused pane draws nothing visible: the hint is for the focused pane
  // only. The hint keeps its fixed size, whatever scale was chosen for the content.
  const bool invite = pane.content.empty() && focused;
  const float size =
      invite ? kTextPaneSize : static_cast<float>(saturate_text_size(kTextPaneSize * pane.scale));
  // Lines that do not fit the pane are left out, the last shown ending in an ellipsis.
  return ui::text(invite ? std::string("This text module is empty...") : pane.content)
      .size(size)
      .font(::Font::DM_SANS_REGULAR)
      .width(ui::Length::Fill)
      .height(ui::Length::Fill)
      .horizontal_alignment(ui::HorizontalAlignment::Center)
      .vertical_alignment(ui::VerticalAlignment::Center)
      .ellipsis();
}

Element view_ticker(const PaneState::Ticker& pane, const data::MarketData& data,
                    const std::vector<data::Trade>& trades, const data::ResponseResult& summary,
                    const Palette& p) {
  auto scaled = [&](float size) {
    return static_cast<float>(saturate_text_size(size * pane.scale));
  };
  // The sign of this value picks the colour below: exactly 0 counts as positive, and NaN, which
  // fails the comparison, takes the negative colour.
  const double change = summary.price.change.percentage.value;
  // Numbers stay on one line: one wider than the pane ends in an ellipsis, never cut bare.
  auto number = [](std::string text) { return ui::text(std::move(text)).wrap(false).ellipsis(); };
  std::vector<Element> lines;
  // The newest trade is at the back. A market can be loaded and still have no trades, so back() is
  // reached only after the empty test.
  lines.push_back(number(trades.empty() ? std::string("-") : price_text(trades.back().price))
                      .size(scaled(kLastPriceSize)));
  lines.push_back(number(data::format_percent(change))
                      .size(scaled(kChangeSize))
                      .color(change >= 0 ? p.positive() : p.negative()));
  // A null pointer and an empty list both just leave the quotes out; the other two lines do not
  // depend on them.
  const auto* spreads = data.spread(pane.market);
  if (pane.show_spread && spreads && !spreads->empty()) {
    const data::Spread& best = spreads->back();
    // Also the gap between bid and ask, so the two move apart as the scale grows.
    const float size = scaled(kQuoteSize);
    // Side by side at their own widths: in a narrow pane the ask is left out, never drawn over
    // the bid.
    lines.push_back(WholeColumns<ModuleMessage>(
                        {number(price_text(best.bid.price)).size(size).color(p.positive()),
                         number(price_text(best.ask.price)).size(size).color(p.negative())})
                        .spacing(size));
  }
  // A short pane shows the lines that fit whole, from the largest down.
  return filling(WholeRows<ModuleMessage>(std::move(lines))
                     .spacing(kBodySpacing)
                     .align_items(ui::Alignment::Center));
}

// One overload per alternative of the pane's state, all returning Element as std::visit requires;
// a new alternative without an overload does not compile. It holds references only and lives for
// the one visit, so nothing built here may keep a pointer to it.
struct Dispatch {
  const MarketCatalogue& catalogue;
  const data::MarketData& data;
  bool configuring;
  bool focused;
  const ThemeHandle& theme;
  const TimeSettings& time;

  Element operator()(PaneState::Empty& pane) const {
    return view_empty(pane, configuring, focused, theme.colors());
  }
  Element operator()(CandleChart& pane) const {
    const auto& candles = data.candles(pane.market);
    if (auto p = not_loaded(candles)) return *p;
    return view_candle_chart(pane, *candles.loaded(), data.candles_mark(pane.market, pane.interval),
                             focused, theme, time);
  }
  Element operator()(PaneState::OrderBook& pane) const {
    const auto& book = data.order_book(pane.market);
    if (auto p = not_loaded(book)) return *p;
    Element table = OrderBookTable(*book.loaded(), pane.grouping, pane.bar_mode, pane.orientation,
                                   pane.amount_in_quote_units, theme.palette);
    return ui::container(std::move(table))
        .width(ui::Length::Fill)
        .height(ui::Length::Fill)
        .center_x();
  }
  Element operator()(TickChart& pane) const {
    const auto* spreads = data.spread(pane.market);
    const auto* trades = data.trades(pane.market).loaded();
    // Failed trades also read as loading here: the chart needs both lists. A spread list the
    // lost connection ended stays, and the chart with it, up to the loss.
    if (!spreads || !trades) return placeholder(kLoadingText);
    // The trades are cut where the spreads end, but the mark handed over is the one of the whole
    // trade list.
    return view_tick_chart(
        pane, {trades_until(*trades, data.spread_end(pane.market)), data.trades_mark(pane.market)},
        {*spreads, data.spread_mark(pane.market)}, focused, theme);
  }
  // The first part that is not ready decides the text: with the summary still loading and the
  // liquidity failed, the pane reads as loading. A market absent from the catalogue reads as
  // loading too.
  Element operator()(PaneState::Summary& pane) const {
    auto market = catalogue.find(pane.market);
    if (market == catalogue.end()) return placeholder(kLoadingText);
    const auto& summary = data.summary(pane.market);
    if (auto p = not_loaded(summary)) return *p;
    const auto& candles = data.candles(pane.market);
    if (auto p = not_loaded(candles)) return *p;
    // Tested last, so all three dereferences below are of loaded values. The candles' mark is
    // asked for at the fixed summary interval, not at one chosen in the pane.
    const auto& liquidity = data.liquidity(pane.market);
    if (auto p = not_loaded(liquidity)) return *p;
    return view_summary(pane, market->second, *summary.loaded(), *candles.loaded(),
                        data.candles_mark(pane.market, kSummaryInterval), *liquidity.loaded(),
                        theme);
  }
  // Only the summary and the trades hold the ticker back. The spreads are looked up later, in
  // view_ticker, which can do without them.
  Element operator()(PaneState::Ticker& pane) const {
    const auto& summary = data.summary(pane.market);
    if (auto p = not_loaded(summary)) return *p;
    const auto& trades = data.trades(pane.market);
    if (auto p = not_loaded(trades)) return *p;
    return view_ticker(pane, data, *trades.loaded(), *summary.loaded(), theme.colors());
  }
  Element operator()(PaneState::TimeSales& pane) const {
    const auto& trades = data.trades(pane.market);
    if (auto p = not_loaded(trades)) return *p;
    // Filled by position, so the order must match the fields of TradeTableSettings: swapping two
    // of the flags or the two amounts there would still compile and silently change the table.
    TradeTableSettings settings{pane.minimum_amount.value,      pane.highlight,
                                pane.highlight_threshold.value, pane.accumulate_at_price,
                                pane.amount_in_quote_units,     pane.color_mode};
    // The table keeps a span over the trades, not a copy, so the list must stay in place until the
    // table has been drawn.
    return TradeTable(*trades.loaded(), settings, theme.palette, time.offset);
  }
  Element operator()(PaneState::Text& pane) const { return view_text(pane, focused); }
  Element operator()(PaneState::WatchList& pane) const {
    // The watch list speaks in columns; map wraps each one as a sort message so that its element
    // has the same message type as the other panes.
    return view_watch_list(pane, catalogue, data, theme).map([](dashboard::Column column) {
      return ModuleMessage{ModuleMessage::SortWatchList{column}};
    });
  }
  Element operator()(PaneState::Unknown&) const { return placeholder(kUnsupportedText); }
};

}  // namespace

// The text is copied into the widget, so the view passed in need not outlive the call.
Element placeholder(std::string_view text) {
  return filling(ui::text(std::string(text)).ellipsis());
}

ui::Element<ModuleMessage> view_module(PaneState& pane, const MarketCatalogue& catalogue,
                                       const data::MarketData& data, bool configuring, bool focused,
                                       const ThemeHandle& theme, const TimeSettings& time) {
  return std::visit(Dispatch{catalogue, data, configuring, focused, theme, time}, pane.state);
}

// The variant holds one alternative, so at most one of these branches acts; panes of other kinds
// are left as they are.
void clear_visualization_cache(PaneState& pane) {
  if (auto* chart = std::get_if<CandleChart>(&pane.state)) chart->clear();
  if (auto* chart = std::get_if<TickChart>(&pane.state)) chart->clear();
  if (auto* summary = std::get_if<PaneState::Summary>(&pane.state)) summary->cache.clear();
}

}  // namespace visualization
