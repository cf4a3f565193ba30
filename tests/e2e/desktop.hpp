#pragma once
// Driving the real program on a private X server as a user would: helper programs (xdotool,
// ImageMagick, tesseract) run to their end, the screen read back as text or pixels, the client
// started with its output kept for the failure messages.
#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/dashboard/dashboard.hpp"
#include "data/market.hpp"
#include "platform/spawn.hpp"
#include "tests/support/sim_process.hpp"
#include "tests/support/xvfb.hpp"
#include "ui/geometry.hpp"

namespace e2e {

// The program's window title, by which the tests find its window.
inline constexpr const char* kTitle = "Vantorra";

// Runs a helper program to its end with DISPLAY set; its standard output.
std::string run(const test_support::Xvfb& x, std::vector<std::string> argv);

std::string read_file(const std::filesystem::path& path);

// Keeps a picture of the whole screen in `dir` as NAME.png, for whoever looks into a failure.
void keep_screen(const test_support::Xvfb& x, const std::filesystem::path& dir,
                 const std::string& name);
// A folder `name` in the current one, emptied, for a test's screenshots.
std::filesystem::path empty_directory(const std::string& name);

// The whole screen's texts as OCR reads them (light text on dark: negated and enlarged first);
// the screenshot stays in `dir` as NAME.png.
std::string screen_text(const test_support::Xvfb& x, const std::filesystem::path& dir,
                        const std::string& name);
// The texts of one rectangle of the screen (for example a pane's title bar).
std::string region_text(const test_support::Xvfb& x, const std::filesystem::path& dir,
                        const std::string& name, ui::Rectangle region);
// The texts of several rectangles of one screenshot (for example every pane's title bar), in the
// order given; faster than one region_text each.
std::vector<std::string> regions_text(const test_support::Xvfb& x, const std::filesystem::path& dir,
                                      const std::string& name,
                                      const std::vector<ui::Rectangle>& regions);

// Waits (at most `limit`) until the screen's text holds `word`; the last text read when it never
// did.
std::expected<void, std::string> wait_for_text(const test_support::Xvfb& x,
                                               const std::filesystem::path& dir,
                                               const std::string& name, const std::string& word,
                                               std::chrono::seconds limit);
// Waits (at most `limit`) until the text of one rectangle of the screen holds `word`; the last
// text read when it never did.
std::expected<void, std::string> wait_for_region_text(const test_support::Xvfb& x,
                                                      const std::filesystem::path& dir,
                                                      const std::string& name, ui::Rectangle region,
                                                      const std::string& word,
                                                      std::chrono::seconds limit);

// How many pixels of a rectangle of the screen have the colours of candles and trades (strongly
// green or strongly red); none when no screenshot could be taken.
std::size_t coloured_pixels(const test_support::Xvfb& x, ui::Rectangle region);
// More coloured pixels than a chart pane shows before its candles are drawn.
constexpr std::size_t kCandlePixels = 2000;

// One word OCR found, with its box in screen pixels.
struct Word {
  std::string text;
  ui::Rectangle bounds;
};

std::vector<Word> screen_words(const test_support::Xvfb& x, const std::filesystem::path& dir,
                               const std::string& name);

void type(const test_support::Xvfb& x, const std::string& text);
void key(const test_support::Xvfb& x, const std::string& name);
void move_to(const test_support::Xvfb& x, ui::Point at);
void click(const test_support::Xvfb& x, ui::Point at);
// Moves the pointer to the small control at `at` and waits until the program has drawn it (a
// pane's title-bar controls show only while the pointer is over the pane, and a click that
// arrives before they are drawn finds nothing); false when they never show within `limit`.
bool hover(const test_support::Xvfb& x, ui::Point at, std::chrono::milliseconds limit);

// Where the top-level window named `title` is on the screen, and its size.
std::optional<ui::Rectangle> window_bounds(const test_support::Xvfb& x, const std::string& title);

// The client, its standard output and error appended to files in `dir`.
struct Client {
  platform::Child child;
  std::filesystem::path out, err;
  std::string output() const { return read_file(out) + read_file(err); }
};
std::expected<Client, std::string> start_client(const test_support::Xvfb& x, const char* program,
                                                const std::filesystem::path& dir);

// Signs in on a first start (the create-account page leads to the sign-in form) with the
// service's demo account and its one-time code (kept in `typed_code` when given); the window
// named `title`, once the form showed.
std::expected<ui::Rectangle, std::string> sign_in(const test_support::Xvfb& x,
                                                  const test_support::SimProcess& sim,
                                                  const std::filesystem::path& dir,
                                                  const std::string& title,
                                                  std::string* typed_code = nullptr);

// The start the end-to-end tests share, inside the keyring session the test started
// (START_KEYRING_SESSION), whose HOME is the client's home.
struct DesktopStart {
  // The board the service holds for its demo account from the start (none: the service's own).
  std::optional<dashboard::Dashboard> board{};
  // The service's fault switches from the start (as SimProcess::set_faults takes them).
  std::string faults{};
  // A returning user's window settings, so that the sign-in form comes first.
  bool returning_user = false;
  // The X server's screen.
  ui::Size screen{1280, 800};
};

// The local service on the build's port, an X server and the client on it.
struct Desktop {
  std::unique_ptr<test_support::SimProcess> sim;
  test_support::Xvfb x;
  Client client;
};
std::expected<Desktop, std::string> start_desktop(const DesktopStart& start = {});

// The service on the build's port, holding `board` for its demo account when one is given.
std::expected<std::unique_ptr<test_support::SimProcess>, std::string> start_service(
    const std::optional<dashboard::Dashboard>& board);

// The board the service holds for its demo account; none when it holds none it can read.
std::optional<dashboard::Dashboard> service_board(const test_support::SimProcess& sim);

// The market list the program loaded, read with the session it stored in the keyring; empty
// without one.
data::Catalogue service_catalogue(const test_support::SimProcess& sim);

// Signs in on a first start (sign_in) and waits (at most `limit`) until the screen shows
// `board`, a board's name; the window's bounds.
std::expected<ui::Rectangle, std::string> sign_in_to_board(
    Desktop& desktop, const std::filesystem::path& dir, const std::string& board,
    std::string* typed_code = nullptr, std::chrono::seconds limit = std::chrono::seconds(30));

}  // namespace e2e
