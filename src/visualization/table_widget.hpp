#pragma once
// What the two table widgets share: texts anchored at an edge of a fixed box, the row height, and
// the width a character is assumed to take when columns are fitted without measuring.
#include <string_view>

#include "ui/renderer.hpp"

namespace visualization {

// Width of one character of a table number at the table text size.
inline constexpr float kCharWidth = 6.5f;
inline constexpr float kTableTextSize = 14;
// A table row is one line of table text high.
inline constexpr float kTableRowHeight = kTableTextSize;

// A single-line table text of size 14 in the default font, top-aligned at `y`, anchored at `x`
// by its alignment (a right-aligned text ends at `x`).
void table_text(ui::Renderer& renderer, std::string_view content, float x, float y, float box_width,
                ui::Color color, ui::HorizontalAlignment alignment);

// A borderless filled rectangle; nothing when a coordinate is not finite or a side negative.
void filled_rectangle(ui::Renderer& renderer, ui::Rectangle bounds, ui::Color color);

}  // namespace visualization
