#pragma once
// The colours a pane body draws with: the shared palette, read by entry number, and the seven
// theme colours that the style sheets are built from.
#include <array>
#include <memory>

#include "ui/geometry.hpp"

namespace visualization {

// The 23 derived colours; entry i is the palette entry the views name by number.
struct Palette {
  std::array<ui::Color, 23> entries{};
  ui::Color operator[](int i) const { return entries[static_cast<std::size_t>(i)]; }
};

struct ThemeHandle {
  std::shared_ptr<const Palette> palette;
  const Palette& colors() const { return *palette; }
};

// The entries the visualizations use, by their role.
namespace entry {
inline constexpr int kChartBackground = 1;
inline constexpr int kText = 2;
inline constexpr int kDimText = 3;
inline constexpr int kStrongText = 4;
inline constexpr int kGridLine = 5;
inline constexpr int kGreen = 11;
inline constexpr int kGreenSoft = 12;
inline constexpr int kGreenWash = 13;
inline constexpr int kRed = 14;
inline constexpr int kRedSoft = 15;
inline constexpr int kRedWash = 16;
inline constexpr int kBlueGrey = 17;
inline constexpr int kBlueGreyWash = 19;
inline constexpr int kYellow = 20;
inline constexpr int kYellowWash = 22;
}  // namespace entry

}  // namespace visualization
