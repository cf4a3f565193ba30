// Input that reaches the program all at once, as it does when the program falls behind: the
// process is stopped (SIGSTOP) while the X server takes a group of keys and clicks, then resumed
// (SIGCONT), so that it reads the whole group in one go. Each key and click still acts on the
// screen the ones before it left: a sign-in typed into the stopped program signs in, its one-time
// code is sent whole, and a copy and a paste between two panes reach the saved board.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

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
namespace fs = std::filesystem;
using namespace dashboard;
using Kind = visualization::ModuleKind;

using e2e::kTitle;
constexpr const char* kStoppedBoard = "Stopped";
// Markets of the service's default universe.
constexpr MarketId kChartMarket{87}, kSummaryMarket{65};

// A chart on the left, a summary of another market on the right.
Dashboard two_pane_dashboard() {
  Dashboard d;
  d.boards.selected =
      Board{Uuid::new_v4(), kStoppedBoard,
            split(Axis::Vertical, 0.5f, leaf(Module{Module::Chart{.market = kChartMarket}}),
                  leaf(Module{Module::Summary{kSummaryMarket}}))};
  return d;
}

// Whether the process is stopped: the state field of /proc/<pid>/stat.
bool is_stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

// Stops the program for as long as it lives; what the X server receives meanwhile waits for it.
class Stopped {
 public:
  explicit Stopped(pid_t pid) : pid_(pid) {
    ::kill(pid_, SIGSTOP);
    EXPECT_TRUE(test_support::eventually(5s, [&] { return is_stopped(pid_); }));
  }
  Stopped(const Stopped&) = delete;
  Stopped& operator=(const Stopped&) = delete;
  ~Stopped() { ::kill(pid_, SIGCONT); }

 private:
  pid_t pid_;
};

TEST(StoppedEndToEnd, InputSentWhileTheProgramIsStoppedActsInOrder) {
  const fs::path shots = e2e::empty_directory("e2e-stopped-screens");
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  // A returning user: the sign-in form comes first.
  const Dashboard start = two_pane_dashboard();
  auto desktop = e2e::start_desktop({.board = start, .returning_user = true});
  ASSERT_TRUE(desktop) << desktop.error();
  const test_support::SimProcess& sim = *desktop->sim;
  const test_support::Xvfb* x = &desktop->x;
  e2e::Client* client = &desktop->client;
  const pid_t pid = client->child.pid();

  const auto form = e2e::wait_for_text(*x, shots, "sign-in", "Sign in with your Vantorra", 30s);
  ASSERT_TRUE(form) << form.error() << client->output();
  const auto window = e2e::window_bounds(*x, kTitle);
  ASSERT_TRUE(window);
  // A click gives the window the keyboard and the user name field, just above the middle of the
  // window, the focus.
  e2e::click(*x, {window->x + window->width / 2, window->y + window->height / 2 - 20});

  // The user name, Tab, the password and Enter in one go: the password goes into its own field.
  {
    Stopped stopped(pid);
    e2e::type(*x, sim.username());
    e2e::key(*x, "Tab");
    e2e::type(*x, sim.password());
    e2e::key(*x, "Return");
  }
  const auto code_page = e2e::wait_for_text(*x, shots, "code", "code", 30s);
  ASSERT_TRUE(code_page) << "not signed in: " << code_page.error();

  // The code and Enter in one go: the code is sent with its last digit.
  {
    Stopped stopped(pid);
    e2e::type(*x, sim.current_code());
    e2e::key(*x, "Return");
  }
  const auto board = e2e::wait_for_text(*x, shots, "dashboard", kStoppedBoard, 30s);
  ASSERT_TRUE(board) << "the code was not accepted: " << board.error();

  // Click the chart, copy, click the summary, paste the markets, in one go: the chart's market
  // goes onto the summary.
  e2e::ScreenTwin twin(start, *window);
  auto body = [&](Kind kind) {
    const auto pane = twin.pane(kind);
    EXPECT_TRUE(pane) << "no pane of kind " << static_cast<int>(kind);
    const ui::Rectangle r = pane.value_or(e2e::ScreenTwin::Pane{}).bounds;
    return ui::Point{r.x + r.width / 2, r.y + r.height * 0.75f};
  };
  const ui::Point chart = body(Kind::Chart), summary = body(Kind::Summary);
  {
    Stopped stopped(pid);
    e2e::click(*x, chart);
    e2e::key(*x, "ctrl+c");
    e2e::click(*x, summary);
    e2e::key(*x, "ctrl+shift+v");
  }
  twin.click(chart);
  twin.key(ui::KeyCode::C, {.control = true});
  twin.click(summary);
  twin.key(ui::KeyCode::V, {.shift = true, .control = true});
  const Content expected = twin.screen().to_dashboard().boards.selected.content;
  ASSERT_EQ(expected,
            split(Axis::Vertical, 0.5f, leaf(Module{Module::Chart{.market = kChartMarket}}),
                  leaf(Module{Module::Summary{kChartMarket}})));
  std::optional<Dashboard> saved;
  EXPECT_TRUE(test_support::eventually(15s, [&] {
    saved = e2e::service_board(sim);
    return saved && saved->boards.selected.content == expected;
  })) << sim.get("/_sim/settings").body;
  e2e::keep_screen(*x, shots, "pasted");

  request_close(x->display(), kTitle);
  const auto status = client->child.wait_until(std::chrono::steady_clock::now() + 20s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success()) << client->output();
}

}  // namespace
