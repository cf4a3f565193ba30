#pragma once
// The saved configuration of a watch list pane.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/dashboard/options.hpp"

namespace dashboard {

// A column of the watch list table; its position is also its place from left to right.
enum class Column : std::uint8_t {
  Venue,
  Instrument,
  Last,
  Low,
  High,
  ChangeRelative,
  ChangeAbsolute,
  VolumeBase,
  VolumeQuote
};
enum class SortOrder : std::uint8_t { Ascending, Descending };

DASHBOARD_ENUM_NAMES(Column, "Venue", "Instrument", "Last", "Low", "High", "ChangeRelative",
                     "ChangeAbsolute", "VolumeBase", "VolumeQuote");
DASHBOARD_ENUM_NAMES(SortOrder, "a", "d");

struct Sorting {
  Column kind = Column::Venue;
  SortOrder order = SortOrder::Descending;
  bool operator==(const Sorting&) const = default;
};

// Which columns the table shows, one switch per column in column order.
struct Visibility {
  bool venue = true;
  bool instrument = true;
  bool last = true;
  bool low = false;
  bool high = false;
  bool change_relative = true;
  bool change_absolute = false;
  bool volume_base = true;
  bool volume_quote = false;
  bool operator==(const Visibility&) const = default;
};

// The flag that shows or hides one column.
inline bool& shown(Visibility& v, Column column) {
  switch (column) {
    case Column::Venue:
      return v.venue;
    case Column::Instrument:
      return v.instrument;
    case Column::Last:
      return v.last;
    case Column::Low:
      return v.low;
    case Column::High:
      return v.high;
    case Column::ChangeRelative:
      return v.change_relative;
    case Column::ChangeAbsolute:
      return v.change_absolute;
    case Column::VolumeBase:
      return v.volume_base;
    case Column::VolumeQuote:
      break;
  }
  return v.volume_quote;
}
inline bool shown(const Visibility& v, Column column) {
  return shown(const_cast<Visibility&>(v), column);
}

struct WatchList {
  std::vector<MarketId> markets;
  std::string label;
  std::optional<Sorting> sorting;
  Visibility visibility;
  bool operator==(const WatchList&) const = default;
};

}  // namespace dashboard
