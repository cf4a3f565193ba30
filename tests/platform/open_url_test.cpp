/*
 * Puts a shell script named xdg-open first on PATH and checks what URL opening passes to it. The
 * script appends an argument count and one line per argument to a log, so one call with one URL
 * gives two lines. It runs apart from the caller, so the tests poll the log before comparing. The
 * fixture makes the folder, the log path and the PATH change before each test and undoes them
 * afterwards.
 */
#include "platform/open_url.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A fake xdg-open on PATH that records each argument on a line of its own.
class FakeOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vantorra-open-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    log_ = dir_ / "calls.log";
    const auto script = dir_ / "xdg-open";
    std::ofstream(script)
        << "#!/bin/sh\n{ echo \"argc=$#\"; for a in \"$@\"; do echo \"arg=$a\"; done; } >> '"
        << log_.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    old_path_ = std::getenv("PATH");
    // The script's folder goes first so that it wins over an installed xdg-open.
    setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // Waits until the log holds `lines` lines (the opener runs on a detached thread).
  std::string wait_for_log(std::size_t lines) {
    // 200 tries 10 ms apart wait about two seconds; running out returns an empty string, which
    // fails the caller's comparison.
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(log_);
      std::stringstream text;
      text << in.rdbuf();
      const auto s = text.str();
      if (static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')) >= lines) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }
  fs::path dir_, log_;
  std::string old_path_;
};

TEST_F(FakeOpener, HostileUrlArrivesAsExactlyOneArgument) {
  const std::string url = "https://example.test/a b;touch pwned;$(id)`id` & x";
  platform::open_url(url);
  EXPECT_EQ(wait_for_log(2), "argc=1\narg=" + url + "\n");
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(FakeOpener, OtherSchemesAreRefused) {
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", "",
                          "httpx://a", "/usr/bin/xterm"}) {
    EXPECT_FALSE(platform::is_openable_url(url)) << url;
    platform::open_url(url);
  }
  // Then a valid one: it must be the only call recorded.
  platform::open_url("HTTP://example.test/");
  EXPECT_EQ(wait_for_log(2), "argc=1\narg=HTTP://example.test/\n");
}

TEST_F(FakeOpener, TwoQuickCallsOpenTwice) {
  platform::open_url("http://one.test/");
  platform::open_url("http://two.test/");
  // Two calls give four lines. Their order is left open, since each call may reach the log first.
  const auto log = wait_for_log(4);
  EXPECT_NE(log.find("arg=http://one.test/"), std::string::npos);
  EXPECT_NE(log.find("arg=http://two.test/"), std::string::npos);
}

}  // namespace
