/*
 * Gives options their panel text: two enumerations reuse their saved names, while picks read a
 * label table by enumeration number.
 */
#include "data/dashboard/options.hpp"

namespace dashboard {

std::string_view fmt(BarMode value) { return json_name(value); }

std::string_view fmt(Orientation value) { return json_name(value); }

std::string_view fmt(ModulePick value) {
  const auto index = static_cast<std::size_t>(value);
  return index < std::size(kModulePickLabels) ? kModulePickLabels[index].label : std::string_view();
}

}  // namespace dashboard
