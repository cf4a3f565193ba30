#pragma once
// Measures several pane bodies share, in logical pixels: a body built as a column of parts (the
// summary, the ticker, the empty pane) keeps one gap between its parts and one around them.
namespace visualization {

inline constexpr float kBodySpacing = 10;
inline constexpr float kBodyPadding = 10;

}  // namespace visualization
