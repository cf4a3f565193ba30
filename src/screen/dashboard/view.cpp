// The signed-in screen's view: the top bar (logo, board bar, menu button) above the active
// board's pane grid, with the settings menu or the configuration panel at its right.
#include <string>

#include "src/font.hpp"
#include "src/screen/dashboard/configuration_editor.hpp"
#include "src/screen/dashboard/configuration_view.hpp"
#include "src/screen/dashboard/pane_view.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "src/style/button.hpp"
#include "src/widget/first_that_fits.hpp"
#include "src/widget/loading_page.hpp"
#include "src/widget/logo.hpp"
#include "src/widget/panel.hpp"
#include "ui/pane_grid/pane_grid.hpp"
#include "ui/typeset/utf8.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/space.hpp"
#include "ui/widget/text.hpp"

namespace dashboard {

namespace {

using M = DashboardMessage;
using ui::pane_grid::Pane;

inline constexpr float kFramePadding = 5;
inline constexpr float kFrameSpacing = 5;
inline constexpr std::uint16_t kPanelSpacing = 8;
inline constexpr float kPaneSpacing = 8;
// Passed to on_resize along with the handler, so it governs how a divider between panes is caught,
// while kPaneSpacing sets the gap that is drawn.
inline constexpr float kGrabLeeway = 10;
inline constexpr float kBrandSize = 17;
inline constexpr float kBrandSpacing = 5;
inline constexpr float kMenuGlyphSize = 18;
inline constexpr float kMenuButtonHeight = 32;
// A code point in Unicode's private use area, which has meaning only in an icon font. It is kept
// as a char32_t and goes through utf8() before it can be used as text.
inline constexpr char32_t kUpdateGlyph = 0xEB29;
inline constexpr const char* kMenuGlyph = "G";

M wrap_board_message(BoardMessage m) { return M{M::Board{std::move(m)}}; }

// Offers two versions of the same link button, both bound to the one ButtonState, and lets
// FirstThatFits choose by the room the row leaves. The lambda takes the brand parts by value
// because each version needs its own elements.
ui::Element<M> logo_button(ui::ButtonState& state, const Palette& p) {
  auto button = [&](std::vector<ui::Element<M>> brand) {
    return ui::Element<M>(
        ui::button<M>(
            state,
            ui::row<M>(std::move(brand)).spacing(kBrandSpacing).align_items(ui::Alignment::Center))
            .padding(5)
            .style(LinkButtonStyle{p})
            .on_press(M{M::OpenWebsite{}}));
  };
  // The words on one line beside the logo; the logo alone where they do not fit beside the bar,
  // and nothing where not even the logo does.
  std::vector<ui::Element<M>> full;
  full.push_back(widget::Logo::top_bar(p));
  full.push_back(ui::text("Vantorra").font(Font::DM_SANS_BOLD).size(kBrandSize).wrap(false));
  full.push_back(ui::text("Desktop").font(Font::DM_SANS_REGULAR).size(kBrandSize).wrap(false));
  std::vector<ui::Element<M>> choices;
  // The order is the preference: the full brand must come before the bare logo, or the logo would
  // be chosen even where the words fit.
  choices.push_back(button(std::move(full)));
  choices.push_back(button({widget::Logo::top_bar(p)}));
  // Filling the width makes this slot absorb the room the rest of the bar leaves, which keeps the
  // board bar and the menu button at the right.
  return ui::container<M>(widget::FirstThatFits<M>(std::move(choices))).width(ui::Length::Fill);
}

// Text widgets take UTF-8, so a single code point is encoded first: 0xEB29 becomes the three bytes
// EE AC A9.
std::string utf8(char32_t c) {
  std::string out;
  ui::typeset::append_utf8(out, c);
  return out;
}

// Needs screen.loaded to hold a value, since it is dereferenced without a check; view() returns
// the loading page before this can be reached otherwise.
ui::Element<M> menu_button(const DashboardScreen& screen, ui::ButtonState& state,
                           const Palette& p) {
  const MenuGlyph look =
      menu_glyph(screen.newest_release, screen.loaded->release.version, screen.loaded->online);
  auto glyph = ui::text(look.update ? utf8(kUpdateGlyph) : std::string(kMenuGlyph))
                   .font(Font::ICONS)
                   .size(kMenuGlyphSize);
  // With no colour from menu_glyph the glyph is left uncoloured here, so the button's style
  // decides how it looks.
  if (look.color) glyph.color(p[*look.color]);
  return ui::button<M>(state, std::move(glyph))
      .padding(7)
      .height(ui::Length(kMenuButtonHeight))
      .style(SecondaryButtonStyle{p})
      .on_press(M{M::ToggleMenu{}});
}

// Also relies on the loaded check in view(). The board editor speaks BoardMessage, so its element
// is mapped to the dashboard's message type before it can share a row with the other two.
ui::Element<M> top_bar(DashboardScreen& screen, const Palette& p) {
  LoadedState& state = *screen.loaded;
  return ui::row<M>({logo_button(state.logo_button, p),
                     state.board_editor.view(state.previous, state.board, state.next, p)
                         .map(&wrap_board_message),
                     ui::Space::with_width(ui::Length(kPanelSpacing)),
                     menu_button(screen, state.menu_button, p)})
      .spacing(0)
      .align_items(ui::Alignment::Center)
      .leading_gives_way();  // the menu button, then the board bar, keep their room first
}

// Turns the grid's own events into dashboard messages; nothing is moved or resized here, the
// update does that when the message arrives.
ui::Element<M> pane_grid(LoadedState& state, const visualization::ThemeHandle& theme) {
  return ui::pane_grid::PaneGrid<M>(
             state.board.grid,
             [&](Pane id, BoardPane& pane, std::optional<ui::pane_grid::Focus> focus) {
               // The closure holds state and theme by reference, so both must outlive its calls.
               // view_pane receives the whole state besides its own pane.
               return view_pane(id, pane, focus, state, theme);
             })
      .width(ui::Length::Fill)
      .height(ui::Length::Fill)
      .spacing(kPaneSpacing)
      .on_drag([](ui::pane_grid::DragEvent e) { return M{M::Dragged{e}}; })
      .on_resize(kGrabLeeway, [](ui::pane_grid::ResizeEvent e) { return M{M::Resized{e}}; })
      .on_key_press(&pane_key_binding);
}

}  // namespace

MenuGlyph menu_glyph(const std::optional<session::semver::Version>& newest,
                     const session::semver::Version& running, bool online) {
  if (newest) {
    const bool big = newest->major > running.major || newest->minor > running.minor;
    return {true, big ? Palette::kNegative : Palette::kFourthSignal};
  }
  if (online) return {false, std::nullopt};
  return {false, Palette::kNegative};
}

ui::Element<DashboardMessage> DashboardScreen::view(const visualization::ThemeHandle& theme) {
  const Palette& p = theme.colors();
  // Everything below, including the helpers, dereferences loaded, so this return has to stay
  // first.
  if (!loaded) return widget::loading_page<DashboardMessage>(p);
  LoadedState& state = *loaded;
  // The editor follows the focused pane whatever the mode, so the panel opens on a current one;
  // this pass is the first to see a focus the pane grid moved (see configuration_target).
  auto target = configuration_target(state.board, state.market_index);

  // Stays empty when the mode is neither of the two below, and also in Configure mode when no pane
  // can be configured; the panel then receives the grid alone.
  std::optional<ui::Element<M>> side;
  if (auto* menu = std::get_if<ScreenMode::Menu>(&state.mode.value))
    side = side_panel(settings_menu(menu->state, *this, p), p);
  else if (state.mode.is<ScreenMode::Configure>() && target)
    side = side_panel(view_configuration(target->editor, state.catalogue, target->pane, p)
                          .map([pane = target->id](ConfigureMessage m) {
                            // The pane's id is captured by value because target is a local that is
                            // gone when the message is made. The message carries the id so that
                            // the update knows which pane the change is for.
                            return M{M::Configuration{pane, std::move(m)}};
                          }),
                      p);

  auto body =
      ui::row<M>({widget::panel<M>(pane_grid(state, theme), std::move(side), kPanelSpacing)});
  auto frame = ui::column<M>({top_bar(*this, p), std::move(body)})
                   .spacing(kFrameSpacing)
                   .width(ui::Length::Fill)
                   .height(ui::Length::Fill)
                   .align_items(ui::Alignment::End);
  return ui::container<M>(std::move(frame))
      .padding(kFramePadding)
      .width(ui::Length::Fill)
      .height(ui::Length::Fill)
      .center_x()
      .center_y();
}

}  // namespace dashboard
