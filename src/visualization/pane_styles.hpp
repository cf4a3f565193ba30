/*
 * Maps each widget state to a style computed from palette entries at the time of the call. The
 * structs hold the palette by reference, so it must outlive them.
 */
#pragma once
// The style sheets the pane bodies hand to their buttons and scrolling containers.
#include "src/visualization/theme.hpp"
#include "ui/style.hpp"
#include "ui/widget/scrollable.hpp"

namespace visualization {

struct PaneSecondaryButtonStyle {
  const Palette& p;
  ui::ButtonStyle active() const { return {{}, std::nullopt, 0, 1, p[7].with_alpha(0.8f), p[2]}; }
  ui::ButtonStyle hovered() const { return {{}, p[9].with_alpha(0.2f), 0, 1, p[9], p[4]}; }
  // A press drops the hover look and goes back to the resting one, which is what makes it visible
  // under the cursor.
  ui::ButtonStyle pressed() const { return active(); }
  ui::ButtonStyle disabled() const {
    return {{}, std::nullopt, 0, 1, p[7].with_alpha(0.2f), p[2].with_alpha(0.2f)};
  }
};

struct PaneLinkButtonStyle {
  const Palette& p;
  ui::ButtonStyle active() const { return {{}, std::nullopt, 0, 0, ui::Color::TRANSPARENT, p[2]}; }
  ui::ButtonStyle hovered() const {
    return {{0, 1}, std::nullopt, 0, 0, ui::Color::TRANSPARENT, p[2]};
  }
  ui::ButtonStyle pressed() const { return active(); }
  // Halves the entry's own alpha instead of setting a fixed one: 1 becomes 0.5, and 0.6 becomes
  // 0.3.
  ui::ButtonStyle disabled() const {
    return {{}, std::nullopt, 0, 0, ui::Color::TRANSPARENT, p[2].with_alpha(p[2].a / 2)};
  }
};

struct PaneScrollbarStyle {
  const Palette& p;
  ui::ScrollbarStyle active() const { return bar(std::nullopt, p[8].with_alpha(0.7f)); }
  ui::ScrollbarStyle hovered() const { return bar(p[8].with_alpha(0.3f), p[7].with_alpha(0.5f)); }
  ui::ScrollbarStyle dragging() const { return bar(p[8].with_alpha(0.3f), p[7]); }

 private:
  // Starts from the default style and replaces only these two colours, so the three states differ
  // in nothing else.
  static ui::ScrollbarStyle bar(std::optional<ui::Color> background, ui::Color scroller) {
    ui::ScrollbarStyle s;
    s.background = background;
    s.scroller.color = scroller;
    return s;
  }
};

}  // namespace visualization
