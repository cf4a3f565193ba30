// The signed-in program when the service fails for a while, when it forgets the session and when
// it refuses saves: a pane whose data could not be fetched fills by itself once the fault is gone,
// a session the restarted service no longer knows leads back to the sign-in page, which says why,
// and refused saves are said in the menu.
#include <gtest/gtest.h>

#include <memory>

#include "data/dashboard/dashboard.hpp"
#include "tests/e2e/desktop.hpp"
#include "tests/e2e/screen_twin.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/keyring_session.hpp"
#include "tests/support/sim_process.hpp"
#include "tests/support/xvfb.hpp"
#include "tests/ui/x11_close.hpp"

namespace {

using namespace std::chrono_literals;
using namespace dashboard;
using Kind = visualization::ModuleKind;

using e2e::kTitle;
constexpr const char* kRecoveryBoard = "Recovery";

// One chart of a market of the service's default universe.
Dashboard one_chart_dashboard() {
  Dashboard d;
  d.boards.selected =
      Board{Uuid::new_v4(), kRecoveryBoard, leaf(Module{Module::Chart{MarketId{87}}})};
  return d;
}

TEST(RecoveryEndToEnd, APaneFillsAfterAFaultAndAForgottenSessionSignsOut) {
  const auto shots = e2e::empty_directory("e2e-recovery-screens");
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  const Dashboard start = one_chart_dashboard();
  // The chart's snapshots fail from the start.
  auto desktop = e2e::start_desktop(
      {.board = start, .faults = R"({"routes":[{"path":"/v2/markets/87/*","status":500}]})"});
  ASSERT_TRUE(desktop) << desktop.error();
  std::unique_ptr<test_support::SimProcess>& sim = desktop->sim;
  const test_support::Xvfb* x = &desktop->x;
  e2e::Client* client = &desktop->client;
  const auto window = e2e::sign_in_to_board(*desktop, shots, kRecoveryBoard);
  ASSERT_TRUE(window) << window.error();

  e2e::ScreenTwin twin(start, *window);
  const auto chart = twin.pane(Kind::Chart);
  ASSERT_TRUE(chart);
  const auto failed =
      e2e::wait_for_region_text(*x, shots, "failed", chart->bounds, "unexpected", 30s);
  ASSERT_TRUE(failed) << failed.error();

  // The fault passes: the pane fills without the user's help.
  sim->set_faults("{}");
  EXPECT_TRUE(test_support::eventually(60s, [&] {
    return e2e::coloured_pixels(*x, chart->bounds) > e2e::kCandlePixels;
  })) << "the chart stays empty";
  e2e::keep_screen(*x, shots, "recovered");

  // The service restarts and forgets every session. The next request of the old one (the save of
  // an edit) is refused: the program shows the sign-in page.
  sim.reset();
  auto restarted = e2e::start_service(start);
  ASSERT_TRUE(restarted) << restarted.error();
  sim = std::move(*restarted);
  const ui::Point body{chart->bounds.x + chart->bounds.width / 2,
                       chart->bounds.y + chart->bounds.height * 0.75f};
  e2e::click(*x, body);
  e2e::key(*x, "ctrl+h");
  auto signed_out = e2e::wait_for_text(*x, shots, "signed-out", "Sign in with your Vantorra", 30s);
  EXPECT_TRUE(signed_out) << signed_out.error() << client->output();
  // The page says why.
  auto told = e2e::wait_for_text(*x, shots, "session-ended", "session has ended", 10s);
  EXPECT_TRUE(told) << told.error();

  request_close(x->display(), kTitle);
  const auto status = client->child.wait_until(std::chrono::steady_clock::now() + 20s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
}

// Saves the service refuses (a status the program cannot act on) leave the edit unsaved: the
// menu says so beside the connection status, until a save goes through.
TEST(RecoveryEndToEnd, TheMenuSaysWhileSavesAreRefused) {
  const auto shots = e2e::empty_directory("e2e-refused-saves-screens");
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  const Dashboard start = one_chart_dashboard();
  auto desktop = e2e::start_desktop({.board = start});
  ASSERT_TRUE(desktop) << desktop.error();
  const test_support::SimProcess* sim = desktop->sim.get();
  const test_support::Xvfb* x = &desktop->x;
  e2e::Client* client = &desktop->client;
  const auto window = e2e::sign_in_to_board(*desktop, shots, kRecoveryBoard);
  ASSERT_TRUE(window) << window.error();

  sim->set_faults(R"({"routes":[{"path":"/user/settings","method":"POST","status":413}]})");
  e2e::ScreenTwin twin(start, *window);
  const auto chart = twin.pane(Kind::Chart);
  ASSERT_TRUE(chart);
  const ui::Point body{chart->bounds.x + chart->bounds.width / 2,
                       chart->bounds.y + chart->bounds.height * 0.75f};
  e2e::click(*x, body);
  twin.click(body);
  e2e::key(*x, "ctrl+h");
  twin.key(ui::KeyCode::H, {.control = true});
  const auto menu = twin.find([](const e2e::ScreenTwin::M& m) {
    return std::holds_alternative<e2e::ScreenTwin::M::ToggleMenu>(m.value);
  });
  ASSERT_TRUE(menu);
  e2e::click(*x, menu->at);
  twin.send(menu->message);

  // The side panel at the right of the window, below the top bar.
  const ui::Rectangle panel{window->x + window->width - 250, window->y + 40, 250, 300};
  // The reader does not take the red heading; the reason below it is light.
  auto said = e2e::wait_for_region_text(*x, shots, "refused", panel, "refused them", 30s);
  EXPECT_TRUE(said) << said.error() << client->output();

  sim->set_faults("{}");
  std::string text;
  EXPECT_TRUE(test_support::eventually(60s, [&] {
    text = e2e::region_text(*x, shots, "saved", panel);
    return text.find("Online") != std::string::npos &&
           text.find("refused them") == std::string::npos;
  })) << text;

  request_close(x->display(), kTitle);
  const auto status = client->child.wait_until(std::chrono::steady_clock::now() + 20s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
}

}  // namespace
