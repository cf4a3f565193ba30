// The long-lived sources of messages, declared afresh after every update: what every screen
// declares, and what the screen shown adds.
#include <chrono>

#include "src/app/app.hpp"
#include "src/app/close_requests.hpp"
#include "src/app/key_binding.hpp"
#include "src/app/mappers.hpp"
#include "src/release/release_check.hpp"
#include "src/screen/dashboard/stream_recipe.hpp"
#include "src/session/screen.hpp"
#include "ui/window_resizes.hpp"

namespace app {

namespace {

using std::chrono::seconds;

inline constexpr seconds kRecheckPeriod{3600};
inline constexpr seconds kAutosavePeriod{1};

// The sign-in and create-account pages have key bindings of their own; for another page the result
// is an empty subscription. The messages are lifted here to the session screen's type, and once
// more by ScreenSet.
ui::Subscription<session::SessionMessage> session_subscription(
    const session::SessionScreen& screen) {
  using S = session::SessionScreen;
  if (std::holds_alternative<S::SignIn>(screen.value))
    return ui::form_keyboard_subscription(&session::sign_in_key_binding)
        .map(&session::wrap_sign_in_message);
  if (std::holds_alternative<S::CreateAccount>(screen.value))
    return ui::form_keyboard_subscription(&session::create_account_key_binding)
        .map(&session::wrap_create_account_message);
  return {};
}

// Unsaved edits, no save running, and the dashboard loaded: the autosave tick runs.
bool wants_autosave(const dashboard::DashboardScreen& d) {
  // The comparison is strict: changed_at 12 against saved_at 10 wants a tick, 12 against 12 does
  // not. While a save runs the answer is no, so the tick does not ask for a second one alongside
  // it.
  return !d.loading && !d.saving && d.changed_at > d.saved_at;
}

ui::Subscription<dashboard::DashboardMessage> dashboard_subscription(
    const Screen::Dashboard& shown, const data::environment::Addresses& addresses) {
  const dashboard::DashboardScreen& d = shown.dashboard;
  std::vector<ui::Subscription<dashboard::DashboardMessage>> all;
  all.push_back(dashboard::dashboard_stream(shown.session, addresses));
  all.push_back(ui::keyboard_subscription(&dashboard::dashboard_key_binding));
  all.push_back(ui::mouse_subscription(&dashboard::scale_wheel_binding));
  // Nothing stops the tick explicitly. Once the edits are saved it is no longer declared here, and
  // that ends it.
  if (wants_autosave(d)) all.push_back(ui::every(kAutosavePeriod).map(&autosave_tick));
  // Held back until the dashboard has loaded, so no ReleaseFound from this source arrives while
  // loading.
  if (!d.loading) all.push_back(release::release_check(addresses).map(&release_found_message));
  return ui::Subscription<dashboard::DashboardMessage>::batch(std::move(all));
}

// One overload per screen: std::visit does not compile unless each alternative is handled, so a
// new screen needs a decision here.
struct ScreenSet {
  const App& app;
  ui::Subscription<Message> operator()(const Screen::Loading&) const { return {}; }
  ui::Subscription<Message> operator()(const Screen::UpgradeRequired&) const { return {}; }
  ui::Subscription<Message> operator()(const Screen::Session& s) const {
    return session_subscription(s.screen).map(&wrap_session_message);
  }
  ui::Subscription<Message> operator()(const Screen::Dashboard& d) const {
    return dashboard_subscription(d, app.services->addresses()).map(&wrap_dashboard_message);
  }
};

}  // namespace

ui::Subscription<Message> App::subscription() const {
  std::vector<ui::Subscription<Message>> all;
  // The mapper takes three separate values, so a lambda unpacks the resize event first.
  all.push_back(ui::window_resizes().map(
      [](ui::WindowResize r) { return window_resized_message(r.width, r.height, r.settled); }));
  all.push_back(ui::keyboard_subscription(&app_key_binding));
  all.push_back(close_requests());
  // Declared whatever the screen, so a tick can also arrive while nobody is signed in.
  all.push_back(ui::every(kRecheckPeriod).map(&check_permissions_tick));
  all.push_back(std::visit(ScreenSet{*this}, screen.value));
  return ui::Subscription<Message>::batch(std::move(all));
}

}  // namespace app
