// The live services' settings write: missing folders are made, so that the next start knows the
// window and the last sign-in; a write that fails is said on standard error without its record.
#include "src/app/services.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "src/app/app.hpp"
#include "tests/app/fake_services.hpp"
#include "tests/support/eventually.hpp"
#include "ui/testing/effects.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fresh home folder without a ".config", and no XDG_CONFIG_HOME, for the test's lifetime.
class FreshHome {
 public:
  FreshHome() {
    std::string pattern = (fs::temp_directory_path() / "vantorra-home-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    keep("HOME", root_.c_str());
    keep("XDG_CONFIG_HOME", nullptr);
  }
  ~FreshHome() {
    for (auto& [name, value] : kept_)
      value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }
  void keep(const char* name, const char* value) {
    const char* old = std::getenv(name);
    kept_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }

 private:
  fs::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

// Runs the live settings write to its answer; returns what it printed on standard error.
std::string save_and_capture(const dashboard::Local& local) {
  auto services = live_services({"http://api/v2", "http://web", "ws://stream"});
  ui::test::Effects<Message> effects;
  ::testing::internal::CaptureStderr();
  effects.start(services->save_settings(local));
  bool answered = test_support::eventually(10s, [&] {
    effects.settle();
    return !effects.take().empty();
  });
  std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(answered);
  return printed;
}

const dashboard::Local kSignedIn{{800, 600}, false, 1700000042};

TEST(LiveServices, SettingsOfAFreshHomeReachTheNextStart) {
  FreshHome home;
  EXPECT_EQ(save_and_capture(kSignedIn), "");
  const dashboard::Local read = dashboard::Local::read();
  EXPECT_EQ(read, kSignedIn);
  auto [next, first] = App::create({read, std::make_shared<test::RecordingServices>()});
  const auto* shown = std::get_if<Screen::Session>(&next.screen.value);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(std::holds_alternative<session::SessionScreen::SignIn>(shown->screen.value));
}

TEST(LiveServices, AFailedSettingsWriteIsSaidWithoutItsRecord) {
  FreshHome home;
  std::ofstream(home.root() / ".config") << "not a folder";
  std::string printed = save_and_capture(kSignedIn);
  EXPECT_NE(printed.find("settings not saved"), std::string::npos) << printed;
  // The folder is named; the random letters of the test's own folder are not the record's.
  const std::string folder = home.root().string();
  ASSERT_NE(printed.find(folder + "/.config"), std::string::npos) << printed;
  printed.erase(printed.find(folder), folder.size());
  for (const char* part : {"window_size", "800", "1700000042"})
    EXPECT_EQ(printed.find(part), std::string::npos) << part << " in " << printed;
}

}  // namespace
}  // namespace app
