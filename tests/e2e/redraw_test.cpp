// After the window changes size (resized by the window system, or to full screen and back), the
// screen shows, once the program has drawn, what a whole redraw of the same state shows: on the
// software renderer the window's back buffer takes up a new size only after a frame was shown at
// it, and later frames draw only what changed on top of what that buffer holds.
// The whole redraw is the window system's own: another window passes over the program's, which
// must then draw all of it again. The live data is held still meanwhile (the service stopped for
// the moment), so the two screenshots show the same state.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/e2e/desktop.hpp"
#include "tests/e2e/x_expose.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/keyring_session.hpp"
#include "tests/support/screenshot.hpp"
#include "tests/support/sim_process.hpp"
#include "tests/support/xvfb.hpp"
#include "tests/ui/x11_close.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using e2e::kTitle;

constexpr ui::Size kScreen{1440, 900};

// Sizes a user drags the window to, growing and shrinking in both directions.
constexpr ui::Size kSizes[] = {{900, 650},  {1280, 800}, {1000, 700}, {1180, 760}, {940, 660},
                               {1240, 780}, {1050, 720}, {900, 800},  {1280, 650}, {1120, 740}};
constexpr int kFullScreenRoundTrips = 3;

// What a user waits after the change before reading the screen.
constexpr auto kSettle = 2s;
// Long enough for the board's batches (five a second) already received to be drawn.
constexpr auto kBatchesDrawn = 1s;

// Stops a process for as long as it lives: the service's updates stop, so the screen holds still.
class Stopped {
 public:
  explicit Stopped(int pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }
  ~Stopped() { ::kill(pid_, SIGCONT); }
  Stopped(const Stopped&) = delete;
  Stopped& operator=(const Stopped&) = delete;

 private:
  int pid_;
};

// How far a channel may differ between a part drawn again and the whole redraw: the software
// renderer rounds a blended colour one way in a block of pixels it covers whole and the other way
// in one it covers in part, a shade no eye tells apart. A stale or misplaced picture differs by
// far more.
constexpr int kShade = 2;

std::size_t differing_pixels(const test_support::Image& a, const test_support::Image& b) {
  if (a.width != b.width || a.height != b.height) return a.rgb.size() / 3;
  const auto apart = [&](std::size_t i) {
    return std::abs(int{a.rgb[i]} - int{b.rgb[i]}) > kShade;
  };
  std::size_t n = 0;
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3)
    if (apart(i) || apart(i + 1) || apart(i + 2)) ++n;
  return n;
}

void save(const test_support::Image& image, const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.rgb.data()),
            static_cast<std::streamsize>(image.rgb.size()));
}

class RedrawEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    shots = e2e::empty_directory(std::string("e2e-redraw-") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Waits until the window has the size `width` x `height`.
  ::testing::AssertionResult sized(float width, float height) {
    std::optional<ui::Rectangle> bounds;
    if (test_support::eventually(30s, [&] {
          bounds = e2e::window_bounds(desktop->x, kTitle);
          return bounds && bounds->width == width && bounds->height == height;
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window is not " << width << " x " << height << "\n"
                                         << desktop->client.output();
  }

  // Two seconds after a change, with the live data held still: the screen as the program left
  // it, and the screen once the program drew the whole window again, are the same.
  ::testing::AssertionResult shows_a_whole_frame(const std::string& name) {
    // The pointer moves to the window's corner: the program knows where it is over the new
    // layout, as it knows again when the pointer comes back from under the passing window.
    if (const auto window = e2e::window_bounds(desktop->x, kTitle)) {
      e2e::move_to(desktop->x, {window->x + 12, window->y + 12});
      e2e::move_to(desktop->x, {window->x + 10, window->y + 10});
    }
    std::this_thread::sleep_for(kSettle);
    const Stopped still(desktop->sim->pid());
    // The updates already on their way are drawn: two screenshots alike in a row, taken further
    // apart than the board's batches (five a second), so that no batch falls between them unseen.
    std::this_thread::sleep_for(kBatchesDrawn);
    std::optional<test_support::Image> drawn, previous;
    test_support::eventually(10s, [&] {
      previous = std::exchange(drawn, test_support::screenshot(desktop->x));
      if (!previous) return false;
      if (drawn && differing_pixels(*drawn, *previous) == 0) return true;
      std::this_thread::sleep_for(kBatchesDrawn / 2);
      return false;
    });
    const auto window = e2e::window_bounds(desktop->x, kTitle);
    if (!drawn || !window) return ::testing::AssertionFailure() << name << ": no screenshot";
    pass_window_over(desktop->x.display(), static_cast<int>(window->x), static_cast<int>(window->y),
                     static_cast<int>(window->width), static_cast<int>(window->height));
    std::optional<test_support::Image> whole;
    std::size_t differing = 0;
    if (test_support::eventually(10s, [&] {
          whole = test_support::screenshot(desktop->x);
          differing = whole ? differing_pixels(*drawn, *whole) : drawn->rgb.size() / 3;
          return differing == 0;
        }))
      return ::testing::AssertionSuccess();
    save(*drawn, shots / (name + "-drawn.ppm"));
    if (whole) save(*whole, shots / (name + "-whole.ppm"));
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixels differ from the whole redraw (see " << name
           << "-drawn.ppm and " << name << "-whole.ppm in " << shots << ")";
  }

  // Resizes the window ten times, then goes to full screen and back three times; after each
  // change the screen must be whole.
  void resize_and_toggle_full_screen() {
    int step = 0;
    for (const ui::Size& size : kSizes) {
      const std::string name = "resize-" + std::to_string(++step);
      SCOPED_TRACE(name);
      e2e::run(desktop->x, {"xdotool", "search", "--name", std::string("^") + kTitle + "$",
                            "windowsize", std::to_string(static_cast<int>(size.width)),
                            std::to_string(static_cast<int>(size.height))});
      ASSERT_TRUE(sized(size.width, size.height));
      EXPECT_TRUE(shows_a_whole_frame(name));
    }
    const ui::Size windowed = kSizes[std::size(kSizes) - 1];
    for (int trip = 1; trip <= kFullScreenRoundTrips; ++trip) {
      for (const bool full : {true, false}) {
        const std::string name =
            std::string(full ? "full-screen-" : "windowed-") + std::to_string(trip);
        SCOPED_TRACE(name);
        // F11 goes to the window under the pointer.
        const auto window = e2e::window_bounds(desktop->x, kTitle);
        ASSERT_TRUE(window);
        e2e::move_to(desktop->x, {window->x + 10, window->y + 10});
        e2e::key(desktop->x, "F11");
        ASSERT_TRUE(full ? sized(kScreen.width, kScreen.height)
                         : sized(windowed.width, windowed.height));
        EXPECT_TRUE(shows_a_whole_frame(name));
      }
    }
  }

  fs::path shots;
  std::optional<e2e::Desktop> desktop;
};

TEST_F(RedrawEndToEnd, TheBoardIsWholeAfterResizesAndFullScreen) {
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  auto started = e2e::start_desktop({.screen = kScreen});
  ASSERT_TRUE(started) << started.error();
  desktop.emplace(std::move(*started));
  const auto window = e2e::sign_in_to_board(*desktop, shots, "Sample Board");
  ASSERT_TRUE(window) << window.error();

  resize_and_toggle_full_screen();
  request_close(desktop->x.display(), kTitle);
  EXPECT_TRUE(desktop->client.child.wait_until(std::chrono::steady_clock::now() + 20s).has_value());
}

// The sign-in page draws nothing of its own accord: what a resize leaves on it stays.
TEST_F(RedrawEndToEnd, TheSignInPageIsWholeAfterResizesAndFullScreen) {
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  auto started = e2e::start_desktop({.returning_user = true, .screen = kScreen});
  ASSERT_TRUE(started) << started.error();
  desktop.emplace(std::move(*started));
  const auto form =
      e2e::wait_for_text(desktop->x, shots, "sign-in", "Sign in with your Vantorra", 30s);
  ASSERT_TRUE(form) << form.error() << desktop->client.output();
  // A click on the page's blank corner takes the keys from the focused field, so that F11 reaches
  // the window's key bindings.
  const auto window = e2e::window_bounds(desktop->x, kTitle);
  ASSERT_TRUE(window);
  e2e::click(desktop->x, {window->x + 10, window->y + 10});

  resize_and_toggle_full_screen();
  request_close(desktop->x.display(), kTitle);
  EXPECT_TRUE(desktop->client.child.wait_until(std::chrono::steady_clock::now() + 20s).has_value());
}

}  // namespace
