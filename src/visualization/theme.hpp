#pragma once
// The colours a pane body draws with: the shared palette, read by entry number, and the seven
// theme colours that the style sheets are built from.
#include "src/theme/palette.hpp"
#include "src/theme/theme_handle.hpp"

namespace visualization {

using ::Palette;
// The bodies read only the handle's palette.
using ::ThemeHandle;

// The entries the visualizations use, by their role.
namespace entry {
inline constexpr std::size_t kChartBackground = 1;
inline constexpr std::size_t kText = 2;
inline constexpr std::size_t kDimText = 3;
inline constexpr std::size_t kStrongText = 4;
inline constexpr std::size_t kGridLine = 5;
inline constexpr std::size_t kGreen = 11;
inline constexpr std::size_t kGreenSoft = 12;
inline constexpr std::size_t kGreenWash = 13;
inline constexpr std::size_t kRed = 14;
inline constexpr std::size_t kRedSoft = 15;
inline constexpr std::size_t kRedWash = 16;
inline constexpr std::size_t kBlueGrey = 17;
inline constexpr std::size_t kBlueGreyWash = 19;
inline constexpr std::size_t kYellow = 20;
inline constexpr std::size_t kYellowWash = 22;
}  // namespace entry

}  // namespace visualization
