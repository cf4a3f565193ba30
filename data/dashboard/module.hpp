#pragma once
// The saved configuration of one pane, and its JSON form.
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "data/dashboard/options.hpp"
#include "data/dashboard/watch_list.hpp"
#include "data/json.hpp"

namespace dashboard {

// Why a saved text could not be read: the reader's message with the line and column.
using ReadError = data::json::Error;

struct Text {
  std::string content;
  float scale = 1.0f;
  bool hide_background = false;
  bool operator==(const Text&) const = default;
};

struct Module {
  struct Empty {
    bool operator==(const Empty&) const = default;
  };
  struct Chart {
    MarketId market;
    float interval_width = 8.0f;
    Interval interval = Interval::OneDay;
    ChartStyle variant = ChartStyle::Candle;
    ColorMode four_color = ColorMode::TwoColor;
    ScaleType scale_type = ScaleType::Linear;
    bool reject_outliers = false;
    bool heikin_ashi = false;
    bool operator==(const Chart&) const = default;
  };
  struct OrderBook {
    MarketId market;
    std::optional<Float> grouping;
    BarMode bar_mode = BarMode::Combined;
    Orientation orientation = Orientation::Vertical;
    bool amount_in_quote_units = false;
    bool operator==(const OrderBook&) const = default;
  };
  struct TickChart {
    MarketId market;
    DrawMode draw_mode = DrawMode::MarkersOnly;
    std::uint8_t spacing = 3;
    SpreadMode spread_mode = SpreadMode::Amount;
    bool operator==(const TickChart&) const = default;
  };
  struct Ticker {
    MarketId market;
    float scale = 1.0f;
    bool show_spread = true;
    bool operator==(const Ticker&) const = default;
  };
  struct Summary {
    MarketId market;
    bool operator==(const Summary&) const = default;
  };
  struct TimeSales {
    MarketId market;
    bool accumulate_at_price = false;
    bool amount_in_quote_units = false;
    Float minimum_amount_value{};
    ColorMode color_mode = ColorMode::TwoColor;
    bool highlight = false;
    Float highlight_threshold{};
    bool operator==(const TimeSales&) const = default;
  };
  using Text = dashboard::Text;
  using WatchList = dashboard::WatchList;
  // A configuration this version cannot read, kept as parsed so that it is written back.
  struct Unknown {
    nlohmann::json value;
    bool operator==(const Unknown&) const = default;
  };

  std::variant<Empty, Chart, OrderBook, TickChart, Ticker, Summary, TimeSales, Text, WatchList,
               Unknown>
      value;

  bool operator==(const Module&) const = default;

  // Reads one module from JSON text. Fails only when the text is not well-formed JSON (or nests
  // deeper than 127 levels); any other value is a module, Module::Unknown when this version cannot
  // read it.
  static std::expected<Module, ReadError> deserialize(std::string_view text);

  // The JSON value written for this module. Never fails, and never writes what the reader
  // refuses.
  nlohmann::json serialize() const;
};

// The name a module kind is saved under. The reader and the writer take their names from here, so
// a kind added to Module without one fails to compile in both (Unknown is saved as it was read).
template <class Kind>
struct ModuleName;
#define DASHBOARD_MODULE_NAME(Kind, text)           \
  template <>                                       \
  struct ModuleName<Kind> {                         \
    static constexpr std::string_view value = text; \
  }
DASHBOARD_MODULE_NAME(Module::Empty, "Empty");
DASHBOARD_MODULE_NAME(Module::Chart, "Chart");
DASHBOARD_MODULE_NAME(Module::OrderBook, "OrderBook");
DASHBOARD_MODULE_NAME(Module::TickChart, "TickChart");
DASHBOARD_MODULE_NAME(Module::Ticker, "Ticker");
DASHBOARD_MODULE_NAME(Module::Summary, "Summary");
DASHBOARD_MODULE_NAME(Module::TimeSales, "TimeSales");
DASHBOARD_MODULE_NAME(Module::Text, "Text");
DASHBOARD_MODULE_NAME(Module::WatchList, "WatchList");
#undef DASHBOARD_MODULE_NAME

// Writers shared by the module kinds.
void serialize_float_field(nlohmann::json& object, std::string_view key, const Float& value);
void serialize_color_mode_field(nlohmann::json& object, std::string_view key, ColorMode value);
nlohmann::json float_to_json(const Float& value);

}  // namespace dashboard
