// The live services' settings write: missing folders are made, so that the next start knows the
// window and the last sign-in; a write that fails is said on standard error without its record.
// The stored session is read without holding up the start.
#include "src/app/services.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "data/session/token_store.hpp"
#include "platform/credential_store.hpp"
#include "src/app/app.hpp"
#include "tests/app/fake_services.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/keyring_session.hpp"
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
  auto services = std::make_shared<test::RecordingServices>();
  auto [next, first] = App::create({read, services});
  next.update(services->keyring_answer());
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

// The window does not wait for the keyring: create returns at once even when the keyring does
// not answer, and the stored session (or none, once the keyring's bound has run out) comes back
// as a message on the run time.
TEST(LiveServices, StartDoesNotWaitForTheKeyring) {
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  using namespace std::chrono;
  const session::Token stored{data::Secret(std::string("id")), data::Secret(std::string("acc")),
                              data::Secret(std::string("stored")), data::Secret(std::string("mfa")),
                              session::token::to_count(system_clock::now() + hours(24))};
  ASSERT_EQ(session::token::save(stored, platform::system_credential_store()),
            session::token::SaveOutcome::Stored);
  // The keyring stays stopped no longer than the row that stops it.
  struct Resume {
    pid_t pid;
    ~Resume() { ::kill(pid, SIGCONT); }
  };
  for (const bool answering : {true, false}) {
    SCOPED_TRACE(answering ? "the keyring answers" : "the keyring is stopped");
    std::optional<Resume> resume;
    if (!answering) {
      ASSERT_EQ(::kill((*keyring)->keyring_pid(), SIGSTOP), 0);
      resume.emplace((*keyring)->keyring_pid());
    }
    auto runtime = ui::Runtime::create({.threads = 1}).value();
    const auto started = steady_clock::now();
    auto [app, first] =
        App::create({kSignedIn, live_services({"http://api/v2", "http://web", "ws://stream"})});
    EXPECT_LT(steady_clock::now() - started, 1s);
    EXPECT_TRUE(std::holds_alternative<Screen::Loading>(app.screen.value));

    std::mutex mutex;
    std::vector<Message> answers;
    for (auto& task : first.take())
      task(*runtime, [&](Message m) {
        std::lock_guard lock(mutex);
        answers.push_back(std::move(m));
      });
    ASSERT_TRUE(test_support::eventually(10s, [&] {
      std::lock_guard lock(mutex);
      return !answers.empty();
    }));
    runtime->shutdown();
    resume.reset();
    ASSERT_EQ(answers.size(), 1u);
    auto* loaded = std::get_if<Message::SessionLoaded>(&answers[0].value);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->token, answering ? std::optional(stored) : std::nullopt);
    app.update(std::move(answers[0]));
    if (answering)
      EXPECT_TRUE(std::holds_alternative<Screen::Loading>(app.screen.value));
    else
      EXPECT_TRUE(std::holds_alternative<Screen::Session>(app.screen.value));
  }
}

}  // namespace
}  // namespace app
