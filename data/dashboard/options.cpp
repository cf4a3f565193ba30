#include "data/dashboard/options.hpp"

namespace dashboard {

std::string_view fmt(BarMode value) { return json_name(value); }

std::string_view fmt(Orientation value) { return json_name(value); }

std::string_view fmt(ModulePick value) {
  static constexpr std::array<std::string_view, 8> texts{
      "Candle Chart", "Order Book",   "Summary", "Tick Chart",
      "Ticker",       "Time & Sales", "Text",    "Watch List"};
  return texts[static_cast<std::size_t>(value)];
}

}  // namespace dashboard
