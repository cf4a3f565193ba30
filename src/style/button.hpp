/*
 * Declares the button looks as small structs that hold nothing but a reference to the palette,
 * which must outlive them and their copies. Pressed is forwarded to active, so a change to the
 * active look changes both.
 */
#pragma once
// The four button looks: the main action, the other actions, destructive actions and text
// links. Pressed buttons look like active ones.
#include "src/theme/palette.hpp"
#include "ui/style.hpp"

struct PrimaryButtonStyle {
  const Palette& palette;
  ui::ButtonStyle active() const;
  ui::ButtonStyle hovered() const;
  ui::ButtonStyle pressed() const { return active(); }
  ui::ButtonStyle disabled() const;
};

struct SecondaryButtonStyle {
  const Palette& palette;
  ui::ButtonStyle active() const;
  ui::ButtonStyle hovered() const;
  ui::ButtonStyle pressed() const { return active(); }
  ui::ButtonStyle disabled() const;
};

struct DangerButtonStyle {
  const Palette& palette;
  ui::ButtonStyle active() const;
  ui::ButtonStyle hovered() const;
  ui::ButtonStyle pressed() const { return active(); }
  ui::ButtonStyle disabled() const;
};

struct LinkButtonStyle {
  const Palette& palette;
  ui::ButtonStyle active() const;
  ui::ButtonStyle hovered() const;
  ui::ButtonStyle pressed() const { return active(); }
  ui::ButtonStyle disabled() const;
};

// Checked here, a missing or mistyped state method fails when this header is compiled, not deep
// inside the button widget's templates.
static_assert(ui::ButtonStyleSheet<PrimaryButtonStyle>);
static_assert(ui::ButtonStyleSheet<SecondaryButtonStyle>);
static_assert(ui::ButtonStyleSheet<DangerButtonStyle>);
static_assert(ui::ButtonStyleSheet<LinkButtonStyle>);
