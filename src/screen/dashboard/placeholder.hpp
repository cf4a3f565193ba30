#pragma once
// The signed-in screen as far as the application shell needs it, until the dashboard itself
// takes this place: its loading state, interface scale, save stamps and newest release, its
// messages, update, view (the loading logo) and key and wheel bindings.
#include <chrono>
#include <optional>
#include <utility>
#include <variant>

#include "data/identity.hpp"
#include "data/session/semver.hpp"
#include "src/theme/palette.hpp"
#include "ui/command.hpp"
#include "ui/element.hpp"
#include "ui/event.hpp"
#include "ui/runtime/runtime.hpp"

namespace dashboard {

struct DashboardMessage {
  struct Stream {};
  struct Tick {
    ui::Instant at;
  };
  struct ReleaseFound {
    session::semver::Version version;
  };
  struct LogOut {};
  struct ResetScale {};
  struct ScaleUp {};
  struct ScaleDown {};
  struct CloseOverlay {};
  struct FocusAdjacent {
    std::uint8_t direction;  // up 0, down 1, left 2, right 3
  };
  std::variant<Stream, Tick, ReleaseFound, LogOut, ResetScale, ScaleUp, ScaleDown, CloseOverlay,
               FocusAdjacent>
      value;
};

struct DashboardScreen {
  bool loading = true;
  double scale = 1.0;
  bool saving = false;
  ui::Instant changed_at{};
  ui::Instant saved_at{};
  std::optional<session::semver::Version> newest_release;

  // Every pane's visualization cache is dropped (after a theme change).
  void clear_pane_caches() {}

  struct Update {
    bool log_out = false;
    ui::Command<DashboardMessage> command;
  };
  Update update(const data::ClientIdentity& session, DashboardMessage message);
  ui::Element<DashboardMessage> view(const Palette& palette) const;
};

std::optional<DashboardMessage> dashboard_key_binding(const ui::keyboard::Event& event);
std::optional<DashboardMessage> scale_wheel_binding(const ui::mouse::Event& event,
                                                    ui::Modifiers modifiers);

}  // namespace dashboard
