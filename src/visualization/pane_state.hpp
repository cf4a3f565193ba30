#pragma once
// The runtime state of one dashboard pane, built from its saved module: what each pane body
// reads, plus the caches the chart and summary bodies fill and the widget states they borrow.
// The dashboard screen owns these records; the pane bodies only read them and fill the caches.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "data/dashboard/module.hpp"
#include "data/enum_count.hpp"
#include "data/market.hpp"
#include "src/visualization/candle_chart/candle_chart.hpp"
#include "src/visualization/summary/summary_cache.hpp"
#include "src/visualization/tick_chart/tick_chart.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/scrollable.hpp"

namespace visualization {

// The kind of a pane's runtime state. Summary and Ticker are numbered the other way round
// from the saved module: never convert between the two by number.
enum class ModuleKind : std::uint8_t {
  Empty,
  Chart,
  OrderBook,
  TickChart,
  Summary,
  Ticker,
  TimeSales,
  Text,
  WatchList,
  Unknown
};

// The active markets of the market list.
using MarketCatalogue = data::Catalogue;

// The display offset of times, in seconds east of UTC (0 when UTC is chosen).
struct TimeSettings {
  std::int32_t offset = 0;
  bool use_utc = false;
};

inline constexpr std::size_t kWatchListLimit = 50;
inline constexpr std::size_t kColumnCount = data::enumerator_count<dashboard::Column>();

struct PaneState {
  struct Empty {
    ui::ButtonState configure{};
  };
  struct OrderBook {
    data::MarketId market{};
    std::optional<data::Float> grouping{};
    dashboard::BarMode bar_mode = dashboard::BarMode::Combined;
    dashboard::Orientation orientation = dashboard::Orientation::Vertical;
    bool amount_in_quote_units = false;
  };
  struct Summary {
    data::MarketId market{};
    SummaryCache cache{};
  };
  struct Ticker {
    data::MarketId market{};
    float scale = 1.0f;
    bool show_spread = true;
  };
  struct TimeSales {
    data::MarketId market{};
    data::Float minimum_amount{};
    data::Float highlight_threshold{};
    bool accumulate_at_price = false;
    bool amount_in_quote_units = false;
    bool highlight = false;
    dashboard::ColorMode color_mode = dashboard::ColorMode::TwoColor;
  };
  struct Text {
    std::string content{};
    float scale = 1.0f;
    bool hide_background = false;
  };
  struct WatchList {
    std::vector<data::MarketId> markets{};  // at most kWatchListLimit, in display order
    std::string label{};
    std::optional<dashboard::Sorting> sorting{};
    dashboard::Visibility visibility{};
    std::array<ui::ButtonState, kColumnCount> headers{};
    ui::ScrollableState scroll{};
  };
  struct Unknown {
    nlohmann::json value{};
  };

  // Alternatives in ModuleKind order.
  std::variant<Empty, CandleChart, OrderBook, TickChart, Summary, Ticker, TimeSales, Text,
               WatchList, Unknown>
      state;

  ModuleKind kind() const { return static_cast<ModuleKind>(state.index()); }
  // The runtime state of a saved module, with empty caches.
  static PaneState from_module(const dashboard::Module& module);
};

// kind() reads the variant's index as a ModuleKind: each kind names the alternative at its number.
template <ModuleKind K, class T>
constexpr bool kind_holds = std::is_same_v<
    std::variant_alternative_t<static_cast<std::size_t>(K), decltype(PaneState::state)>, T>;
static_assert(kind_holds<ModuleKind::Empty, PaneState::Empty> &&
              kind_holds<ModuleKind::Chart, CandleChart> &&
              kind_holds<ModuleKind::OrderBook, PaneState::OrderBook> &&
              kind_holds<ModuleKind::TickChart, TickChart> &&
              kind_holds<ModuleKind::Summary, PaneState::Summary> &&
              kind_holds<ModuleKind::Ticker, PaneState::Ticker> &&
              kind_holds<ModuleKind::TimeSales, PaneState::TimeSales> &&
              kind_holds<ModuleKind::Text, PaneState::Text> &&
              kind_holds<ModuleKind::WatchList, PaneState::WatchList> &&
              kind_holds<ModuleKind::Unknown, PaneState::Unknown> &&
              std::variant_size_v<decltype(PaneState::state)> ==
                  static_cast<std::size_t>(ModuleKind::Unknown) + 1);

}  // namespace visualization
