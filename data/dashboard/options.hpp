#pragma once
// The small option enumerations of the pane modules, with the names they carry in the saved
// dashboard and the texts the configuration panel shows.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "data/dashboard/vocabulary.hpp"
#include "data/enum_count.hpp"

namespace dashboard {

enum class ChartStyle : std::uint8_t { Candle, CandleBody, OpenHighLowClose, HighLowClose };
enum class ColorMode : std::uint8_t { TwoColor, FourColor };
enum class ScaleType : std::uint8_t { Linear, Logarithmic };
enum class BarMode : std::uint8_t { None, Individual, Cumulative, Combined };
enum class Orientation : std::uint8_t { Vertical, Horizontal };
enum class DrawMode : std::uint8_t { Hidden, MarkersOnly };
enum class SpreadMode : std::uint8_t { Hidden, Amount, BasisPoints };

// The module type chosen in the configuration panel; never saved.
enum class ModulePick : std::uint8_t {
  CandleChart,
  OrderBook,
  Summary,
  TickChart,
  Ticker,
  TimeSales,
  Text,
  WatchList
};

// Whether a table of {key, ...} entries names each value of its enumeration once, in order: then
// the table may be read by the enumeration's number.
template <class Entry, std::size_t N>
constexpr bool in_enum_order(const Entry (&table)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(table[i].key) != i) return false;
  return true;
}

// The panel's text of each pick. Its picker lists the picks in this order; the screen checks that
// there is one pick per module kind that can be picked.
struct ModulePickLabel {
  ModulePick key;
  std::string_view label;
};
inline constexpr ModulePickLabel kModulePickLabels[] = {{ModulePick::CandleChart, "Candle Chart"},
                                                        {ModulePick::OrderBook, "Order Book"},
                                                        {ModulePick::Summary, "Summary"},
                                                        {ModulePick::TickChart, "Tick Chart"},
                                                        {ModulePick::Ticker, "Ticker"},
                                                        {ModulePick::TimeSales, "Time & Sales"},
                                                        {ModulePick::Text, "Text"},
                                                        {ModulePick::WatchList, "Watch List"}};
static_assert(in_enum_order(kModulePickLabels) &&
              std::size(kModulePickLabels) == data::enumerator_count<ModulePick>());

// The saved names of an enumeration's values, in declaration order, one per value.
template <typename E>
struct EnumNames;

#define DASHBOARD_ENUM_NAMES(E, ...)                                                         \
  template <>                                                                                \
  struct EnumNames<E> {                                                                      \
    static constexpr std::array<std::string_view,                                            \
                                std::initializer_list<std::string_view>{__VA_ARGS__}.size()> \
        names{__VA_ARGS__};                                                                  \
    static_assert(names.size() == data::enumerator_count<E>(),                               \
                  "every value of " #E " needs its saved name");                             \
  }

template <>
struct EnumNames<Interval> {
  static constexpr const auto& names = data::kIntervalNames;
};
DASHBOARD_ENUM_NAMES(ChartStyle, "Candle", "CandleBody", "OpenHighLowClose", "HighLowClose");
DASHBOARD_ENUM_NAMES(ColorMode, "TwoColor", "FourColor");
DASHBOARD_ENUM_NAMES(ScaleType, "Linear", "Logarithmic");
DASHBOARD_ENUM_NAMES(BarMode, "None", "Individual", "Cumulative", "Combined");
DASHBOARD_ENUM_NAMES(Orientation, "Vertical", "Horizontal");
DASHBOARD_ENUM_NAMES(DrawMode, "Hidden", "MarkersOnly");
DASHBOARD_ENUM_NAMES(SpreadMode, "Hidden", "Amount", "BasisPoints");

template <typename E>
constexpr std::string_view json_name(E value) {
  return EnumNames<E>::names[static_cast<std::size_t>(value)];
}

// The value whose saved name is exactly `name` (byte for byte, case included).
template <typename E>
constexpr std::optional<E> from_json_name(std::string_view name) {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

// Display texts of the configuration panel.
std::string_view fmt(BarMode value);
std::string_view fmt(Orientation value);
std::string_view fmt(ModulePick value);

}  // namespace dashboard
