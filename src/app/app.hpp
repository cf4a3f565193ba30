#pragma once
// The application object the run loop drives: the screen shown, the colour theme and its shared
// palette, the window state saved locally, the last sign-in time, the start instant and the
// running build. update is the only writer after create.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "data/dashboard/local.hpp"
#include "src/app/message.hpp"
#include "src/app/services.hpp"
#include "src/release/release_info.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "src/session/forms.hpp"
#include "src/theme/palette.hpp"
#include "ui/application.hpp"
#include "ui/command.hpp"
#include "ui/element.hpp"
#include "ui/subscription.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/scrollable.hpp"
#include "ui/window/window.hpp"

namespace app {

struct Screen {
  struct Loading {};
  struct Session {
    session::SessionScreen screen;
  };
  struct UpgradeRequired {
    ui::ButtonState upgrade_button;  // lent to the "Upgrade" button
    ui::ScrollableState scroll{};    // the page, in a window lower than it
  };
  struct Dashboard {
    data::ClientIdentity session;
    dashboard::DashboardScreen dashboard;
    // Log out was pressed with edits unsaved: input is stopped until the last save is done.
    bool logging_out = false;
  };
  std::variant<Loading, Session, UpgradeRequired, Dashboard> value;
};

// What the run loop hands to create: the settings read at start-up and the services to use.
struct Flags {
  dashboard::Local local;
  std::shared_ptr<Services> services;
};

class App {
 public:
  using Message = app::Message;
  using Flags = app::Flags;

  static std::pair<App, ui::Command<Message>> create(Flags flags);

  std::string title() const { return "Vantorra"; }
  ui::Mode mode() const { return fullscreen ? ui::Mode::Fullscreen : ui::Mode::Windowed; }
  double scale_factor() const;
  ui::Color background_color() const { return palette->background(); }

  ui::Command<Message> update(Message message);
  ui::Element<Message> view();
  ui::Subscription<Message> subscription() const;

  // Back to the sign-in form with the default colours; the command deletes the stored session.
  ui::Command<Message> sign_out();
  // The service no longer knows the session: signed out as above, and the form says so.
  ui::Command<Message> session_ended();
  // After a close request: true once no settings write is in flight and the dashboard has
  // nothing unsaved (the runner's grace period bounds the wait).
  bool should_exit() const;

  Screen screen;
  SharedPalette palette;
  Theme theme;
  std::optional<std::int64_t> logged_in_at;
  std::chrono::steady_clock::time_point started_at;
  ReleaseInfo release_info;
  dashboard::WindowSize window_size;
  bool fullscreen = false;

  // From create until the keyring has answered whether a session is stored.
  bool reading_stored_session = false;
  // The session answers are accepted for; see Message.
  Generation generation = 1;
  std::shared_ptr<Services> services;
  int saves_in_flight = 0;

  // Used by update's arms.
  void show_signed_out();
  void set_theme(Theme next);
  ui::Command<Message> save_settings();
  ui::Command<Message> session_loaded(Message::SessionLoaded& m);
  ui::Command<Message> begin_session(session::Token token);
  ui::Command<Message> authorized(Message::Authorized& m);
  // Log out: saves the last dashboard edits first (bounded as a window close is), then signs out.
  ui::Command<Message> log_out(Screen::Dashboard& shown);
  ui::Command<Message> while_logging_out(Screen::Dashboard& shown,
                                         dashboard::DashboardMessage message);
  ui::Command<Message> reauthorized(Message::Reauthorized& m);
  // A signed-in screen that reaches outside through the services.
  dashboard::DashboardScreen dashboard_screen() const;
  // The dashboard's tasks, their answers tagged with the current session.
  ui::Command<Message> dashboard_tasks(ui::Command<dashboard::DashboardMessage> command) const;
};

}  // namespace app
