// The settings menu: the settings above the help links and the version, which sit at the menu's
// bottom. In a window too low for all of them the whole menu scrolls, so that every item can be
// reached.
#include "src/screen/dashboard/menu.hpp"

#include <algorithm>
#include <cmath>

#include "src/font.hpp"
#include "src/release/release_info.hpp"
#include "src/screen/dashboard/configuration_view.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "src/style/button.hpp"
#include "src/style/checkbox.hpp"
#include "src/style/container.hpp"
#include "src/style/scrollbar.hpp"
#include "src/style/slider.hpp"
#include "src/widget/status_dot.hpp"
#include "ui/widget/checkbox.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text.hpp"

namespace dashboard {

namespace {

using M = DashboardMessage;

inline constexpr float kSidePanelWidth = 250;
inline constexpr float kRateSliderHeight = 22;
inline constexpr std::uint16_t kStatusDotRadius = 3;
inline constexpr float kLogOutWidth = 80;
inline constexpr float kScaleButtonWidth = 30;
inline constexpr float kHelpTextSize = 14;

// Menu buttons carry a label that fills them, centred.
ui::Text centred(std::string label) {
  // The label takes all the width it is offered, which is what leaves room to centre it. It is
  // returned by value, so callers can go on to set font, size or vertical alignment.
  return ui::text(std::move(label))
      .width(ui::Length::Fill)
      .horizontal_alignment(ui::HorizontalAlignment::Center);
}

// Style is a template parameter because the primary, danger, secondary and link styles are
// separate types. The button is returned by value so that each caller can set its own width.
template <class Style>
ui::Button<M> menu_button(ui::ButtonState& state, ui::Text label, const Style& style, float padding,
                          std::optional<M> message) {
  auto button = ui::button<M>(state, std::move(label)).padding(padding).style(style);
  // Without a message no press handler is set; scale_section uses this for a step that has reached
  // its limit.
  if (message) button.on_press(std::move(*message));
  return button;
}

// Expects a known newer release: settings_menu calls it only when screen.newest_release is set.
// The version is used for the text alone, as DownloadUpdate carries none.
ui::Element<M> update_section(MenuState& menu, const session::semver::Version& newest,
                              const Palette& p) {
  auto available = ui::text("v" + release::version_display(newest) + " is available");
  auto button = menu_button(menu.update, centred("Update").font(Font::DM_SANS_REGULAR),
                            PrimaryButtonStyle{p}, 8, M{M::DownloadUpdate{}})
                    .width(ui::Length::Fill);
  return menu_label_text<M>("Update", ui::column<M>({std::move(available), std::move(button)})
                                          .spacing(8)
                                          .width(ui::Length::Fill)
                                          .align_items(ui::Alignment::Center));
}

// While the service refuses the saves, or fails them, the changes stay unsaved (and are tried
// again only after growing waits): the user learns that, and why.
ui::Element<M> not_saved(std::uint16_t status, const Palette& p) {
  // The split is at 500, where HTTP's server errors begin: 503 reads as a failure of the service,
  // while 403, like every status below 500, reads as a refusal.
  const char* why = status >= 500 ? "The service failed to store them" : "The service refused them";
  return ui::column<M>(
             {ui::text("Changes not saved").font(Font::DM_SANS_REGULAR).color(p.negative()),
              ui::text(std::string(why) + " (status " + std::to_string(status) + ").")
                  .font(Font::DM_SANS_REGULAR)
                  .size(kHelpTextSize)
                  .width(ui::Length::Fill)})
      .spacing(2)
      .width(ui::Length::Fill);
}

// The connection and the refused save are independent inputs, so "Online" can stand above the
// notice that changes are not saved. An empty save_refused means there is nothing to report.
ui::Element<M> connection_section(MenuState& menu, bool online,
                                  std::optional<std::uint16_t> save_refused, const Palette& p) {
  auto status =
      ui::row<M>({widget::StatusDot{online ? p.positive() : p.negative(), kStatusDotRadius},
                  ui::text(online ? "Online" : "Offline").font(Font::DM_SANS_REGULAR)})
          .spacing(5)
          .width(ui::Length::Fill)
          .align_items(ui::Alignment::Center);
  auto log_out =
      menu_button(menu.log_out, centred("Log out"), DangerButtonStyle{p}, 5, M{M::LogOut{}})
          .width(ui::Length(kLogOutWidth));
  auto line = ui::row<M>({std::move(status), std::move(log_out)})
                  .spacing(10)
                  .align_items(ui::Alignment::Center);
  // Both branches move `line`, which is sound because this one returns before the other is
  // reached.
  if (!save_refused) return menu_label_text<M>("Connection status", std::move(line));
  return menu_label_text<M>("Connection status",
                            ui::column<M>({std::move(line), not_saved(*save_refused, p)})
                                .spacing(10)
                                .width(ui::Length::Fill));
}

ui::Element<M> update_rate_section(MenuState& menu, std::uint16_t rate, const Palette& p) {
  // The slider's value must lie within its own 1 to 30, so it gets a clamped copy, while the label
  // is built from the rate as stored: a rate of 60 puts the handle at 30 and still reads "60
  // updates/s".
  const auto held = std::clamp<std::uint16_t>(rate, 1, 30);
  // The slider hands its float to update_rate_changed, which turns it into the message; the new
  // rate shows once the state it is read from has changed.
  auto slider = ui::slider<M>(menu.update_rate, 1, 30, held, &update_rate_changed)
                    .step(1)
                    .width(ui::Length::Fill)
                    .height(kRateSliderHeight)
                    .style(SliderStyle{p});
  return menu_label_text<M>("Update rate",
                            ui::row<M>({std::move(slider), centred(update_rate_label(rate))})
                                .spacing(2)
                                .align_items(ui::Alignment::Center));
}

// Each button is live only while the scale is strictly inside its limit, so at kMinScale "-" has
// no press handler and at kMaxScale "+" has none. The messages carry no amount; the size of a step
// is up to whoever handles them.
ui::Element<M> scale_section(MenuState& menu, double scale, const Palette& p) {
  // Captures the palette by reference, which is fine as the lambda is called only within this
  // function.
  auto step = [&](ui::ButtonState& state, const char* label, bool enabled, M message) {
    auto text = centred(label).vertical_alignment(ui::VerticalAlignment::Center);
    return menu_button(state, std::move(text), SecondaryButtonStyle{p}, 5,
                       enabled ? std::optional(std::move(message)) : std::nullopt)
        .width(ui::Length(kScaleButtonWidth));
  };
  // Rounded rather than truncated, because a decimal scale is seldom exact in binary: 1.15 * 100.0
  // comes out just below 115 and a plain cast would show 114%.
  const long percent = std::lround(scale * 100.0);
  return menu_label_text<M>(
      "Interface scale",
      ui::row<M>({step(menu.scale_down, "-", scale > Dashboard::kMinScale, M{M::ScaleDown{}}),
                  centred(std::to_string(percent) + "%"),
                  step(menu.scale_up, "+", scale < Dashboard::kMaxScale, M{M::ScaleUp{}})})
          .spacing(10)
          .align_items(ui::Alignment::Center));
}

// One help item: a small question above a full-width button that sends `message`. The message is
// required here, so these buttons are always live.
ui::Element<M> help_entry(ui::ButtonState& state, std::string question, std::string label,
                          M message, const Palette& p) {
  return ui::column<M>(
             {centred(std::move(question)).font(Font::DM_SANS_REGULAR).size(kHelpTextSize),
              menu_button(state, centred(std::move(label)), SecondaryButtonStyle{p}, 10,
                          std::move(message))
                  .width(ui::Length::Fill)})
      .spacing(10);
}

}  // namespace

// Clamps twice, once as a float to make the conversion valid and once as an integer to reach the
// accepted rates. So 12.7 becomes 12, -3 becomes 0 and then 1, and 100000 becomes 65535 and then
// 30. NaN needs its own test because every comparison with it is false, so std::clamp would hand
// it back unchanged.
DashboardMessage update_rate_changed(float value) {
  // NaN counts as 0, like any value below the range.
  const float within = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 65535.0f);
  // Converting a float outside the target's range is undefined behaviour, so the bounds above must
  // stay within what std::uint16_t can hold. The fraction is cut off, not rounded.
  const auto rate = static_cast<std::uint16_t>(within);
  return M{M::UpdateRateChanged{std::clamp<std::uint16_t>(rate, 1, 30)}};
}

DashboardMessage use_utc_toggled(bool checked) { return M{M::UseUtcToggled{checked}}; }

// Only 1 takes the singular; 0 would read "0 updates/s".
std::string update_rate_label(std::uint16_t rate) {
  return std::to_string(rate) + (rate == 1 ? " update/s" : " updates/s");
}

ui::Element<DashboardMessage> side_panel(ui::Element<DashboardMessage> content,
                                         const Palette& palette) {
  return ui::container<M>(std::move(content))
      .width(ui::Length(kSidePanelWidth))
      .height(ui::Length::Fill)
      .padding(0)
      .style(PaneContainerStyle{palette});
}

// Builds the whole menu anew from the current state on each call; what has to outlast a call, such
// as scroll position and button states, lives in `menu`. The screen must be loaded, since the
// state is dereferenced without a check.
ui::Element<DashboardMessage> settings_menu(MenuState& menu, const DashboardScreen& screen,
                                            const Palette& p) {
  const LoadedState& state = *screen.loaded;
  auto settings = ui::column<M>();
  // The update section is pushed first, so it heads the menu when there is one, and without a
  // newer release the connection section moves up to the top.
  if (screen.newest_release) settings.push(update_section(menu, *screen.newest_release, p));
  settings.push(connection_section(menu, state.online, screen.save_refused, p));
  settings.push(update_rate_section(menu, state.update_rate, p));
  settings.push(scale_section(menu, screen.scale, p));
  settings.push(ui::checkbox<M>(state.use_utc, "Use UTC time", &use_utc_toggled)
                    .font(Font::DM_SANS_REGULAR)
                    .size(16)
                    .spacing(5)
                    .style(CheckboxStyle{p}));
  // Filling the height makes this column take the room the help links leave, which keeps those at
  // the bottom of a tall window.
  settings.spacing(20).padding(12).width(ui::Length::Fill).height(ui::Length::Fill);

  // Shows the running release, not the newest one, and doubles as the link that opens the feedback
  // page.
  auto version =
      menu_button(menu.version, centred("v" + release::version_display(state.release.version)),
                  LinkButtonStyle{p}, 10, M{M::OpenFeedback{}})
          .width(ui::Length::Fill);
  auto help = ui::column<M>({help_entry(menu.guide, "Learn how to use Desktop", "User Guide",
                                        M{M::OpenGuide{}}, p),
                             help_entry(menu.support, "Report bugs / Give feedback",
                                        "Vantorra Support", M{M::OpenSupport{}}, p),
                             std::move(version)})
                  .spacing(32)
                  .padding(10);
  // Both columns go into one scrollable, so the settings and the help links move together instead
  // of the links staying fixed.
  return ui::scrollable<M>(menu.scroll)
      .push(std::move(settings))
      .push(std::move(help))
      .spacing(16)
      .width(ui::Length::Fill)
      .height(ui::Length::Fill)
      .style(ScrollbarStyle{p});
}

}  // namespace dashboard
