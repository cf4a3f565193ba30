// The configuration panel: the module picker for a pane without a module, otherwise the module
// type, the market(s) and the options of the pane's kind in a scrolling column above "Done".
#include "src/screen/dashboard/configuration_view.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "data/interval.hpp"
#include "src/screen/dashboard/configuration_editor.hpp"
#include "src/screen/dashboard/module_state.hpp"
#include "src/screen/dashboard/search_input.hpp"
#include "src/style/button.hpp"
#include "src/style/checkbox.hpp"
#include "src/style/pick_list.hpp"
#include "src/style/scrollbar.hpp"
#include "src/style/slider.hpp"
#include "src/style/text_input.hpp"
#include "ui/widget/checkbox.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/pick_list.hpp"
#include "ui/widget/scrollable.hpp"
#include "ui/widget/slider.hpp"
#include "ui/widget/space.hpp"
#include "ui/widget/text_input.hpp"

namespace dashboard {

namespace {

using M = ConfigureMessage;
using E = ui::Element<M>;
using visualization::PaneState;

// Turns the editor's control states and the pane's current settings into one widget tree, and each
// user action into a ConfigureMessage. view_configuration is the entry: it draws either the module
// picker or options_view, which stacks the module search, the market area and the group
// option_group finds by matching the editor's controls with the pane's state. The functions here
// only read the pane; a control shows a value held by the pane or the controls, and its callback
// wraps the new value in the kind's option and then in the panel's message. Slider values first
// pass through the converters at the end, which bound spacings and scales. The widgets borrow
// their states from the editor, so it must outlive the tree.
inline constexpr float kPickerSpacing = 10;
inline constexpr float kPickerPadding = 10;
// Used twice: between the blocks of the scrolling column, and between a watch list's market rows
// and its "Add Market" field.
inline constexpr float kAreaSpacing = 20;
inline constexpr float kAreaPadding = 12;
inline constexpr float kGroupSpacing = 10;
inline constexpr float kControlPadding = 10;
inline constexpr float kCheckboxSize = 16;
inline constexpr float kCheckboxSpacing = 5;
inline constexpr float kSliderHeight = 15;
inline constexpr float kSliderTextSpacing = 2;
inline constexpr float kDonePadding = 10;
inline constexpr float kDoneButtonPadding = 5;
inline constexpr float kRowSpacing = 8;
inline constexpr float kCellSpacing = 5;
inline constexpr float kCellTextSpacing = 3;
inline constexpr float kExchangeSize = 14;
inline constexpr float kInstrumentSize = 15;
inline constexpr float kIconSize = 14;
// Also the width of the gap that stands in for a missing move button, so changing it keeps the
// market rows aligned.
inline constexpr float kIconButton = 20;
inline constexpr float kIconPadding = 5;
inline constexpr float kColumnSpacing = 5;
inline constexpr float kZoomStep = 0.039311342f;  // ln(1.0400943), the zoom slider's step

// A choice among the values of an option, shown by `label`.
template <class T>
E choice(ui::PickListState& state, std::vector<T> options, T selected, std::function<M(T)> send,
         std::function<std::string(const T&)> label, const Palette& p) {
  return ui::PickList<M, T>(state, std::move(options), selected, std::move(send), std::move(label))
      .width(ui::Length::Fill)
      .padding(kControlPadding)
      .style(PickListStyle{p});
}

// Adapts the fmt overload for T to the callback a pick list takes. The text is copied into a
// std::string because the overloads return views. A new option type needs its own fmt overload
// before it can be used here.
template <class T>
std::function<std::string(const T&)> shown_as() {
  return [](const T& value) { return std::string(fmt(value)); };
}

// A labelled check box that keeps no value of its own: `checked` is read afresh on each view pass,
// and a click only calls `send` with the new value.
E toggle(std::string label, bool checked, std::function<M(bool)> send, const Palette& p) {
  return ui::checkbox<M>(checked, std::move(label), std::move(send))
      .size(kCheckboxSize)
      .spacing(kCheckboxSpacing)
      .font(Font::DM_SANS_REGULAR)
      .width(ui::Length::Shrink)
      .style(CheckboxStyle{p});
}

// A slider with its value written centred below it. The text is passed apart from the position, so
// callers can clamp `value` to the track and still show the real setting: a chart bar width of 60
// gives zoom 105, which puts the handle at 100 above the text "105".
E slider(ui::SliderState& state, float start, float end, float step, float value,
         std::function<M(float)> send, std::string shown, const Palette& p) {
  auto bar = ui::slider<M>(state, start, end, value, std::move(send))
                 .step(step)
                 .width(ui::Length::Fill)
                 .height(kSliderHeight)
                 .style(SliderStyle{p});
  auto text = ui::text(std::move(shown))
                  .width(ui::Length::Fill)
                  .horizontal_alignment(ui::HorizontalAlignment::Center);
  return ui::column<M>({std::move(bar), std::move(text)}).spacing(kSliderTextSpacing);
}

E input(ui::TextInputState& state, std::string_view placeholder, std::string_view value,
        std::function<M(std::string)> send, const Palette& p) {
  return ui::text_input(state, placeholder, value, std::move(send))
      .width(ui::Length::Fill)
      .padding(kControlPadding)
      .style(ThemedTextInputStyle{p});
}

// The one search field behind both module and market searches. `list` supplies the borrowed search
// state, `shown` is the text of the current choice, and `choose` turns the picked T into a
// message.
template <class T>
E search_field(SearchList<T>& list, std::string_view placeholder, std::string_view shown,
               std::function<M(T)> choose, const Palette& p) {
  return themed_text_input(SearchInput<M, T>(list, placeholder, shown, std::move(choose))
                               .width(ui::Length::Fill)
                               .padding(kControlPadding),
                           p);
}

// Gives an empty text when there is no pick, so the search field then has no current choice to
// show.
std::string_view pick_text(std::optional<ModulePick> pick) {
  return pick ? fmt(*pick) : std::string_view();
}

// Works in two steps. At first there is only the module search; once the editor holds a pending
// kind, that kind is shown as the current choice and a market search appears below it. Both fields
// send Picker messages, so picking here goes through the editor and not straight to the pane.
E module_picker(ConfigurationEditor::ModulePicker& picker, const Palette& p) {
  const auto pending_pick =
      picker.pending ? pick_of_kind(picker.pending->kind) : std::optional<ModulePick>();
  auto column =
      ui::column<M>({menu_label_text<M>(
                        "Module", search_field<ModulePick>(
                                      picker.kinds, "Choose a module type", pick_text(pending_pick),
                                      [](ModulePick pick) {
                                        return M{
                                            M::Picker{PickerMessage{PickerMessage::Kind{pick}}}};
                                      },
                                      p))})
          .spacing(kPickerSpacing)
          .padding(kPickerPadding);
  // The market search list lives inside `pending`, so this field can exist only while a kind is
  // pending.
  if (picker.pending)
    column.push(menu_label_text<M>("Market", search_field<data::Market>(
                                                 picker.pending->markets, "Search...", "",
                                                 [](data::Market market) {
                                                   return M{M::Picker{PickerMessage{
                                                       PickerMessage::Market{std::move(market)}}}};
                                                 },
                                                 p)));
  return column;
}

// One watch-list market: exchange above instrument, then move and remove buttons.
E table_cell_text(const data::Market& market, std::size_t row, std::size_t count,
                  std::array<ui::ButtonState, 3>& buttons, const Palette& p) {
  // The button messages carry the market's id, not its row, so they still name the right market if
  // the rows have shifted by the time they are handled.
  const auto id = market.id;
  auto names = ui::column<M>(
                   {ui::text(market.exchange.name).size(kExchangeSize).font(Font::DM_SANS_REGULAR),
                    ui::text(market.instrument.label).size(kInstrumentSize).color(p.strong_text())})
                   .spacing(kCellTextSpacing)
                   .width(ui::Length::Fill);
  // An empty cell exactly as wide as a button. Without it the remaining buttons of a row would
  // slide sideways and no longer line up with those of the other rows.
  auto gap = [] { return E(ui::Space::with_width(ui::Length(kIconButton))); };
  E up = row == 0 ? gap() : icon_button("u", M{M::MoveMarketUp{id}}, buttons[0], p, false);
  // Written as row + 1 < count because both are unsigned: count - 1 would wrap round for a count
  // of 0. With a count of 3, row 1 gets the button (2 < 3) and row 2 gets the gap (3 < 3 is
  // false).
  E down =
      row + 1 < count ? icon_button("d", M{M::MoveMarketDown{id}}, buttons[1], p, false) : gap();
  E remove = icon_button("x", M{M::RemoveMarket{id}}, buttons[2], p, true);
  return ui::row<M>({std::move(names), std::move(up), std::move(down), std::move(remove)})
      .spacing(kCellSpacing)
      .align_items(ui::Alignment::Center);
}

// Draws the listed markets above a field that adds another. `controls` may be null, when the
// editor was built for another kind; the rows are then left out, as there are no button states to
// lend them, and only the search field remains.
E watch_list_markets(PaneState::WatchList& list, WatchListControls* controls,
                     SearchList<data::Market>& search, const data::Catalogue& catalogue,
                     const Palette& p) {
  auto rows = ui::column<M>().spacing(kRowSpacing);
  if (controls) {
    // Sized once, before the loop hands out references to the entries. Growing it inside the loop
    // could move button states that earlier rows already borrow.
    controls->rows.resize(list.markets.size());
    std::size_t row = 0;
    for (const auto id : list.markets) {
      const auto found = catalogue.find(id);
      // A market the catalogue does not know is skipped without advancing `row`, so the drawn rows
      // use consecutive button states. If the second of three ids is unknown, the first takes
      // entry 0 and the third takes entry 1. `row` therefore never passes the size set above.
      if (found == catalogue.end()) continue;
      rows.push(table_cell_text(found->second, row, list.markets.size(), controls->rows[row], p));
      ++row;
    }
  }
  // The null `current` leaves the field without a chosen market, since here a pick adds to the
  // list instead of replacing a selection.
  return ui::column<M>({std::move(rows),
                        search_box(
                            "Add Market", search, nullptr,
                            [](data::Market m) { return M{M::AddMarket{std::move(m)}}; }, p)})
      .spacing(kAreaSpacing);
}

// Chooses between the watch list's rows and a single market selector. It dereferences
// options.markets without a test, so call it only when that is set, as options_view does.
E market_area(PaneState& pane, ConfigurationEditor::Options& options,
              const data::Catalogue& catalogue, const Palette& p) {
  if (auto* list = std::get_if<PaneState::WatchList>(&pane.state))
    return watch_list_markets(*list, std::get_if<WatchListControls>(&options.controls),
                              *options.markets, catalogue, p);
  // Stays null when the pane yields no market or the catalogue lacks it; search_box then shows an
  // empty text. Otherwise it points into the catalogue's own entry, so the market is not copied.
  const data::Market* current = nullptr;
  if (const auto market = single_market(pane)) {
    const auto found = catalogue.find(*market);
    if (found != catalogue.end()) current = &found->second;
  }
  return search_box(
      "Market", *options.markets, current,
      [](data::Market m) { return M{M::SelectMarket{std::move(m)}}; }, p);
}

template <class Option, class Wrapper>
std::function<M(Option)> wrapped() {
  return [](Option option) { return M{Wrapper{std::move(option)}}; };
}

// Each group's controls send their kind's option; these wrap it into the panel's message.
template <class Wrapper, class Value, class Make>
std::function<M(Value)> sends(Make make) {
  // `make` is captured by value because the returned function runs long after this call, when the
  // user acts. With W = M::Chart, ticking "Heikin-Ashi" sends true through make to a ChartOption
  // holding HeikinAshi{true}, then into M::Chart and last into M. `make` may be a lambda or a
  // named converter such as chart_zoom_changed.
  return [make](Value value) { return M{Wrapper{make(std::move(value))}}; };
}

// Settings of a candle chart. Selected values come from `chart`, while `c` only lends the widgets
// their states, so the two must belong to the same pane.
E chart_options(visualization::CandleChart& chart, ChartControls& c, const Palette& p) {
  using O = ChartOption;
  using W = M::Chart;
  // Lists the intervals by counting through the enum's values from 0 to OneWeek. This relies on
  // the values being contiguous and on OneWeek being the last; an interval added after it would
  // not be offered.
  std::vector<data::Interval> intervals;
  for (std::uint8_t i = 0; i <= static_cast<std::uint8_t>(data::Interval::OneWeek); ++i)
    intervals.push_back(static_cast<data::Interval>(i));
  // Kept unclamped for the text under the slider; only the handle's position is held to 1 to 100.
  const float zoom = zoom_position(chart.interval_width);
  return ui::column<M>(
             {menu_label_text<M>(
                  "Interval",
                  choice<data::Interval>(
                      c.interval, std::move(intervals), chart.interval,
                      sends<W, data::Interval>([](data::Interval v) { return O{O::Interval{v}}; }),
                      [](const data::Interval& v) { return std::string(data::label(v)); }, p)),
              menu_label_text<M>(
                  "Draw Style",
                  choice<ChartStyle>(c.style,
                                     {ChartStyle::Candle, ChartStyle::CandleBody,
                                      ChartStyle::OpenHighLowClose, ChartStyle::HighLowClose},
                                     chart.variant, sends<W, ChartStyle>([](ChartStyle v) {
                                       return O{O::Style{v}};
                                     }),
                                     shown_as<ChartStyle>(), p)),
              toggle("Heikin-Ashi", chart.heikin_ashi,
                     sends<W, bool>([](bool on) { return O{O::HeikinAshi{on}}; }), p),
              menu_label_text<M>(
                  "Scale type",
                  choice<ScaleType>(
                      c.scale_type, {ScaleType::Linear, ScaleType::Logarithmic}, chart.scale_type,
                      sends<W, ScaleType>([](ScaleType v) { return O{O::ScaleType{v}}; }),
                      shown_as<ScaleType>(), p)),
              menu_label_text<M>(
                  "Color mode",
                  choice<ColorMode>(c.color_mode, {ColorMode::TwoColor, ColorMode::FourColor},
                                    chart.four_color, sends<W, ColorMode>([](ColorMode v) {
                                      // Despite its name, chart.four_color is used as the selected
                                      // ColorMode, not as a flag.
                                      return O{O::ColorMode{v}};
                                    }),
                                    shown_as<ColorMode>(), p)),
              menu_label_text<M>(
                  "Zoom level",
                  slider(c.zoom, 1, 100, 1, std::clamp(zoom, 1.0f, 100.0f),
                         sends<W, float>(chart_zoom_changed), fmt::format("{:.0f}", zoom), p)),
              toggle("Reject Outliers", chart.reject_outliers,
                     sends<W, bool>([](bool on) { return O{O::RejectOutliers{on}}; }), p)})
      .spacing(kGroupSpacing);
}

// Settings of an order book. The grouping field shows the text kept in `c`, not a value from
// `book`, and sends the typed text as it stands, so an unfinished entry such as "0." is not parsed
// or rejected here.
E order_book_options(PaneState::OrderBook& book, OrderBookControls& c, const Palette& p) {
  using O = OrderBookOption;
  using W = M::OrderBook;
  return ui::column<M>(
             {label_text<M>("Grouping", input(c.grouping_input, "0.0", c.grouping,
                                              sends<W, std::string>([](std::string t) {
                                                return O{O::Grouping{std::move(t)}};
                                              }),
                                              p)),
              menu_label_text<M>(
                  "Bars",
                  choice<BarMode>(
                      c.bar_mode,
                      {BarMode::None, BarMode::Individual, BarMode::Cumulative, BarMode::Combined},
                      book.bar_mode, sends<W, BarMode>([](BarMode v) { return O{O::BarMode{v}}; }),
                      shown_as<BarMode>(), p)),
              menu_label_text<M>(
                  "Orientation",
                  choice<Orientation>(
                      c.orientation, {Orientation::Vertical, Orientation::Horizontal},
                      book.orientation,
                      sends<W, Orientation>([](Orientation v) { return O{O::Orientation{v}}; }),
                      shown_as<Orientation>(), p)),
              toggle("Show amount in quote units", book.amount_in_quote_units,
                     sends<W, bool>([](bool on) { return O{O::AmountInQuoteUnits{on}}; }), p)})
      .spacing(kGroupSpacing);
}

// Settings of a tick chart. "Show Trades" is ticked only for DrawMode::MarkersOnly, and its
// message carries the plain bool, leaving the choice of draw mode to whoever handles it.
E tick_chart_options(visualization::TickChart& chart, TickChartControls& c, const Palette& p) {
  using O = TickChartOption;
  using W = M::TickChart;
  // Held to the slider's top value, the same limit spacing_changed applies. Unlike the zoom, the
  // text uses the held value too: a spacing of 12 shows as "9". std::to_string promotes the byte
  // to int, so it prints a number and not a character.
  const auto spacing = std::min<std::uint8_t>(chart.spacing, 9);
  return ui::column<M>({menu_label_text<M>(
                            "Spread Plot",
                            choice<SpreadMode>(
                                c.spread_mode,
                                {SpreadMode::Hidden, SpreadMode::Amount, SpreadMode::BasisPoints},
                                chart.spread_mode, sends<W, SpreadMode>([](SpreadMode v) {
                                  return O{O::SpreadMode{v}};
                                }),
                                shown_as<SpreadMode>(), p)),
                        toggle("Show Trades", chart.draw_mode == DrawMode::MarkersOnly,
                               sends<W, bool>([](bool on) { return O{O::DrawMode{on}}; }), p),
                        menu_label_text<M>("Spacing", slider(c.spacing, 0, 9, 1, spacing,
                                                             sends<W, float>(spacing_changed),
                                                             std::to_string(spacing), p))})
      .spacing(kGroupSpacing);
}

// Settings of a ticker. The handle is held to 1 to 8, the range scale_of enforces on the way back,
// while the text shows the scale as stored.
E ticker_options(PaneState::Ticker& ticker, TickerControls& c, const Palette& p) {
  using O = TickerOption;
  using W = M::Ticker;
  return ui::column<M>({menu_label_text<M>("Scale", slider(c.scale, 1, 8, 0.05f,
                                                           std::clamp(ticker.scale, 1.0f, 8.0f),
                                                           sends<W, float>(ticker_scale_changed),
                                                           display_two_decimals(ticker.scale), p)),
                        toggle("Spread", ticker.show_spread,
                               sends<W, bool>([](bool on) { return O{O::ShowSpread{on}}; }), p)})
      .spacing(kGroupSpacing);
}

// Settings of a trade list. Both amount fields show and send raw text held in `c`; the other
// controls read `sales`. The threshold field is drawn whether or not highlighting is on, so it can
// be filled in first.
E time_sales_options(PaneState::TimeSales& sales, TimeSalesControls& c, const Palette& p) {
  using O = TimeSalesOption;
  using W = M::TimeSales;
  return ui::column<M>(
             {label_text<M>("Minimum amount filter",
                            input(c.minimum_amount_input, "0.0", c.minimum_amount,
                                  sends<W, std::string>([](std::string t) {
                                    return O{O::MinimumAmount{std::move(t)}};
                                  }),
                                  p)),
              toggle("Enable highlight", sales.highlight,
                     sends<W, bool>([](bool on) { return O{O::Highlight{on}}; }), p),
              label_text<M>("Highlight threshold",
                            input(c.highlight_threshold_input, "0.0", c.highlight_threshold,
                                  sends<W, std::string>([](std::string t) {
                                    return O{O::HighlightThreshold{std::move(t)}};
                                  }),
                                  p)),
              toggle("Accumulate at price", sales.accumulate_at_price,
                     sends<W, bool>([](bool on) { return O{O::AccumulateAtPrice{on}}; }), p),
              toggle("Show amount in quote units", sales.amount_in_quote_units,
                     sends<W, bool>([](bool on) { return O{O::AmountInQuoteUnits{on}}; }), p),
              menu_label_text<M>(
                  "Color mode",
                  choice<ColorMode>(c.color_mode, {ColorMode::TwoColor, ColorMode::FourColor},
                                    sales.color_mode, sends<W, ColorMode>([](ColorMode v) {
                                      return O{O::ColorMode{v}};
                                    }),
                                    shown_as<ColorMode>(), p))})
      .spacing(kGroupSpacing);
}

// Settings of a text pane. The content is free text that needs no parsing, so the field reads it
// straight from the pane, unlike the amount fields, whose text is kept in the controls.
E text_options(PaneState::Text& text, TextControls& c, const Palette& p) {
  using O = TextOption;
  using W = M::Text;
  return ui::column<M>(
             {label_text<M>("Content", input(c.content, "Type some text...", text.content,
                                             sends<W, std::string>([](std::string t) {
                                               return O{O::Content{std::move(t)}};
                                             }),
                                             p)),
              menu_label_text<M>(
                  "Scale",
                  slider(c.scale, 1, 8, 0.05f, std::clamp(text.scale, 1.0f, 8.0f),
                         sends<W, float>(text_scale_changed), display_two_decimals(text.scale), p)),
              toggle("Hide background", text.hide_background,
                     sends<W, bool>([](bool on) { return O{O::HideBackground{on}}; }), p)})
      .spacing(kGroupSpacing);
}

// A watch-list column's check box; every toggle asks to flip that column.
E column_toggle(std::string label, bool checked, Column column, const Palette& p) {
  // The new bool is dropped and the column sent instead, which is why this does not go through
  // sends(). The column is captured by value, as the callback outlives this call. The tick itself
  // comes from `checked` on the next view pass.
  return toggle(
      std::move(label), checked,
      [column](bool) {
        return M{M::WatchList{WatchListOption{WatchListOption::ToggleColumn{column}}}};
      },
      p);
}

// Settings of a watch list: its name and one check box for each column. The markets themselves are
// drawn by watch_list_markets.
E watch_list_options(PaneState::WatchList& list, WatchListControls& c, const Palette& p) {
  using O = WatchListOption;
  using W = M::WatchList;
  const Visibility& v = list.visibility;
  // The order must match the Column enum, because the loop below casts the index to a Column.
  // "Low" at index 3 sends the Column with value 3. A line inserted in the middle without the same
  // change to the enum would make the later boxes toggle the wrong columns.
  const std::pair<const char*, bool> columns[] = {{"Venue", v.venue},
                                                  {"Market", v.instrument},
                                                  {"Price", v.last},
                                                  {"Low", v.low},
                                                  {"High", v.high},
                                                  {"24h %", v.change_relative},
                                                  {"24h Chg", v.change_absolute},
                                                  {"Vol (Base)", v.volume_base},
                                                  {"Vol (Quote)", v.volume_quote}};
  auto toggles = ui::column<M>().spacing(kColumnSpacing);
  for (std::size_t i = 0; i < std::size(columns); ++i)
    toggles.push(column_toggle(columns[i].first, columns[i].second, static_cast<Column>(i), p));
  return ui::column<M>({label_text<M>("Name", input(c.label, "Watchlist name", list.label,
                                                    sends<W, std::string>([](std::string t) {
                                                      return O{O::Label{std::move(t)}};
                                                    }),
                                                    p)),
                        menu_label_text<M>("Columns", std::move(toggles))})
      .spacing(kGroupSpacing);
}

// The option group of the pane's kind, when the editor was built for that kind.
std::optional<E> option_group(PaneState& pane, ConfigurationEditor::Options& options,
                              const Palette& p) {
  // Both variants must agree: the controls say which kind the editor was built for, the state says
  // what the pane holds now. At most one outer test can succeed, and if its inner test fails,
  // control falls through the rest to the empty result. A new kind of controls needs its own pair
  // of tests here.
  auto& controls = options.controls;
  if (auto* c = std::get_if<ChartControls>(&controls))
    if (auto* s = std::get_if<visualization::CandleChart>(&pane.state))
      return chart_options(*s, *c, p);
  if (auto* c = std::get_if<OrderBookControls>(&controls))
    if (auto* s = std::get_if<PaneState::OrderBook>(&pane.state))
      return order_book_options(*s, *c, p);
  if (auto* c = std::get_if<TickChartControls>(&controls))
    if (auto* s = std::get_if<visualization::TickChart>(&pane.state))
      return tick_chart_options(*s, *c, p);
  if (auto* c = std::get_if<TickerControls>(&controls))
    if (auto* s = std::get_if<PaneState::Ticker>(&pane.state)) return ticker_options(*s, *c, p);
  if (auto* c = std::get_if<TimeSalesControls>(&controls))
    if (auto* s = std::get_if<PaneState::TimeSales>(&pane.state))
      return time_sales_options(*s, *c, p);
  if (auto* c = std::get_if<TextControls>(&controls))
    if (auto* s = std::get_if<PaneState::Text>(&pane.state)) return text_options(*s, *c, p);
  if (auto* c = std::get_if<WatchListControls>(&controls))
    if (auto* s = std::get_if<PaneState::WatchList>(&pane.state))
      return watch_list_options(*s, *c, p);
  // Reached when the controls and the pane's kind differ, or when the controls are of none of the
  // kinds above. The caller then leaves the group out.
  return std::nullopt;
}

// Builds the panel of a pane that has a module. Picking another module here sends ChangeKind at
// once, with no pending step as in module_picker.
E options_view(ConfigurationEditor::Options& options, const data::Catalogue& catalogue,
               PaneState& pane, const Palette& p) {
  // Only this part scrolls. It fills the height left over by the Done button, which sits outside
  // it in the outer column and so stays in view however long the options are.
  auto area = ui::scrollable<M>(options.scroll)
                  .spacing(kAreaSpacing)
                  .padding(kAreaPadding)
                  .height(ui::Length::Fill)
                  .style(ScrollbarStyle{p})
                  .push(menu_label_text<M>(
                      "Module", search_field<ModulePick>(
                                    options.kinds, "Choose a module type",
                                    pick_text(pick_of_kind(pane.kind())),
                                    [](ModulePick pick) { return M{M::ChangeKind{pick}}; }, p)));
  // This test is what allows market_area to dereference options.markets. When there is no market
  // search, the panel goes straight from the module to the options.
  if (options.markets) area.push(market_area(pane, options, catalogue, p));
  if (auto group = option_group(pane, options, p)) area.push(std::move(*group));
  auto done =
      ui::button<M>(options.done, ui::text("Done")
                                      .font(Font::DM_SANS_REGULAR)
                                      .width(ui::Length::Fill)
                                      .horizontal_alignment(ui::HorizontalAlignment::Center))
          .width(ui::Length::Fill)
          .padding(kDoneButtonPadding)
          .on_press(M{M::Done{}})
          .style(SecondaryButtonStyle{p});
  return ui::column<M>(
             {std::move(area),
              ui::container<M>(std::move(done)).padding(kDonePadding).width(ui::Length::Fill)})
      .height(ui::Length::Fill);
}

}  // namespace

// Draws whichever of the two forms the editor holds. The picker needs neither the catalogue nor
// the pane. std::get throws if the editor holds neither form, so a third alternative would need
// its own branch here.
ui::Element<ConfigureMessage> view_configuration(ConfigurationEditor& editor,
                                                 const data::Catalogue& catalogue, BoardPane& pane,
                                                 const Palette& palette) {
  if (auto* picker = std::get_if<ConfigurationEditor::ModulePicker>(&editor.value))
    return module_picker(*picker, palette);
  return options_view(std::get<ConfigurationEditor::Options>(editor.value), catalogue, pane.state,
                      palette);
}

// `choose` is a plain function pointer, so callers can pass only functions or lambdas that capture
// nothing. With a null `current` the shown text is empty.
ui::Element<ConfigureMessage> search_box(std::string_view label, SearchList<data::Market>& markets,
                                         const data::Market* current,
                                         ConfigureMessage (*choose)(data::Market),
                                         const Palette& palette) {
  const std::string shown = current ? current->fmt() : std::string();
  return menu_label_text<M>(
      label, search_field<data::Market>(markets, "Search...", shown, choose, palette));
}

// The glyph is a letter that Font::ICONS draws as a picture; the market rows pass "u", "d" and
// "x". Inner content fills the button and is centred both ways, so glyphs of different widths sit
// alike.
ui::Element<ConfigureMessage> icon_button(std::string_view glyph, ConfigureMessage message,
                                          ui::ButtonState& state, const Palette& palette,
                                          bool danger) {
  auto content = ui::container<M>(ui::text(std::string(glyph)).font(Font::ICONS).size(kIconSize))
                     .width(ui::Length::Fill)
                     .height(ui::Length::Fill)
                     .center_x()
                     .center_y();
  auto button = ui::button<M>(state, std::move(content))
                    .width(ui::Length(kIconButton))
                    .height(ui::Length(kIconButton))
                    .padding(kIconPadding)
                    .on_press(std::move(message));
  // Two returns, one for each style type. `danger` changes the look only; the message is the same
  // either way.
  if (danger) return std::move(button).style(DangerButtonStyle{palette});
  return std::move(button).style(SecondaryButtonStyle{palette});
}

// The switch has no default, so a compiler can warn when a new style is not handled. The last case
// breaks to the final return, which gives each path a value; an unhandled style would read "HLC".
std::string_view fmt(ChartStyle value) {
  switch (value) {
    case ChartStyle::Candle:
      return "Candlestick";
    case ChartStyle::CandleBody:
      return "Candle Body";
    case ChartStyle::OpenHighLowClose:
      return "OHLC";
    case ChartStyle::HighLowClose:
      break;
  }
  return "HLC";
}

// Tests for one value only, so a third scale type would be shown as "Logarithmic" until it is
// handled here.
std::string_view fmt(ScaleType value) {
  return value == ScaleType::Linear ? "Linear" : "Logarithmic";
}

std::string_view fmt(ColorMode value) {
  return value == ColorMode::TwoColor ? "2 Color" : "4 Color";
}

// Built like the ChartStyle overload: the last case leaves the switch, and the final return also
// catches a value without a case.
std::string_view fmt(SpreadMode value) {
  switch (value) {
    case SpreadMode::Hidden:
      return "Hidden";
    case SpreadMode::Amount:
      return "Amount";
    case SpreadMode::BasisPoints:
      break;
  }
  return "Percentage (bps)";
}

// The scale is logarithmic, so each step widens the bars by the same factor, about 4%. A width of
// 1 gives ln 1 = 0 and position 1; 10 gives 2.3026 / 0.0393 + 1 = 59.57, rounded to 60; 49 gives
// 100. Narrower or wider bars fall outside 1 to 100, which callers must clamp. The width must be
// above zero for the logarithm to be finite.
float zoom_position(float bar_width) { return std::round(std::log(bar_width) / kZoomStep + 1.0f); }

// fmt::format reaches the library although this namespace has functions named fmt, because lookup
// of a name before :: ignores functions.
std::string display_two_decimals(float value) { return fmt::format("{:.2f}", value); }

// Passes on the slider's position, not a bar width; the handler has to turn it back by inverting
// zoom_position.
ChartOption chart_zoom_changed(float value) { return ChartOption{ChartOption::Zoom{value}}; }

TickChartOption spacing_changed(float value) {
  // NaN is replaced first because std::clamp would let it through, and converting NaN or an
  // out-of-range float to an integer is undefined. The clamp to 0 to 255 makes the cast below
  // defined for the remaining values, infinities included.
  const float held = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 255.0f);
  const auto spacing = static_cast<std::uint8_t>(held);
  // The cast drops the fraction, then the result is held to 9: 4.9 becomes 4, 12.7 becomes 12 and
  // then 9, and -3 was already raised to 0.
  return TickChartOption{TickChartOption::Spacing{std::min<std::uint8_t>(spacing, 9)}};
}

namespace {
float scale_of(float value) {
  if (std::isnan(value)) return 1.0f;
  return std::clamp(std::round(value * 100.0f) / 100.0f, 1.0f, 8.0f);
}
}  // namespace

// Shares scale_of with the text pane's converter, so a change to the limits affects both and must
// be matched in both sliders.
TickerOption ticker_scale_changed(float value) {
  return TickerOption{TickerOption::Scale{scale_of(value)}};
}

TextOption text_scale_changed(float value) {
  return TextOption{TextOption::Scale{scale_of(value)}};
}

}  // namespace dashboard
