#pragma once
// The brand header of the signed-out and "Upgrade required" pages: the small logo, "Vantorra"
// in bold and "Desktop", side by side.
#include "src/font.hpp"
#include "src/widget/logo.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text.hpp"

namespace widget {

template <class M>
ui::Element<M> brand_header(const Palette& palette) {
  return ui::row<M>({ui::Element<M>(Logo::brand(palette)),
                     ui::text("Vantorra").font(Font::DM_SANS_BOLD).size(26),
                     ui::text("Desktop").font(Font::DM_SANS_REGULAR).size(26)})
      .spacing(7)
      .align_items(ui::Alignment::Center);
}

}  // namespace widget
