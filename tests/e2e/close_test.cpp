// Closing the window of the signed-in program while live data streams in ends the process
// promptly, close after close: the single-instance lock refuses the next start while it lives.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/e2e/desktop.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/keyring_session.hpp"
#include "tests/ui/x11_close.hpp"

namespace {

using namespace std::chrono_literals;
using e2e::kTitle;

TEST(CloseEndToEnd, EveryCloseWithLiveDataEndsTheProcessWithinFourSeconds) {
  const auto shots = e2e::empty_directory("e2e-close-screens");
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  auto desktop = e2e::start_desktop();
  ASSERT_TRUE(desktop) << desktop.error();
  const test_support::Xvfb* x = &desktop->x;
  const ui::Rectangle board_bar{640, 0, 640, 48}, panes{0, 48, 1280, 752};
  // The first start signs in; the later ones open the board with the stored session.
  for (int close = 1; close <= 30; ++close) {
    SCOPED_TRACE(close);
    if (close == 1) {
      const auto window = e2e::sign_in(*x, *desktop->sim, shots, kTitle);
      ASSERT_TRUE(window) << window.error() << desktop->client.output();
    } else {
      auto next = e2e::start_client(*x, VANTORRA_E2E_CLIENT, std::getenv("HOME"));
      ASSERT_TRUE(next) << next.error();
      desktop->client = std::move(*next);
    }
    e2e::Client* client = &desktop->client;
    const auto board = e2e::wait_for_region_text(*x, shots, "board", board_bar, "Save", 30s);
    ASSERT_TRUE(board) << board.error() << client->output();
    ASSERT_TRUE(test_support::eventually(30s, [&] {
      return e2e::coloured_pixels(*x, panes) > e2e::kCandlePixels;
    })) << "no live data on the board";

    request_close(x->display(), kTitle);
    const auto status = client->child.wait_until(std::chrono::steady_clock::now() + 4s);
    ASSERT_TRUE(status) << "the process still runs 4 s after the close" << client->output();
    EXPECT_TRUE(status->success()) << client->output();
  }
}

}  // namespace
