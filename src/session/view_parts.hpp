#pragma once
// Pieces the signed-out pages share: their column, text inputs, link and action buttons, and
// the error line.
#include <optional>
#include <string>
#include <string_view>

#include "data/secret.hpp"
#include "src/font.hpp"
#include "src/style/button.hpp"
#include "src/style/text_input.hpp"
#include "src/theme/palette.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/space.hpp"
#include "ui/widget/text.hpp"
#include "ui/widget/text_input.hpp"

namespace session::detail {

inline constexpr float kFormWidth = 325;
inline constexpr float kFormSpacing = 20;
inline constexpr float kTitleSize = 22;
inline constexpr float kActionSize = 20;
inline constexpr float kFieldPadding = 10;
inline constexpr float kButtonPadding = 10;

// A page's column: spacing 20, 325 wide, children at the start.
template <class M>
ui::Column<M> form_column(std::vector<ui::Element<M>> children) {
  return ui::column<M>(std::move(children))
      .spacing(kFormSpacing)
      .width(kFormWidth)
      .align_items(ui::Alignment::Start);
}

inline ui::Text title(std::string content) {
  return ui::text(std::move(content)).font(Font::DM_SANS_REGULAR).size(kTitleSize);
}

// The text a user typed into a field that holds a secret, the widget's copy wiped.
inline data::Secret secret_from(std::string& text) {
  data::Secret secret{std::string_view(text)};
  ui::detail::wipe(text);
  return secret;
}

// A field in the default font at size 20, the fixed-colour look.
template <class F>
auto form_input(ui::TextInputState& state, std::string_view placeholder, std::string_view value,
                F on_change) {
  return ui::text_input(state, placeholder, value, std::move(on_change))
      .padding(kFieldPadding)
      .size(kActionSize)
      .width(ui::Length::Fill)
      .style(TextInputStyle{});
}

// A bold text link without padding; without a message it is disabled.
template <class M>
ui::Button<M> link_button(ui::ButtonState& state, std::string label, const Palette& palette,
                          std::optional<M> message) {
  auto button =
      ui::button<M>(state,
                    ui::Element<M>(ui::text(std::move(label)).font(Font::DM_SANS_BOLD).size(16)))
          .padding(0)
          .style(LinkButtonStyle{palette});
  if (message) button.on_press(std::move(*message));
  return button;
}

// A button with a centred label in DM Sans Regular; without a message it is disabled.
template <class M, class Style>
ui::Button<M> action_button(ui::ButtonState& state, std::string label, float size,
                            const Style& style, std::optional<M> message) {
  auto button =
      ui::button<M>(state,
                    ui::Element<M>(ui::text(std::move(label))
                                       .font(Font::DM_SANS_REGULAR)
                                       .size(size)
                                       .horizontal_alignment(ui::HorizontalAlignment::Center)))
          .padding(kButtonPadding)
          .style(style);
  if (message) button.on_press(std::move(*message));
  return button;
}

// "Validating..." or "Creating account...": where the buttons stood, at the right.
template <class M>
ui::Element<M> busy_text(std::string content) {
  return ui::text(std::move(content))
      .font(Font::DM_SANS_REGULAR)
      .size(kActionSize)
      .width(ui::Length::Fill)
      .horizontal_alignment(ui::HorizontalAlignment::Right);
}

inline ui::Text error_line(std::string_view content, const Palette& palette) {
  return ui::text(std::string(content)).font(Font::DM_SANS_REGULAR).color(palette.negative());
}

}  // namespace session::detail
