#pragma once
// The application's messages: every change of the App goes through App::update with one of
// these. Answers of the permission checks, the theme fetch and the dashboard's tasks (load, save)
// carry the generation of the session they were started for, so that answers of an earlier
// session are dropped.
#include <cstdint>
#include <expected>
#include <optional>
#include <variant>

#include "data/identity.hpp"
#include "data/request_error.hpp"
#include "data/session/errors.hpp"
#include "data/session/token_store.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "src/session/messages.hpp"
#include "src/theme/palette.hpp"
#include "ui/runtime/runtime.hpp"

namespace app {

// Counts sessions: a new one begins with every hand-over of a Token and every sign-out.
using Generation = std::uint64_t;

using PermissionResult = std::expected<data::ClientIdentity, session::PermissionError>;

struct Message {
  struct Session {
    session::SessionMessage message;
  };
  struct Upgrade {};
  struct Dashboard {
    dashboard::DashboardMessage message;
    // The session a task's answer was started for; none for what the screen's view and
    // subscriptions produce, which live no longer than the screen.
    std::optional<Generation> session{};
  };
  struct Authorized {
    Generation generation;
    PermissionResult result;
  };
  struct Reauthorized {
    Generation generation;
    PermissionResult result;
  };
  struct CheckPermissions {
    ui::Instant at;
  };
  // The keyring's answer at start: the stored session, when there is one.
  struct SessionLoaded {
    std::optional<session::Token> token;
  };
  struct SessionStored {
    session::token::SaveOutcome outcome;
  };
  struct SessionDeleted {};
  struct ThemeFetched {
    Generation generation;
    std::expected<Theme, data::RequestError> result;
  };
  struct AnalyticsSent {
    std::expected<void, data::RequestError> result;
  };
  struct WindowResized {
    std::uint32_t width;
    std::uint32_t height;
    bool settled;
  };
  struct ReloadTheme {};
  struct ToggleFullscreen {};
  struct ExitFullscreen {};
  struct SettingsSaved {};
  // The window's close button: the last dashboard edit is saved before the program ends.
  struct CloseRequested {};
  // Log out's wait for the last dashboard save has run out: sign out all the same.
  struct LogOutDue {
    Generation generation;
  };

  std::variant<Session, Upgrade, Dashboard, Authorized, Reauthorized, CheckPermissions,
               SessionStored, SessionDeleted, ThemeFetched, AnalyticsSent, WindowResized,
               ReloadTheme, ToggleFullscreen, ExitFullscreen, SettingsSaved, CloseRequested,
               LogOutDue, SessionLoaded>
      value;
};

}  // namespace app
