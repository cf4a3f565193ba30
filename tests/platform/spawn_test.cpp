/*
 * Starts small standard programs as child processes and checks what reaches them and what comes
 * back. Most tests build options for Child::start, check the result before using the child, then
 * read its piped output line by line and wait for its end. Failures to start arrive as values with
 * a message, and destroying a child ends it. Tests that change the environment or signal handling
 * of the test process put it back.
 */
#include "platform/spawn.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

// The deadline counts from the call, so each read in a loop gets ten seconds of its own.
auto soon() { return std::chrono::steady_clock::now() + 10s; }

// Every line the child writes to its stdout pipe, until end of file.
std::vector<std::string> lines_of(Child& child) {
  std::vector<std::string> lines;
  while (auto line = child.read_line(soon())) lines.push_back(*line);
  return lines;
}

TEST(Spawn, ArgumentsReachTheProgramUnparsed) {
  // Text a shell would expand, split or chain arrives byte for byte.
  const std::vector<std::string> arguments = {"two words", "$(id)", "a;b", "'q'", "*", ""};
  // printf repeats its format for each remaining argument, so every argument comes back on its own
  // line, the empty one as an empty line.
  std::vector<std::string> argv = {"printf", "%s\\n"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto child = Child::start({.argv = argv, .out = Stdio::pipe()});
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(lines_of(*child), arguments);
  EXPECT_TRUE(child->wait().success());
}

TEST(Spawn, EnvironmentIsInheritedWithChanges) {
  setenv("VANTORRA_SPAWN_KEPT", "kept", 1);
  setenv("VANTORRA_SPAWN_GONE", "gone", 1);
  setenv("VANTORRA_SPAWN_CHANGED", "old", 1);
  auto child = Child::start({.argv = {"env"},
                             .environment = Environment::inherit()
                                                .set("VANTORRA_SPAWN_CHANGED", "new")
                                                .set("VANTORRA_SPAWN_ADDED", "a=b")
                                                .unset("VANTORRA_SPAWN_GONE"),
                             .out = Stdio::pipe()});
  ASSERT_TRUE(child) << child.error();
  std::vector<std::string> ours;
  for (auto& line : lines_of(*child))
    if (line.starts_with("VANTORRA_SPAWN_")) ours.push_back(line);
  // The order in which env prints is not fixed, so the lines are sorted before comparing.
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(ours,
            (std::vector<std::string>{"VANTORRA_SPAWN_ADDED=a=b", "VANTORRA_SPAWN_CHANGED=new",
                                      "VANTORRA_SPAWN_KEPT=kept"}));
  unsetenv("VANTORRA_SPAWN_KEPT");
  unsetenv("VANTORRA_SPAWN_GONE");
  unsetenv("VANTORRA_SPAWN_CHANGED");
}

TEST(Spawn, AnEmptyEnvironmentHoldsOnlyWhatIsSet) {
  auto child = Child::start({.argv = {"env"},
                             .environment = Environment::empty().set("ONLY", "1"),
                             .out = Stdio::pipe()});
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(lines_of(*child), std::vector<std::string>{"ONLY=1"});
}

TEST(Spawn, StdinPipeFeedsTheChildUntilClosed) {
  auto child = Child::start({.argv = {"cat"}, .in = Stdio::pipe(), .out = Stdio::pipe()});
  ASSERT_TRUE(child) << child.error();
  const std::string text = "first\nsecond\n";
  ASSERT_EQ(write(child->input(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // Reading a line while the input is still open shows that data flows before the close. Closing
  // then gives cat its end of file; without it, reading the rest would wait for the deadline.
  EXPECT_EQ(child->read_line(soon()), "first");
  child->close_input();
  EXPECT_EQ(lines_of(*child), std::vector<std::string>{"second"});
  EXPECT_TRUE(child->wait().success());
}

TEST(Spawn, ExitCodesAndSignalsAreReported) {
  auto failing = Child::start({.argv = {"false"}});
  ASSERT_TRUE(failing) << failing.error();
  EXPECT_EQ(failing->wait().code, 1);

  auto sleeper = Child::start({.argv = {"sleep", "60"}});
  ASSERT_TRUE(sleeper) << sleeper.error();
  // A deadline of now makes this a poll: sleep is still running, so there is no status yet.
  EXPECT_FALSE(sleeper->wait_until(std::chrono::steady_clock::now()));
  const ExitStatus ended = sleeper->terminate();
  // A child ended by a signal has no exit code.
  EXPECT_FALSE(ended.code);
  EXPECT_EQ(ended.signal, SIGTERM);
}

TEST(Spawn, TheChildDoesNotInheritAnIgnoredSigpipe) {
  // A child writing into a closed pipe must end by SIGPIPE, as it would from a terminal.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  // An ignored signal stays ignored across exec, so the child gets the default back only if start
  // resets it.
  sigaction(SIGPIPE, &ignore, &old);
  auto child = Child::start({.argv = {"yes"}, .out = Stdio::pipe()});
  sigaction(SIGPIPE, &old, nullptr);
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(child->read_line(soon()), "y");
  child->close_output();  // the reading end goes; `yes` gets SIGPIPE on its next write
  auto ended = child->wait_until(soon());
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->signal, SIGPIPE);
}

TEST(Spawn, AMissingProgramIsAnErrorValue) {
  auto child = Child::start({.argv = {"vantorra-no-such-program"}});
  ASSERT_FALSE(child);
  EXPECT_NE(child.error().find("vantorra-no-such-program"), std::string::npos);
  EXPECT_FALSE(Child::start({}));
  // -1 means the program never started, which sets it apart from an exit code.
  EXPECT_EQ(spawn_and_wait({"vantorra-no-such-program"}), -1);
  EXPECT_EQ(spawn_and_wait({"true"}), 0);
}

TEST(Spawn, DroppingAChildStopsIt) {
  pid_t pid = -1;
  {
    auto child = Child::start({.argv = {"sleep", "60"}});
    ASSERT_TRUE(child) << child.error();
    pid = child->pid();
  }
  // Reaped: the pid no longer names a process of ours.
  EXPECT_EQ(kill(pid, 0), -1);
}

}  // namespace
}  // namespace platform
