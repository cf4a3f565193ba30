#pragma once
// The watch list table: one row per market of the pane's list, one column per shown column that
// fits whole, optionally sorted by one column with a stable sort. Header presses emit the column;
// the dashboard screen changes the sorting.
#include <cstdint>
#include <vector>

#include "data/market_data.hpp"
#include "src/visualization/pane_state.hpp"
#include "src/visualization/theme.hpp"
#include "ui/element.hpp"

namespace visualization {

// A market of the list, with its summary only when that is loaded.
struct WatchRow {
  const data::Market* market = nullptr;
  const data::ResponseResult* summary = nullptr;
};

enum class Ordering : std::int8_t { Less = -1, Equal = 0, Greater = 1 };

// Names by their UTF-8 bytes; numbers with rows without summary first and NaN equal to all.
Ordering compare_rows(dashboard::Column column, const WatchRow& a, const WatchRow& b);

// The rows of the list in its order, ids missing from the catalogue left out.
std::vector<WatchRow> watch_rows(const PaneState::WatchList& pane, const MarketCatalogue& catalogue,
                                 const data::MarketData& data);

// Stable: rows that compare equal keep their order in both directions, so descending is not
// the reverse of ascending. Safe with the NaN comparisons, which are no consistent order.
void sort_rows(std::vector<WatchRow>& rows, dashboard::Sorting sorting);

ui::Element<dashboard::Column> view_watch_list(PaneState::WatchList& pane,
                                               const MarketCatalogue& catalogue,
                                               const data::MarketData& data,
                                               const ThemeHandle& theme);

}  // namespace visualization
