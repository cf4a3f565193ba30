#pragma once
// The settings menu at the right of the board: update banner, connection, update rate, interface
// scale, time zone, help links and the running version.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "data/session/semver.hpp"
#include "src/screen/dashboard/message.hpp"
#include "src/theme/palette.hpp"
#include "ui/element.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/scrollable.hpp"
#include "ui/widget/slider.hpp"

namespace dashboard {

struct DashboardScreen;

// The menu's widget states; they exist only while the menu is open and start zeroed each time.
struct MenuState {
  ui::ScrollableState scroll;
  ui::ButtonState update;
  ui::ButtonState log_out;
  ui::ButtonState scale_down;
  ui::ButtonState scale_up;
  ui::SliderState update_rate;
  ui::ButtonState support;
  ui::ButtonState guide;
  ui::ButtonState version;
};

// What the update rate slider sends: its value held within the rates the stream accepts.
DashboardMessage update_rate_changed(float value);
DashboardMessage use_utc_toggled(bool checked);
// "1 update/s", "5 updates/s".
std::string update_rate_label(std::uint16_t rate);

// The menu of a loaded screen, bound to the menu's widget states.
ui::Element<DashboardMessage> settings_menu(MenuState& menu, const DashboardScreen& screen,
                                            const Palette& palette);

// The menu button's mark: the update mark while a newer release is known, else the menu mark;
// the palette entry it is drawn in, or none for the default text colour.
struct MenuGlyph {
  bool update = false;
  std::optional<std::size_t> color;
  friend bool operator==(const MenuGlyph&, const MenuGlyph&) = default;
};
MenuGlyph menu_glyph(const std::optional<session::semver::Version>& newest,
                     const session::semver::Version& running, bool online);

// The panel at the right of the pane grid: 250 wide, as high as the grid.
ui::Element<DashboardMessage> side_panel(ui::Element<DashboardMessage> content,
                                         const Palette& palette);

}  // namespace dashboard
