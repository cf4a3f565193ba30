#pragma once
// The configuration panel's widgets for one pane, built from its editor: the module-type search,
// the market search (or a watch list's markets) and the options of the pane's kind. The panel
// keeps nothing itself; every control borrows its state from the editor for one view pass.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/market.hpp"
#include "src/font.hpp"
#include "src/screen/dashboard/active_board.hpp"
#include "src/screen/dashboard/configure_message.hpp"
#include "src/screen/dashboard/search.hpp"
#include "src/theme/palette.hpp"
#include "ui/element.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text.hpp"

namespace dashboard {

ui::Element<ConfigureMessage> view_configuration(ConfigurationEditor& editor,
                                                 const data::Catalogue& catalogue, BoardPane& pane,
                                                 const Palette& palette);

// A setting under its label: the label in DM Sans, 5 above the control, both left-aligned.
template <class M>
ui::Element<M> menu_label_text(std::string_view label, ui::Element<M> content) {
  return ui::column<M>(
             {ui::text(std::string(label)).font(Font::DM_SANS_REGULAR), std::move(content)})
      .spacing(5)
      .align_items(ui::Alignment::Start);
}
// The same block around a text input.
template <class M>
ui::Element<M> label_text(std::string_view label, ui::Element<M> input) {
  return menu_label_text(label, std::move(input));
}

// A labelled market search field; it shows the current market while it is idle.
ui::Element<ConfigureMessage> search_box(std::string_view label, SearchList<data::Market>& markets,
                                         const data::Market* current,
                                         ConfigureMessage (*choose)(data::Market),
                                         const Palette& palette);

// The square glyph buttons of a watch list's market rows.
ui::Element<ConfigureMessage> icon_button(std::string_view glyph, ConfigureMessage message,
                                          ui::ButtonState& state, const Palette& palette,
                                          bool danger);

// The texts the option pick lists show.
std::string_view fmt(ChartStyle value);
std::string_view fmt(ScaleType value);
std::string_view fmt(ColorMode value);
std::string_view fmt(SpreadMode value);

// The zoom slider's position for a bar width (1 to 100 once held within the slider).
float zoom_position(float bar_width);
// A value with exactly two decimals ("1.50").
std::string display_two_decimals(float value);

// Slider values as option messages.
ChartOption chart_zoom_changed(float value);
TickChartOption spacing_changed(float value);
TickerOption ticker_scale_changed(float value);
TextOption text_scale_changed(float value);

}  // namespace dashboard
