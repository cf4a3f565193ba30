/*
 * Edits travel as nested variants: ConfigureMessage::value picks the group, and for a module's
 * option the wrapped type's own value picks the one setting that changed. A receiver therefore
 * visits twice, first the message, then its option or picker message. Each message holds one edit
 * with its new value and no pane; DashboardMessage::Configuration adds the pane it is meant for.
 * Texts are carried as strings, so nothing at this level tells whether an amount or grouping is a
 * valid number.
 */
#pragma once
// What the configuration panel sends: a chosen module kind or market, edits of a watch list's
// markets, one option of the pane's module, and "Done". Search queries stay in the panel.
#include <cstdint>
#include <string>
#include <variant>

#include "data/dashboard/options.hpp"
#include "data/dashboard/watch_list.hpp"
#include "data/interval.hpp"
#include "data/market.hpp"

namespace dashboard {

struct PickerMessage {
  struct Kind {
    ModulePick pick;
  };
  struct Market {
    data::Market market;
  };
  std::variant<Kind, Market> value;
};

struct ChartOption {
  struct Interval {
    data::Interval interval;
  };
  struct Style {
    ChartStyle style;
  };
  // Inside ChartOption this name hides the enum of the same name, so the field must spell out
  // dashboard::ScaleType; unqualified, it would name this still incomplete struct. The same holds
  // for the other options named after their type.
  struct ScaleType {
    dashboard::ScaleType scale_type;
  };
  struct ColorMode {
    dashboard::ColorMode mode;
  };
  struct Zoom {
    float value;  // the slider's 1..100
  };
  struct RejectOutliers {
    bool on;
  };
  struct HeikinAshi {
    bool on;
  };
  std::variant<Interval, Style, ScaleType, ColorMode, Zoom, RejectOutliers, HeikinAshi> value;
};

struct OrderBookOption {
  struct Grouping {
    std::string text;
  };
  struct BarMode {
    dashboard::BarMode mode;
  };
  struct Orientation {
    dashboard::Orientation orientation;
  };
  struct AmountInQuoteUnits {
    bool on;
  };
  std::variant<Grouping, BarMode, Orientation, AmountInQuoteUnits> value;
};

struct TimeSalesOption {
  struct MinimumAmount {
    std::string text;
  };
  struct AccumulateAtPrice {
    bool on;
  };
  struct AmountInQuoteUnits {
    bool on;
  };
  struct ColorMode {
    dashboard::ColorMode mode;
  };
  struct Highlight {
    bool on;
  };
  struct HighlightThreshold {
    std::string text;
  };
  std::variant<MinimumAmount, AccumulateAtPrice, AmountInQuoteUnits, ColorMode, Highlight,
               HighlightThreshold>
      value;
};

struct TickChartOption {
  struct DrawMode {
    bool markers_only;
  };
  struct Spacing {
    std::uint8_t spacing;  // 0..9
  };
  struct SpreadMode {
    dashboard::SpreadMode mode;
  };
  std::variant<DrawMode, Spacing, SpreadMode> value;
};

struct TickerOption {
  struct Scale {
    float scale;
  };
  struct ShowSpread {
    bool on;
  };
  std::variant<Scale, ShowSpread> value;
};

struct WatchListOption {
  struct Label {
    std::string text;
  };
  // Carries the column but not the wanted state, so the receiver has to derive the new visibility
  // from the current one.
  struct ToggleColumn {
    Column column;
  };
  std::variant<Label, ToggleColumn> value;
};

struct TextOption {
  struct Content {
    std::string text;
  };
  struct Scale {
    float scale;
  };
  struct HideBackground {
    bool on;
  };
  std::variant<Content, Scale, HideBackground> value;
};

struct ConfigureMessage {
  struct Picker {
    PickerMessage message;
  };
  struct ChangeKind {
    ModulePick pick;
  };
  struct SelectMarket {
    data::Market market;
  };
  struct AddMarket {
    data::Market market;
  };
  // Removing and moving name the market by id rather than by row, so the message still means the
  // same entry if the list's order changes before it is handled.
  struct RemoveMarket {
    data::MarketId market;
  };
  struct MoveMarketUp {
    data::MarketId market;
  };
  struct MoveMarketDown {
    data::MarketId market;
  };
  struct Chart {
    ChartOption option;
  };
  struct OrderBook {
    OrderBookOption option;
  };
  struct TimeSales {
    TimeSalesOption option;
  };
  struct TickChart {
    TickChartOption option;
  };
  struct Ticker {
    TickerOption option;
  };
  struct WatchList {
    WatchListOption option;
  };
  struct Text {
    TextOption option;
  };
  struct Done {};
  // The wrapper type is what tells equal payloads apart: SelectMarket and AddMarket both hold a
  // data::Market, and the three edits after them hold a bare MarketId.
  std::variant<Picker, ChangeKind, SelectMarket, AddMarket, RemoveMarket, MoveMarketUp,
               MoveMarketDown, Chart, OrderBook, TimeSales, TickChart, Ticker, WatchList, Text,
               Done>
      value;
};

}  // namespace dashboard
