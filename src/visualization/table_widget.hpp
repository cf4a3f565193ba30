#pragma once
// What the two table widgets share: texts anchored at an edge of a fixed box, the row height, and
// the width a character takes when columns are fitted from character counts.
#include <string_view>

#include "ui/renderer.hpp"

namespace visualization {

inline constexpr float kTableTextSize = 14;
// A table row is one line of table text high.
inline constexpr float kTableRowHeight = kTableTextSize;

// The advance of one character of a table text. The default font is monospaced: digits, group
// separators, points and letters all take the advance of a digit, measured at the size drawn.
float table_char_width(ui::Renderer& renderer);

// A single-line table text of size 14 in the default font, top-aligned at `y`, anchored at `x`
// by its alignment (a right-aligned text ends at `x`).
void table_text(ui::Renderer& renderer, std::string_view content, float x, float y, float box_width,
                ui::Color color, ui::HorizontalAlignment alignment);

// A borderless filled rectangle; nothing when a coordinate is not finite or a side negative.
void filled_rectangle(ui::Renderer& renderer, ui::Rectangle bounds, ui::Color color);

}  // namespace visualization
