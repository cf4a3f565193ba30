/*
 * Drives the application's update function with one message at a time and checks the screen it
 * ends on, the state it keeps and the service calls it makes. The recording services stand in for
 * the keyring, network and settings, and supply the clock. Most tests put a screen straight into
 * the application and discard the commands that update returns; the tests about late answers and
 * the log-out deadline run them. Answers carry the generation of the session they were asked for,
 * so a test reads the generation at the point where the answer is meant to count.
 */
#include <gtest/gtest.h>

#include <future>
#include <optional>

#include "src/app/app.hpp"
#include "tests/app/fake_services.hpp"
#include "ui/runtime/runtime.hpp"
#include "ui/testing/effects.hpp"

namespace app {
namespace {

using Calls = std::vector<std::string>;

// The text goes into the third secret alone, so tokens made from different texts differ in one
// field and are otherwise equal.
session::Token token(std::string text = "t") {
  return {data::Secret(std::string("id")), data::Secret(std::string("acc")),
          data::Secret(std::move(text)), data::Secret(std::string("mfa")), 200'000'000'000'000'000};
}
data::ClientIdentity identity(std::string text = "t") {
  return {"VantorraDesktop", "0.2.2", token(std::move(text))};
}
session::PermissionError request_failed(data::RequestError::Value v) {
  return {session::PermissionError::RequestFailed{data::RequestError{std::move(v)}}};
}

enum class Kind { Loading, SignIn, SecondFactor, CreateAccount, Upgrade, Dashboard };
// The cases follow the order of the alternatives in the screen variant and, for a session, in the
// session screen variant. If either order changes, these numbers have to change with it.
Kind kind(const App& a) {
  switch (a.screen.value.index()) {
    case 0:
      return Kind::Loading;
    case 1: {
      auto& s = std::get<Screen::Session>(a.screen.value).screen.value;
      return s.index() == 0   ? Kind::SignIn
             : s.index() == 1 ? Kind::SecondFactor
                              : Kind::CreateAccount;
    }
    case 2:
      return Kind::Upgrade;
    default:
      return Kind::Dashboard;
  }
}

// The services are held by a shared pointer because the application keeps using them while the
// test reads the recorded calls and moves the clock.
class AppTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::RecordingServices> services = std::make_shared<test::RecordingServices>();

  // Goes through the real start: the keyring's answer takes the application off the loading page.
  // With nothing stored, a last sign-in leads to the sign-in form and an empty value to the
  // create-account form.
  App make(std::optional<std::int64_t> logged_in_at = 1) {
    dashboard::Local local;
    local.logged_in_at = logged_in_at;
    auto [app, first] = App::create({local, services});
    app.update(services->keyring_answer());
    // The start-up calls are dropped so that a test sees its own calls alone.
    services->calls.clear();
    // A structured binding is not moved implicitly on return, so the move has to be written out.
    return std::move(app);
  }
  // Replaces the screen directly and leaves the generation as it was, so answers built from the
  // application's generation are accepted. The loaded flag matters for the dashboard alone.
  App on(Kind k, bool loaded = false) {
    App a = make();
    switch (k) {
      case Kind::Loading:
        a.screen.value = Screen::Loading{};
        break;
      case Kind::Upgrade:
        a.screen.value = Screen::UpgradeRequired{};
        break;
      case Kind::Dashboard: {
        Screen::Dashboard d{identity(), a.dashboard_screen()};
        d.dashboard.loading = !loaded;
        a.screen.value = std::move(d);
        break;
      }
      // The kinds without a case of their own, the second factor and create account included, also
      // stay on the sign-in form that make() ends on.
      default:
        break;  // the sign-in form
    }
    return a;
  }
  // Clears the record first, so the result holds the calls of this one message. The command is
  // discarded: the calls seen are those made while update runs, and its asynchronous work never
  // starts.
  Calls update(App& a, Message m) {
    services->calls.clear();
    a.update(std::move(m));
    return services->calls;
  }
};

// The window opens on the loading page whatever the keyring holds; its answer picks the screen.
TEST_F(AppTest, FirstScreenByStoredSessionAndLastSignIn) {
  struct Row {
    const char* name;
    bool token;
    std::optional<std::int64_t> logged_in_at;
    Kind screen;
    Calls calls;
  };
  const Row rows[] = {
      {"token, signed in before", true, 5, Kind::Loading, {"fetch_permissions"}},
      {"token, never signed in", true, std::nullopt, Kind::Loading, {"fetch_permissions"}},
      {"no token, signed in before", false, 5, Kind::SignIn, {}},
      {"no token, never signed in", false, std::nullopt, Kind::CreateAccount, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // New services for each row, so neither a stored token nor recorded calls carry over from the
    // row before.
    services = std::make_shared<test::RecordingServices>();
    if (row.token) services->stored = token();
    dashboard::Local local;
    local.logged_in_at = row.logged_in_at;
    auto [a, first] = App::create({local, services});
    // Before the answer, each row shows the same page and has made the same single call, whatever
    // is stored.
    EXPECT_EQ(kind(a), Kind::Loading);
    EXPECT_EQ(services->calls, Calls{"load_token"});
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(a.title(), "Vantorra");
    EXPECT_EQ(a.scale_factor(), 1.0);
    EXPECT_EQ(a.background_color(), Palette::from_theme(Theme::defaults())[0]);

    EXPECT_EQ(update(a, services->keyring_answer()), row.calls);
    EXPECT_EQ(kind(a), row.screen);
    // Only one answer is asked for: another one changes nothing.
    services->stored = token("other");
    EXPECT_EQ(update(a, services->keyring_answer()), Calls{});
    EXPECT_EQ(kind(a), row.screen);
  }
}

// Messages that act only on some screens: elsewhere they change nothing and start nothing.
TEST_F(AppTest, ScreenBoundMessages) {
  struct Row {
    const char* name;
    Kind screen;
    Message message;
    Calls calls;
    Kind after;
  };
  // The messages are kept as values and copied into the rows, so one message can be tried on
  // several screens.
  auto check = Message{Message::CheckPermissions{}};
  auto reload = Message{Message::ReloadTheme{}};
  auto upgrade = Message{Message::Upgrade{}};
  auto log_out = Message{Message::Dashboard{{dashboard::DashboardMessage::LogOut{}}}};
  const Row rows[] = {
      {"re-check on the dashboard",
       Kind::Dashboard,
       check,
       {"recheck_permissions"},
       Kind::Dashboard},
      {"re-check signed out", Kind::SignIn, check, {}, Kind::SignIn},
      {"re-check while loading", Kind::Loading, check, {}, Kind::Loading},
      {"reload on the dashboard", Kind::Dashboard, reload, {"fetch_theme"}, Kind::Dashboard},
      {"reload signed out", Kind::SignIn, reload, {}, Kind::SignIn},
      {"reload on upgrade", Kind::Upgrade, reload, {}, Kind::Upgrade},
      {"upgrade on its page", Kind::Upgrade, upgrade, {"open_download_page"}, Kind::Upgrade},
      {"upgrade elsewhere", Kind::SignIn, upgrade, {}, Kind::SignIn},
      {"log out", Kind::Dashboard, log_out, {"delete_token"}, Kind::SignIn},
      {"log out elsewhere", Kind::Loading, log_out, {}, Kind::Loading},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new application for each row, because log out and similar messages change the screen for
    // good.
    App a = on(row.screen);
    EXPECT_EQ(update(a, row.message), row.calls);
    EXPECT_EQ(kind(a), row.after);
  }
}

TEST_F(AppTest, AuthorizedOpensTheLoadingDashboard) {
  App a = on(Kind::Loading);
  // The identity is accepted because it carries the current generation. The theme is requested
  // before the boot event is sent, and the list comparison checks that order.
  EXPECT_EQ(update(a, {Message::Authorized{a.generation, identity()}}),
            (Calls{"fetch_theme", "boot"}));
  ASSERT_EQ(kind(a), Kind::Dashboard);
  EXPECT_TRUE(std::get<Screen::Dashboard>(a.screen.value).dashboard.loading);
  EXPECT_EQ(a.scale_factor(), 1.0);
}

// A failed first check signs out; a network failure keeps the stored session for the next run;
// a refused version asks for the upgrade, with a stored session or right after signing in.
TEST_F(AppTest, FailedFirstCheck) {
  struct Row {
    const char* name;
    session::PermissionError error;
    Calls calls;
    Kind after;
  };
  // The calls tell the outcomes apart where the screen does not: a timeout and a refusal both end
  // on the sign-in form, but just the refusal deletes the token. A refused version keeps the token
  // too.
  const Row rows[] = {
      {"unreachable", request_failed(data::RequestError::NetworkUnreachable{}), {}, Kind::SignIn},
      {"timeout", request_failed(data::RequestError::Timeout{}), {}, Kind::SignIn},
      {"refused",
       request_failed(data::RequestError::BadStatus{data::ErrorStatus::Forbidden, {}}),
       {"delete_token"},
       Kind::SignIn},
      {"version", {session::PermissionError::VersionNotAllowed{}}, {}, Kind::Upgrade},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The first round stands for a start with a stored session, the second for a check right after
    // a successful login.
    App started = on(Kind::Loading);
    EXPECT_EQ(
        update(started, {Message::Authorized{started.generation, std::unexpected(row.error)}}),
        row.calls);
    EXPECT_EQ(kind(started), row.after);

    App signed_in = on(Kind::SignIn);
    // The login result goes through the form's own message, and the application has to return to
    // the loading page before the check's answer can be given.
    update(signed_in, {Message::Session{{session::SignInMessage{session::SignInMessage::LoginResult{
                          session::LoginOutcome{session::LoginOutcome::LoggedIn{token()}}}}}}});
    ASSERT_EQ(kind(signed_in), Kind::Loading);
    // The generation is read after the login, so the answer belongs to the session that the login
    // began.
    EXPECT_EQ(
        update(signed_in, {Message::Authorized{signed_in.generation, std::unexpected(row.error)}}),
        row.calls);
    EXPECT_EQ(kind(signed_in), row.after);
  }
}

// A failed dashboard load signs out; only a network failure keeps the stored session.
TEST_F(AppTest, FailedDashboardLoad) {
  using Side = dashboard::LoadError::Side;
  struct Row {
    const char* name;
    Side side;
    data::RequestError::Value error;
    Calls calls;
  };
  // A decoding failure appears in two forms. Without the flag the body was complete but
  // unreadable, and the token is deleted; with the flag set to true the transfer broke off, which
  // counts as a network failure and keeps the token.
  const Row rows[] = {
      {"market list unreachable", Side::Market, data::RequestError::NetworkUnreachable{}, {}},
      {"dashboard timed out", Side::Dashboard, data::RequestError::Timeout{}, {}},
      {"dashboard answered 500",
       Side::Dashboard,
       data::RequestError::Unknown{"unexpected status"},
       {"delete_token"}},
      {"dashboard refused",
       Side::Dashboard,
       data::RequestError::BadStatus{data::ErrorStatus::Forbidden, {}},
       {"delete_token"}},
      {"market list unreadable",
       Side::Market,
       data::RequestError::DecodingFailed{"expected an array"},
       {"delete_token"}},
      {"market list cut off mid-body",
       Side::Market,
       data::RequestError::DecodingFailed{"transfer closed with 812 bytes remaining", true},
       {}},
      {"dashboard cut off mid-body",
       Side::Dashboard,
       data::RequestError::DecodingFailed{"Recv failure: Connection reset by peer", true},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The dashboard is still loading here, as it is when the answer to its load arrives.
    App a = on(Kind::Dashboard);
    const dashboard::LoadError error{
        row.side, data::FetchError::request_failed(data::RequestError{row.error})};
    EXPECT_EQ(
        update(a,
               {Message::Dashboard{{dashboard::DashboardMessage::Loaded{std::unexpected(error)}}}}),
        row.calls);
    // The screen is the same in each row, so the calls are what separates a kept session from a
    // deleted one.
    EXPECT_EQ(kind(a), Kind::SignIn);
  }
}

// The sign-in page says the session ended when the service refused it, and only then: not after
// the user's own log out, nor after a load that failed for another reason.
TEST_F(AppTest, ASessionTheServiceRefusedEndsOnAFormThatSaysSo) {
  using D = dashboard::DashboardMessage;
  using E = data::RequestError;
  // A refusal comes in two shapes, an unknown status with the number 401 and a bad status of kind
  // Forbidden. The 500 has the same shape as the 401 and differs in the number alone.
  const E unauthorized{E::Unknown{"unexpected status", 401}};
  const E forbidden{E::BadStatus{data::ErrorStatus::Forbidden, {}}};
  const E server_error{E::Unknown{"unexpected status", 500}};
  auto load_failed = [](E e) {
    return D{D::Loaded{std::unexpected(dashboard::LoadError{
        dashboard::LoadError::Side::Dashboard, data::FetchError::request_failed(std::move(e))})}};
  };
  // Wraps the failure as the trades of one market inside a stream update, so the refusal arrives
  // in the middle of a batch and not as an answer of its own.
  auto trades_failed = [](E e) {
    std::vector<data::MarketUpdate> updates;
    updates.push_back({data::MarketId{7}, data::MarketUpdate::Trades{std::unexpected(
                                              data::FetchError::request_failed(std::move(e)))}});
    return D{D::Stream{stream::StreamEvent{stream::StreamEvent::Updates{std::move(updates), {}}}}};
  };
  struct Row {
    const char* name;
    D message;
    bool session_ended;
  };
  Row rows[] = {
      {"save 401", D{D::Saved{std::unexpected(unauthorized)}}, true},
      {"save 403", D{D::Saved{std::unexpected(forbidden)}}, true},
      {"trades 401", trades_failed(unauthorized), true},
      {"load 403", load_failed(forbidden), true},
      {"load 500", load_failed(server_error), false},
      {"log out", D{D::LogOut{}}, false},
  };
  // The rows are not const because each message is moved out of its row.
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    App a = on(Kind::Dashboard);
    auto dashboard = [&](D m) { return update(a, {Message::Dashboard{std::move(m)}}); };
    // A save or a stream update comes after loading, so those rows first receive an empty loaded
    // dashboard. The load rows skip this, since their message is the load's own answer.
    if (!std::holds_alternative<D::Loaded>(row.message.value))
      dashboard(D{D::Loaded{dashboard::LoadedDashboard{nullptr, {}, {}, services->monotonic}}});
    // The token is deleted in each row, the user's log out included, so the flag on the form is
    // the one visible difference.
    EXPECT_EQ(dashboard(std::move(row.message)), Calls{"delete_token"});
    ASSERT_EQ(kind(a), Kind::SignIn);
    const auto& shown = std::get<Screen::Session>(a.screen.value).screen;
    EXPECT_EQ(std::get<session::SignInForm>(shown.value).session_ended, row.session_ended);
  }
}

// Answers for a session that is no longer current are dropped.
TEST_F(AppTest, StaleAnswersAreDropped) {
  App a = on(Kind::Loading);
  // The generation has to be copied before sign_out, which makes it out of date.
  const Generation old = a.generation;
  a.sign_out();
  services->calls.clear();
  EXPECT_EQ(update(a, {Message::Authorized{old, identity()}}), Calls{});
  EXPECT_EQ(kind(a), Kind::SignIn);

  App d = on(Kind::Dashboard, true);
  const Generation before = d.generation;
  d.sign_out();
  // With a dashboard showing again, the screen no longer rules the old answers out; the generation
  // has to.
  d.screen.value =
      Screen::Dashboard{identity("new"), d.dashboard_screen()};  // a later session's dashboard
  auto refused = std::unexpected(request_failed(data::RequestError::InvalidUrl{}));
  EXPECT_EQ(update(d, {Message::Reauthorized{before, refused}}), Calls{});
  EXPECT_EQ(kind(d), Kind::Dashboard);
  Theme red = Theme::defaults();
  // A theme unlike the default, so that accepting the late answer would show in the comparison
  // below.
  red.colors[0] = ui::Color::rgb8(200, 0, 0);
  update(d, {Message::ThemeFetched{before, red}});
  EXPECT_EQ(d.theme, Theme::defaults());
}

TEST_F(AppTest, HourlyRecheckOutcomes) {
  struct Row {
    const char* name;
    PermissionResult result;
    Calls calls;
    Kind after;
  };
  // The expiry differs by one from that of the usual token, which is enough for the identity to
  // count as changed.
  session::Token later = token();
  later.expires_at += 1;
  // Unlike the first check, a timeout or an unreachable network leaves the dashboard open. A
  // successful check fetches the theme and sends a heartbeat, and saves the token just when it
  // changed.
  const Row rows[] = {
      {"version refused",
       std::unexpected(session::PermissionError{session::PermissionError::VersionNotAllowed{}}),
       {},
       Kind::Upgrade},
      {"timeout",
       std::unexpected(request_failed(data::RequestError::Timeout{})),
       {},
       Kind::Dashboard},
      {"unreachable",
       std::unexpected(request_failed(data::RequestError::NetworkUnreachable{})),
       {},
       Kind::Dashboard},
      {"refused",
       std::unexpected(
           request_failed(data::RequestError::BadStatus{data::ErrorStatus::Forbidden, {}})),
       {"delete_token"},
       Kind::SignIn},
      {"same identity", identity(), {"fetch_theme", "heartbeat"}, Kind::Dashboard},
      {"new expiry",
       data::ClientIdentity{"VantorraDesktop", "0.2.2", later},
       {"fetch_theme", "heartbeat", "save_token"},
       Kind::Dashboard},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    App a = on(Kind::Dashboard, true);
    EXPECT_EQ(update(a, {Message::Reauthorized{a.generation, row.result}}), row.calls);
    EXPECT_EQ(kind(a), row.after);
    // The refused rows have no identity to compare. In the accepted ones the dashboard must hold
    // the new identity, with its new expiry.
    if (row.result && kind(a) == Kind::Dashboard) {
      EXPECT_EQ(std::get<Screen::Dashboard>(a.screen.value).session, *row.result);
    }
  }
}

TEST_F(AppTest, HeartbeatCarriesWholeSecondsSinceStart) {
  App a = on(Kind::Dashboard, true);
  // 7205.9 seconds after the start: the fraction is cut off, so the heartbeat reports 7205 and not
  // 7206.
  services->monotonic = a.started_at + std::chrono::seconds(7205) + std::chrono::milliseconds(900);
  // Earlier events are removed so that the count below covers this re-check alone.
  services->events.clear();
  update(a, {Message::Reauthorized{a.generation, identity()}});
  ASSERT_EQ(services->events.size(), 1u);
  EXPECT_EQ(services->events[0], std::optional<std::uint64_t>(7205));
}

TEST_F(AppTest, ThemeChangesReplaceThePalette) {
  App a = on(Kind::Dashboard, true);
  // Kept to show that an equal theme and a failed fetch both leave the palette as it is.
  SharedPalette before = a.palette;
  update(a, {Message::ThemeFetched{a.generation, Theme::defaults()}});
  EXPECT_EQ(a.palette, before);  // equal theme: nothing changes
  update(a, {Message::ThemeFetched{
                a.generation, std::unexpected(data::RequestError{data::RequestError::Timeout{}})}});
  EXPECT_EQ(a.palette, before);
  Theme faint = Theme::defaults();
  // Just the alpha of one colour changes, so this also checks that transparency counts when themes
  // are compared.
  faint.colors[6].a = 0.5f;
  update(a, {Message::ThemeFetched{a.generation, faint}});
  EXPECT_NE(a.palette, before);
  EXPECT_EQ(a.theme, faint);
  EXPECT_EQ(a.background_color(), (*a.palette)[0]);
  // Signing out puts the default theme back, so one session's colours do not stay for the next.
  a.sign_out();
  EXPECT_EQ(a.theme, Theme::defaults());
}

TEST_F(AppTest, WindowStateSaves) {
  App a = on(Kind::SignIn);
  // A recognisable value, to show that a save caused by the window also writes the last sign-in.
  a.logged_in_at = 42;
  // The last field decides about saving: with false the size is remembered but not written, with
  // true it is written as well.
  EXPECT_EQ(update(a, {Message::WindowResized{300, 200, false}}), Calls{});
  EXPECT_EQ(a.window_size, (dashboard::WindowSize{300, 200}));
  EXPECT_EQ(update(a, {Message::WindowResized{0, 0, true}}), Calls{"save_settings"});
  EXPECT_EQ(a.window_size, (dashboard::WindowSize{0, 0}));
  // The saved size has a lower bound that the remembered one has not: 0 x 0 stays in the state but
  // is written as 426 x 240.
  EXPECT_EQ(services->saved.back().window_size, (dashboard::WindowSize{426, 240}));
  EXPECT_EQ(services->saved.back().logged_in_at, 42);

  EXPECT_EQ(update(a, {Message::ToggleFullscreen{}}), Calls{"save_settings"});
  EXPECT_TRUE(services->saved.back().fullscreen);
  EXPECT_EQ(a.mode(), ui::Mode::Fullscreen);
  // Leaving with ExitFullscreen changes the mode at once but writes nothing by itself, unlike the
  // toggle above.
  EXPECT_EQ(update(a, {Message::ExitFullscreen{}}), Calls{});
  EXPECT_EQ(a.mode(), ui::Mode::Windowed);

  // The sign-in time is taken from the service clock when the token has been stored, and is then
  // written with the settings.
  EXPECT_EQ(update(a, {Message::SessionStored{session::token::SaveOutcome::Stored}}),
            Calls{"save_settings"});
  EXPECT_EQ(a.logged_in_at, services->unix_now);
  EXPECT_EQ(services->saved.back().logged_in_at, services->unix_now);
}

// Full screen fills the monitor; what is saved, then and after, is the windowed size, whether
// full screen ends with F11 or Escape.
TEST_F(AppTest, TheWindowedSizeOutlastsFullScreen) {
  // Both ways out run through the same steps, since the toggle writes the settings itself and the
  // exit message does not.
  for (Message leave : {Message{Message::ToggleFullscreen{}}, Message{Message::ExitFullscreen{}}}) {
    SCOPED_TRACE(leave.value.index());
    App a = on(Kind::SignIn);
    // The windowed size is set before full screen starts; it is the one that has to survive.
    update(a, {Message::WindowResized{700, 500, true}});
    update(a, {Message::ToggleFullscreen{}});
    EXPECT_EQ(services->saved.back().window_size, (dashboard::WindowSize{700, 500}));
    EXPECT_TRUE(services->saved.back().fullscreen);
    update(a, {Message::WindowResized{1280, 800, false}});
    // The save still happens in full screen, but it writes 700 x 500 and not the monitor's 1280 x
    // 800.
    EXPECT_EQ(update(a, {Message::WindowResized{1280, 800, true}}), Calls{"save_settings"});
    EXPECT_EQ(a.window_size, (dashboard::WindowSize{700, 500}));
    EXPECT_EQ(services->saved.back().window_size, (dashboard::WindowSize{700, 500}));
    EXPECT_TRUE(services->saved.back().fullscreen);

    update(a, std::move(leave));
    EXPECT_EQ(a.mode(), ui::Mode::Windowed);
    // The restored window reports its size again. The save this causes records that full screen is
    // off, also after the exit message, which wrote nothing.
    update(a, {Message::WindowResized{700, 500, true}});
    EXPECT_EQ(services->saved.back().window_size, (dashboard::WindowSize{700, 500}));
    EXPECT_FALSE(services->saved.back().fullscreen);
    // Windowed again, a resize is remembered as before.
    update(a, {Message::WindowResized{900, 600, true}});
    EXPECT_EQ(services->saved.back().window_size, (dashboard::WindowSize{900, 600}));
  }
}

// The close path waits for settings writes in flight.
TEST_F(AppTest, ExitWaitsForSettingsWrites) {
  App a = on(Kind::SignIn);
  EXPECT_TRUE(a.should_exit());
  // The toggle starts a settings write, and should_exit stays false until SettingsSaved reports
  // its end.
  update(a, {Message::ToggleFullscreen{}});
  EXPECT_FALSE(a.should_exit());
  update(a, {Message::SettingsSaved{}});
  EXPECT_TRUE(a.should_exit());
}

// Runs the one task of `command` on a run time of its own; the message it ended with.
std::optional<Message> finished(ui::Command<Message> command) {
  auto runtime = ui::Runtime::create({});
  if (!runtime) return std::nullopt;
  auto tasks = command.take();
  // A command with no task or several is rejected, so a test that expected one piece of work fails
  // at its own assertion.
  if (tasks.size() != 1) return std::nullopt;
  std::promise<Message> done;
  auto answer = done.get_future();
  // The task reports through a callback, and the promise hands its message to the waiting test.
  tasks.front()(**runtime, [&done](Message m) { done.set_value(std::move(m)); });
  // Five seconds bound the wait, so a task that never answers fails the test and does not hang it.
  if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return std::nullopt;
  (*runtime)->shutdown();
  return answer.get();
}

// A load or save of one session that ends after a log-out and the next sign-in finds the new
// session's dashboard: its answer is dropped, so it neither signs the new session out nor ends
// the new session's save.
TEST_F(AppTest, DashboardAnswersOfAnEarlierSessionAreDropped) {
  using D = dashboard::DashboardMessage;
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "load");
    App a = on(Kind::Dashboard);
    // Returns the command and not the recorded calls, because this test has to run the work it
    // starts.
    auto dashboard = [&](D m) { return a.update({Message::Dashboard{std::move(m)}}); };
    // Loaded, edited, and the autosave's tick: a save runs.
    auto start_save = [&] {
      dashboard(D{D::Loaded{dashboard::LoadedDashboard{nullptr, {}, {}, ui::Instant{}}}});
      dashboard(D{D::ResetScale{}});
      // The tick lies an hour after the current time, well past the edit, so the autosave is due.
      return dashboard(D{D::Tick{services->monotonic + std::chrono::hours(1)}});
    };
    // The stream's hand-over starts the load; its addresses fail it at once.
    auto stale = finished(
        save ? start_save()
             : dashboard(D{D::Stream{stream::StreamEvent{stream::StreamEvent::Ready{nullptr}}}}));
    ASSERT_TRUE(stale);

    dashboard(D{D::LogOut{}});
    a.begin_session(token("next"));
    // The new session has its own generation by now, so the identity opens its dashboard.
    a.update({Message::Authorized{a.generation, identity("next")}});
    ASSERT_EQ(kind(a), Kind::Dashboard);
    auto& screen = std::get<Screen::Dashboard>(a.screen.value).dashboard;
    // In the save round the new session also has a save running, so an old answer that was wrongly
    // accepted would clear its saving flag.
    if (save) start_save();
    ASSERT_EQ(screen.saving, save);

    // The held-back answer arrives. If it were accepted, a failed load would leave the dashboard.
    a.update(std::move(*stale));
    EXPECT_EQ(kind(a), Kind::Dashboard);
    EXPECT_EQ(screen.saving, save);
  }
}

// Closing the window saves the dashboard's last edit at once, and the program waits for that
// save, and for one more when an edit came in while it ran.
TEST_F(AppTest, CloseSavesTheLastDashboardEditBeforeExit) {
  using D = dashboard::DashboardMessage;
  App a = on(Kind::Dashboard);
  auto& shown = std::get<Screen::Dashboard>(a.screen.value);
  auto& screen = shown.dashboard;
  // A reference to the services' clock: assigning to it moves the time the application sees.
  ui::Instant& now = services->monotonic;
  now = ui::Instant{} + std::chrono::seconds(100);
  auto dashboard = [&](D m) { return a.update({Message::Dashboard{std::move(m)}}); };
  dashboard(D{D::Loaded{dashboard::LoadedDashboard{nullptr, {}, dashboard::Dashboard{}, now}}});
  EXPECT_TRUE(a.should_exit());

  now += std::chrono::milliseconds(300);
  dashboard(D{D::ScaleUp{}});  // an edit the autosave has not reached yet
  // The stamp of the first edit, 100.3 s, identifies the state that the coming save writes.
  const ui::Instant first_edit = now;
  EXPECT_FALSE(a.should_exit());
  // A command that is not empty means that closing started the save without waiting for the
  // autosave.
  EXPECT_FALSE(a.update({Message::CloseRequested{}}).empty());
  EXPECT_TRUE(screen.saving);

  now += std::chrono::milliseconds(300);
  dashboard(D{D::ScaleUp{}});  // while that save runs
  // The save covered 100.3 s but the last edit is from 100.6 s, so its answer starts another save.
  EXPECT_FALSE(dashboard(D{D::Saved{first_edit}}).empty());
  EXPECT_TRUE(screen.saving);
  EXPECT_FALSE(a.should_exit());
  // This answer carries 100.6 s, the stamp of the last edit, so nothing is left to save and the
  // exit is free.
  EXPECT_TRUE(dashboard(D{D::Saved{now}}).empty());
  EXPECT_TRUE(a.should_exit());
}

// Log out with an edit the autosave has not reached: the board takes no more input, its last
// edits are saved (after a save already running, the edits made during it), then it signs out.
TEST_F(AppTest, LogOutSavesTheLastEditFirst) {
  using D = dashboard::DashboardMessage;
  for (const bool save_running : {false, true}) {
    SCOPED_TRACE(save_running ? "a save running" : "no save running");
    App a = on(Kind::Dashboard);
    auto& shown = std::get<Screen::Dashboard>(a.screen.value);
    auto& screen = shown.dashboard;
    ui::Instant& now = services->monotonic;
    now = ui::Instant{} + std::chrono::seconds(100);
    auto dashboard = [&](D m) { return update(a, {Message::Dashboard{std::move(m)}}); };
    dashboard(D{D::Loaded{dashboard::LoadedDashboard{nullptr, {}, dashboard::Dashboard{}, now}}});
    now += std::chrono::milliseconds(300);
    dashboard(D{D::ScaleUp{}});
    const ui::Instant first_edit = now;
    if (save_running) {
      // The tick comes a second after the edit, which is late enough for the autosave to start.
      a.update({Message::Dashboard{D{D::Tick{now + std::chrono::seconds(1)}}}});
      ASSERT_TRUE(screen.saving);
      now += std::chrono::milliseconds(300);
      dashboard(D{D::ScaleUp{}});  // made while that save runs
    }
    // Taken before the log out, to show below that a further scale step has no effect.
    const double scale = screen.scale;

    // No call yet: the token is deleted after the last save, so the session is still valid for
    // that save.
    EXPECT_EQ(dashboard(D{D::LogOut{}}), Calls{});
    ASSERT_EQ(kind(a), Kind::Dashboard);
    EXPECT_TRUE(shown.logging_out);
    EXPECT_TRUE(screen.saving);
    dashboard(D{D::ScaleUp{}});  // input is stopped
    EXPECT_EQ(screen.scale, scale);

    if (save_running) {
      // The stamp is older than the second edit, so this answer leads to one more save and not to
      // the sign-out.
      EXPECT_EQ(dashboard(D{D::Saved{first_edit}}), Calls{});
      EXPECT_TRUE(screen.saving);  // the edit made during the first save goes out now
      ASSERT_EQ(kind(a), Kind::Dashboard);
    }
    // The stamp now matches the last edit in both rounds, and the sign-out that was held back goes
    // through.
    EXPECT_EQ(dashboard(D{D::Saved{now}}), Calls{"delete_token"});
    EXPECT_EQ(kind(a), Kind::SignIn);
  }
}

// A last save that outlasts a window close's grace is not waited for any longer; a deadline of an
// earlier session changes nothing.
TEST_F(AppTest, LogOutWaitsNoLongerThanAWindowClose) {
  using D = dashboard::DashboardMessage;
  App a = on(Kind::Dashboard);
  ui::Instant& now = services->monotonic;
  now = ui::Instant{} + std::chrono::seconds(100);
  a.update({Message::Dashboard{
      D{D::Loaded{dashboard::LoadedDashboard{nullptr, {}, dashboard::Dashboard{}, now}}}}});
  now += std::chrono::milliseconds(300);
  a.update({Message::Dashboard{D{D::ScaleUp{}}}});

  ui::test::Effects<Message> effects;
  // The command is run here because the deadline is part of it; the effects have a clock of their
  // own that the test moves.
  effects.start(a.update({Message::Dashboard{D{D::LogOut{}}}}));
  effects.take();  // the save's own answer: the test's service address is no address
  // Takes what has arrived and keeps the deadline messages alone; others are dropped, so each call
  // sees new arrivals.
  auto due = [&] {
    std::vector<Message> arrived;
    for (auto& m : effects.take())
      if (std::holds_alternative<Message::LogOutDue>(m.value)) arrived.push_back(std::move(m));
    return arrived;
  };
  // One millisecond before the grace ends nothing may be due, and the next millisecond brings
  // exactly one message.
  effects.advance(ui::kCloseGrace - std::chrono::milliseconds(1));
  EXPECT_TRUE(due().empty());
  effects.advance(std::chrono::milliseconds(1));
  auto arrived = due();
  ASSERT_EQ(arrived.size(), 1u);

  // The earlier generation is tried first, while the log out is still waiting, so a wrong match
  // would show as an early sign-out.
  EXPECT_EQ(update(a, {Message::LogOutDue{a.generation - 1}}), Calls{});
  EXPECT_EQ(kind(a), Kind::Dashboard);
  // The real deadline signs out although the save's answer was never given to the application.
  EXPECT_EQ(update(a, std::move(arrived[0])), Calls{"delete_token"});
  EXPECT_EQ(kind(a), Kind::SignIn);
}

TEST_F(AppTest, ScaleFactorOnlyOnTheLoadedDashboard) {
  // The scale is set to 2.0 in both cases, but while the dashboard loads the window stays at 1.0.
  App loading = on(Kind::Dashboard, false);
  std::get<Screen::Dashboard>(loading.screen.value).dashboard.scale = 2.0;
  EXPECT_EQ(loading.scale_factor(), 1.0);
  App loaded = on(Kind::Dashboard, true);
  std::get<Screen::Dashboard>(loaded.screen.value).dashboard.scale = 2.0;
  EXPECT_EQ(loaded.scale_factor(), 2.0);
}

}  // namespace
}  // namespace app
