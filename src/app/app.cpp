/*
 * Runs the application as a state machine: update routes each message to a handler that changes
 * the state and returns a command, whose answer comes back as a later message. Start-up leads from
 * the stored token through a permission check to the dashboard, a signed-out form or the upgrade
 * page. Permission, theme and dashboard requests carry the current generation; beginning or ending
 * a session raises it, so late answers meant for an earlier session are dropped. Leaving waits for
 * unsaved dashboard edits, and closing the window also for settings writes.
 */
#include "src/app/app.hpp"

#include <algorithm>
#include <utility>

#include "src/app/mappers.hpp"
#include "src/app/screen_effects.hpp"
#include "src/session/screen.hpp"
#include "ui/perform.hpp"
#include "ui/runtime/asio.hpp"

namespace app {

namespace {

session::SessionScreen sign_in_screen() { return {session::SignInForm{}}; }

bool is_version_refused(const session::PermissionError& error) {
  return std::holds_alternative<session::PermissionError::VersionNotAllowed>(error.value);
}

// Only an unreachable network or a timeout counts. Other failed requests are treated by the
// callers like a refusal and end the session.
bool is_network_failure(const session::PermissionError& error) {
  const auto* failed = std::get_if<session::PermissionError::RequestFailed>(&error.value);
  return failed && (failed->error.is<data::RequestError::NetworkUnreachable>() ||
                    failed->error.is<data::RequestError::Timeout>());
}

}  // namespace

std::pair<App, ui::Command<Message>> App::create(Flags flags) {
  App app;
  app.services = std::move(flags.services);
  // The window opens on the loading page while the keyring is asked for the stored session;
  // session_loaded picks the screen once it answers.
  app.screen.value = Screen::Loading{};
  app.reading_stored_session = true;
  ui::Command<Message> first = app.services->load_token();
  // Also creates the palette, which background_color dereferences, so it has to happen before the
  // first draw.
  app.set_theme(Theme::defaults());
  // The base for the running time that reauthorized reports; it is not reset by a new sign-in.
  app.started_at = app.services->monotonic_now();
  app.release_info = release::current();
  app.window_size = flags.local.window_size;
  app.fullscreen = flags.local.fullscreen;
  app.logged_in_at = flags.local.logged_in_at;
  return {std::move(app), std::move(first)};
}

// With a stored session the loading page stays and the permission check starts; without one,
// the sign-in form if a sign-in was ever recorded, else the create-account form.
ui::Command<Message> App::session_loaded(Message::SessionLoaded& m) {
  // Only the first answer counts. A repeated one would otherwise replace whatever screen is shown
  // by then.
  if (!std::exchange(reading_stored_session, false)) return {};
  if (m.token) return services->fetch_permissions(std::move(*m.token), generation);
  if (logged_in_at)
    screen.value = Screen::Session{sign_in_screen()};
  else
    screen.value = Screen::Session{session::SessionScreen{session::CreateAccountForm{}}};
  return {};
}

double App::scale_factor() const {
  const auto* d = std::get_if<Screen::Dashboard>(&screen.value);
  return d && !d->dashboard.loading ? d->dashboard.scale : 1.0;
}

bool App::should_exit() const {
  const auto* d = std::get_if<Screen::Dashboard>(&screen.value);
  return saves_in_flight == 0 && (!d || d->dashboard.settled());
}

void App::set_theme(Theme next) {
  theme = next;
  palette = std::make_shared<const Palette>(Palette::from_theme(theme));
}

// Replaces the screen, so pointers and references into the old one, such as a handler's dashboard,
// are dead afterwards. The stored token is left alone; sign_out adds its deletion.
void App::show_signed_out() {
  set_theme(Theme::defaults());
  screen.value = Screen::Session{sign_in_screen()};
  ++generation;
}

ui::Command<Message> App::sign_out() {
  show_signed_out();
  return services->delete_token();
}

// sign_out has to run first: it puts up the sign-in form that both std::get calls expect, and they
// would throw on another screen or form.
ui::Command<Message> App::session_ended() {
  auto command = sign_out();
  auto& shown = std::get<Screen::Session>(screen.value).screen;
  std::get<session::SignInForm>(shown.value).session_ended = true;
  return command;
}

// The saved record never goes below the smallest window; the App keeps the size as reported.
ui::Command<Message> App::save_settings() {
  dashboard::Local local;
  local.window_size = {std::max(window_size.width, dashboard::kMinWindowSize.width),
                       std::max(window_size.height, dashboard::kMinWindowSize.height)};
  local.fullscreen = fullscreen;
  local.logged_in_at = logged_in_at;
  // Balanced by SettingsSaved. Until that message arrives, should_exit stays false.
  ++saves_in_flight;
  return services->save_settings(local);
}

// The one hand-over from the signed-out screens: store the session and check it.
ui::Command<Message> App::begin_session(session::Token token) {
  screen.value = Screen::Loading{};
  // Raised before the check is requested, so the check carries the new number and an answer still
  // under way from before no longer matches.
  ++generation;
  // Comes before the fetch because that call moves the token away.
  auto save = services->save_token(token);
  auto check = services->fetch_permissions(std::move(token), generation);
  return ui::Command<Message>::batch({std::move(save), std::move(check)});
}

ui::Command<Message> App::authorized(Message::Authorized& m) {
  if (m.generation != generation) return {};
  if (!m.result) {
    // Signing in again cannot help a refused version: the user is told to upgrade instead.
    if (is_version_refused(m.result.error())) {
      screen.value = Screen::UpgradeRequired{};
      return {};
    }
    // Any other refusal also deletes the stored token, so the next start does not try it again.
    if (!is_network_failure(m.result.error())) return sign_out();
    // Offline at start: signed out on screen, but the stored session stays for the next run.
    show_signed_out();
    return {};
  }
  data::ClientIdentity& identity = *m.result;
  // Both requests read the identity and must be made before it is moved into the dashboard screen.
  auto fetch = services->fetch_theme(identity, generation);
  auto boot = services->send_event(identity, std::nullopt);
  screen.value = Screen::Dashboard{std::move(identity), dashboard_screen()};
  return ui::Command<Message>::batch({std::move(fetch), std::move(boot)});
}

ui::Command<Message> App::log_out(Screen::Dashboard& shown) {
  auto flush = dashboard_tasks(shown.dashboard.flush(shown.session));
  if (shown.dashboard.settled()) return sign_out();
  shown.logging_out = true;
  // Copied so that the timer remembers the session it was started for. If the save finishes first,
  // sign_out raises the generation, say from 2 to 3, and the LogOutDue carrying 2 is ignored when
  // it fires.
  const Generation current = generation;
  auto due = ui::Command<Message>::perform(
      ui::delay(ui::kCloseGrace), [current] { return Message{Message::LogOutDue{current}}; });
  return ui::Command<Message>::batch({std::move(flush), std::move(due)});
}

// Input is stopped: only the save's answer and the autosave tick (which retries a failed save)
// still reach the dashboard. Signs out once nothing is left unsaved.
ui::Command<Message> App::while_logging_out(Screen::Dashboard& shown,
                                            dashboard::DashboardMessage message) {
  using D = dashboard::DashboardMessage;
  if (!std::holds_alternative<D::Saved>(message.value) &&
      !std::holds_alternative<D::Tick>(message.value))
    return {};
  auto outcome = shown.dashboard.update(shown.session, std::move(message));
  // A log_out outcome ends the wait even with edits unsaved. Its keep_credential flag is not
  // consulted here, since the user asked to log out: the stored token is deleted either way.
  if (outcome.log_out || shown.dashboard.settled()) return sign_out();
  return dashboard_tasks(std::move(outcome.command));
}

// Handles the answer to a re-check during a running session. Unlike at start, a network failure
// changes nothing and the user keeps working; a refused version or another error still ends the
// session.
ui::Command<Message> App::reauthorized(Message::Reauthorized& m) {
  if (m.generation != generation) return {};
  if (!m.result) {
    const auto& error = m.result.error();
    if (is_version_refused(error)) {
      screen.value = Screen::UpgradeRequired{};
      return {};
    }
    if (is_network_failure(error)) return {};
    return sign_out();
  }
  data::ClientIdentity& identity = *m.result;
  auto elapsed =
      std::max(services->monotonic_now() - started_at, std::chrono::steady_clock::duration::zero());
  auto seconds =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
  std::vector<ui::Command<Message>> commands;
  commands.push_back(services->fetch_theme(identity, generation));
  commands.push_back(services->send_event(identity, seconds));
  auto* d = std::get_if<Screen::Dashboard>(&screen.value);
  // The token is stored again only when the identity changed. The move comes after the theme and
  // event requests, which still read identity, and save_token then reads the dashboard's copy.
  if (d && !(d->session == identity)) {
    d->session = std::move(identity);
    commands.push_back(services->save_token(d->session.token));
  }
  return ui::Command<Message>::batch(std::move(commands));
}

dashboard::DashboardScreen App::dashboard_screen() const {
  return dashboard::DashboardScreen{std::make_shared<DashboardServices>(services)};
}

ui::Command<Message> App::dashboard_tasks(ui::Command<dashboard::DashboardMessage> command) const {
  // The generation is captured when the command is made, not when it answers; that lets update
  // recognise an answer from an earlier session.
  return std::move(command).map([session = generation](dashboard::DashboardMessage inner) {
    return Message{Message::Dashboard{std::move(inner), session}};
  });
}

ui::Command<Message> App::update(Message message) {
  // One overload for each message kind. std::visit needs them all, so a new kind without an arm
  // here does not compile.
  struct Route {
    App& app;

    ui::Command<Message> operator()(Message::Session& m) {
      auto* s = std::get_if<Screen::Session>(&app.screen.value);
      if (!s) return {};
      SessionServices effects{*app.services};
      auto [token, command] = session::update(s->screen, std::move(m.message), effects);
      // A token means the sign-in succeeded. begin_session replaces the screen that s points into,
      // and the form's own command is dropped.
      if (token) return app.begin_session(std::move(*token));
      return std::move(command).map([](session::SessionMessage inner) {
        return Message{Message::Session{std::move(inner)}};
      });
    }
    ui::Command<Message> operator()(Message::Upgrade&) {
      if (std::holds_alternative<Screen::UpgradeRequired>(app.screen.value))
        app.services->open_download_page();
      return {};
    }
    ui::Command<Message> operator()(Message::Dashboard& m) {
      auto* d = std::get_if<Screen::Dashboard>(&app.screen.value);
      // A message without a session number is accepted for whichever dashboard is shown; a tagged
      // one must match the current generation.
      if (!d || (m.session && *m.session != app.generation)) return {};
      // Tested before LogOut, so pressing it again while waiting is ignored and starts no second
      // timer.
      if (d->logging_out) return app.while_logging_out(*d, std::move(m.message));
      if (std::holds_alternative<dashboard::DashboardMessage::LogOut>(m.message.value))
        return app.log_out(*d);
      auto outcome = d->dashboard.update(d->session, std::move(m.message));
      // The order matters: keep_credential wins over session_ended and leaves the stored token for
      // the next start, while the two exits below delete it.
      if (outcome.log_out && outcome.keep_credential) {
        app.show_signed_out();
        return {};
      }
      if (outcome.log_out && outcome.session_ended) return app.session_ended();
      if (outcome.log_out) return app.sign_out();
      return app.dashboard_tasks(std::move(outcome.command));
    }
    ui::Command<Message> operator()(Message::Authorized& m) { return app.authorized(m); }
    ui::Command<Message> operator()(Message::Reauthorized& m) { return app.reauthorized(m); }
    ui::Command<Message> operator()(Message::CheckPermissions&) {
      auto* d = std::get_if<Screen::Dashboard>(&app.screen.value);
      if (!d) return {};
      return app.services->recheck_permissions(d->session, app.generation);
    }
    ui::Command<Message> operator()(Message::SessionLoaded& m) { return app.session_loaded(m); }
    ui::Command<Message> operator()(Message::SessionStored&) {
      // The time is recorded once the token is stored. Its presence makes a later start without a
      // session open the sign-in form instead of the create-account form.
      app.logged_in_at = app.services->unix_seconds_now();
      return app.save_settings();
    }
    ui::Command<Message> operator()(Message::SessionDeleted&) { return {}; }
    ui::Command<Message> operator()(Message::ThemeFetched& m) {
      // An unchanged theme stops here too, so the pane caches are dropped only when the colours
      // really differ.
      if (m.generation != app.generation || !m.result || *m.result == app.theme) return {};
      app.set_theme(*m.result);
      auto* d = std::get_if<Screen::Dashboard>(&app.screen.value);
      if (d && !d->dashboard.loading) d->dashboard.clear_pane_caches();
      return {};
    }
    ui::Command<Message> operator()(Message::AnalyticsSent&) { return {}; }
    ui::Command<Message> operator()(Message::WindowResized& m) {
      // Full screen takes the monitor's size: the size remembered stays the windowed one, the
      // size the window comes back to and the next start opens at.
      if (!app.fullscreen) app.window_size = {m.width, m.height};
      // Sizes reported during a drag only update the state; the settings are written once the size
      // has settled.
      return m.settled ? app.save_settings() : ui::Command<Message>{};
    }
    ui::Command<Message> operator()(Message::ReloadTheme&) {
      auto* d = std::get_if<Screen::Dashboard>(&app.screen.value);
      if (!d) return {};
      return app.services->fetch_theme(d->session, app.generation);
    }
    ui::Command<Message> operator()(Message::ToggleFullscreen&) {
      app.fullscreen = !app.fullscreen;
      return app.save_settings();
    }
    ui::Command<Message> operator()(Message::ExitFullscreen&) {
      app.fullscreen = false;
      return {};
    }
    ui::Command<Message> operator()(Message::SettingsSaved&) {
      // Kept at zero or above: a negative count would never equal the zero should_exit waits for.
      app.saves_in_flight = std::max(0, app.saves_in_flight - 1);
      return {};
    }
    ui::Command<Message> operator()(Message::CloseRequested&) {
      auto* d = std::get_if<Screen::Dashboard>(&app.screen.value);
      if (!d) return {};
      // Only starts the saving. The window closes later, when should_exit agrees or the grace
      // period is over.
      return app.dashboard_tasks(d->dashboard.flush(d->session));
    }
    ui::Command<Message> operator()(Message::LogOutDue& m) {
      auto* d = std::get_if<Screen::Dashboard>(&app.screen.value);
      if (m.generation != app.generation || !d || !d->logging_out) return {};
      return app.sign_out();
    }
  };
  return std::visit(Route{*this}, message.value);
}

}  // namespace app
