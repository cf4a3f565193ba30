#pragma once
// The seven theme colours and the 23-colour palette derived from them. Every style sheet, custom
// widget and pane body reads its colours from the palette by the entry's name; a theme change
// builds a new palette that replaces the shared one, never edits it.
#include <array>
#include <cstddef>
#include <memory>

#include "ui/geometry.hpp"

// Theme colours 0 to 6: background, text, lines, two further signal colours, positive and
// negative signal.
struct Theme {
  static constexpr std::size_t kColors = 7;
  std::array<ui::Color, kColors> colors;

  // The built-in theme: dark background, grey text, green up and red down.
  static Theme defaults();
  friend bool operator==(const Theme&, const Theme&) = default;
};

struct Palette {
  static constexpr std::size_t kEntries = 23;

  // The entry numbers, by what each entry is. "Toward the background" mixes in linear light;
  // "dim" moves the lightness toward the background's side of the scale, "strong" away from it.
  static constexpr std::size_t kBackground = 0;      // theme colour 0
  static constexpr std::size_t kPaneBackground = 1;  // the background eased toward mid lightness
  static constexpr std::size_t kText = 2;            // theme colour 1
  static constexpr std::size_t kDimText = 3;         // placeholders, rails, labels
  static constexpr std::size_t kStrongText = 4;      // hovered and selected items
  static constexpr std::size_t kFaintText = 5;       // text 0.8 toward the background: grid lines
  static constexpr std::size_t kMutedText = 6;       // text 0.6 toward the background
  static constexpr std::size_t kLine = 7;            // theme colour 2: lines and borders
  static constexpr std::size_t kField = 8;       // lines 0.4 toward the background: fields, tracks
  static constexpr std::size_t kStrongLine = 9;  // hover and focus marks
  static constexpr std::size_t kThirdSignalCopy = 10;  // theme colour 4 again
  // The four signal colours (theme colours 5, 6, 4 and 3), each unchanged, half toward the
  // background (soft), and that half translucent (wash).
  static constexpr std::size_t kPositive = 11;
  static constexpr std::size_t kPositiveSoft = 12;
  static constexpr std::size_t kPositiveWash = 13;
  static constexpr std::size_t kNegative = 14;
  static constexpr std::size_t kNegativeSoft = 15;
  static constexpr std::size_t kNegativeWash = 16;
  static constexpr std::size_t kThirdSignal = 17;
  static constexpr std::size_t kThirdSignalSoft = 18;
  static constexpr std::size_t kThirdSignalWash = 19;
  static constexpr std::size_t kFourthSignal = 20;
  static constexpr std::size_t kFourthSignalSoft = 21;
  static constexpr std::size_t kFourthSignalWash = 22;

  std::array<ui::Color, kEntries> entries;

  // Pure and total: the same theme gives the same palette, components stay in [0, 1].
  static Palette from_theme(const Theme& theme);

  const ui::Color& operator[](std::size_t entry) const { return entries[entry]; }

  const ui::Color& background() const { return entries[kBackground]; }
  const ui::Color& pane_background() const { return entries[kPaneBackground]; }
  const ui::Color& text() const { return entries[kText]; }
  const ui::Color& dim_text() const { return entries[kDimText]; }
  const ui::Color& strong_text() const { return entries[kStrongText]; }
  const ui::Color& faint_text() const { return entries[kFaintText]; }
  const ui::Color& muted_text() const { return entries[kMutedText]; }
  const ui::Color& line() const { return entries[kLine]; }
  const ui::Color& field() const { return entries[kField]; }
  const ui::Color& strong_line() const { return entries[kStrongLine]; }
  const ui::Color& third_signal_copy() const { return entries[kThirdSignalCopy]; }
  const ui::Color& positive() const { return entries[kPositive]; }
  const ui::Color& positive_soft() const { return entries[kPositiveSoft]; }
  const ui::Color& positive_wash() const { return entries[kPositiveWash]; }
  const ui::Color& negative() const { return entries[kNegative]; }
  const ui::Color& negative_soft() const { return entries[kNegativeSoft]; }
  const ui::Color& negative_wash() const { return entries[kNegativeWash]; }
  const ui::Color& third_signal() const { return entries[kThirdSignal]; }
  const ui::Color& third_signal_soft() const { return entries[kThirdSignalSoft]; }
  const ui::Color& third_signal_wash() const { return entries[kThirdSignalWash]; }
  const ui::Color& fourth_signal() const { return entries[kFourthSignal]; }
  const ui::Color& fourth_signal_soft() const { return entries[kFourthSignalSoft]; }
  const ui::Color& fourth_signal_wash() const { return entries[kFourthSignalWash]; }
};

// Shared read-only by the application and the views built from it.
using SharedPalette = std::shared_ptr<const Palette>;
