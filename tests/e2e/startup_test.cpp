// What the real program does to its process as it starts, before any window or session.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "tests/e2e/desktop.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/keyring_session.hpp"
#include "tests/support/xvfb.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The soft core-file limit of a running process, from /proc; none when it cannot be read.
std::optional<std::string> core_limit(pid_t pid) {
  std::istringstream limits(e2e::read_file("/proc/" + std::to_string(pid) + "/limits"));
  for (std::string line; std::getline(limits, line);) {
    if (!line.starts_with("Max core file size")) continue;
    std::istringstream fields(line.substr(18));
    std::string soft;
    fields >> soft;
    return soft;
  }
  return std::nullopt;
}

bool holds_core_file(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("core")) return true;
  return false;
}

TEST(StartupEndToEnd, TheProgramTurnsCoreFilesOffSoACrashLeavesNone) {
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  const fs::path home = std::getenv("HOME");
  // The program inherits a limit that lets the system write core files.
  rlimit inherited{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &inherited), 0);
  const rlimit before = inherited;
  inherited.rlim_cur = inherited.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &inherited), 0);
  if (inherited.rlim_cur == 0) GTEST_SKIP() << "this system allows no core files at all";

  // The system writes core files into the crashing program's folder: a fresh one.
  const fs::path work = home / "work";
  fs::create_directories(work);
  const fs::path here = fs::current_path();
  fs::current_path(work);
  auto x = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(x) << x.error();
  auto client = e2e::start_client(*x, VANTORRA_E2E_CLIENT, home);
  fs::current_path(here);
  setrlimit(RLIMIT_CORE, &before);
  ASSERT_TRUE(client) << client.error();

  std::optional<std::string> limit;
  EXPECT_TRUE(test_support::eventually(10s,
                                       [&] {
                                         limit = core_limit(client->child.pid());
                                         return limit == "0";
                                       }))
      << "core file limit " << limit.value_or("unreadable") << client->output();

  // A crash: the program's own report may follow, but no core file.
  ASSERT_EQ(::kill(client->child.pid(), SIGSEGV), 0);
  (void)client->child.wait_until(std::chrono::steady_clock::now() + 10s);
  EXPECT_FALSE(holds_core_file(work)) << "a core file was written";
}

}  // namespace
