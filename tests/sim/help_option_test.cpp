// Asking the service for its usage: the text on standard output, a successful exit.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/spawn.hpp"

namespace {

// Runs the service once with each spelling of the flag, gathers its standard output line by line
// until no further line comes back, and only then waits for the exit status, with a single 30 s
// deadline per flag covering both the reading and the waiting.
TEST(HelpOption, PrintsTheUsageOnStandardOutputAndSucceeds) {
  for (const char* flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    auto child = platform::Child::start({.argv = {VANTORRA_SIM_EXECUTABLE, flag},
                                         .out = platform::Stdio::pipe(),
                                         .err = platform::Stdio::null()});
    ASSERT_TRUE(child) << child.error();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string text;
    while (auto line = child->read_line(deadline)) text += *line + '\n';
    const auto status = child->wait_until(deadline);
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(status->success());
    EXPECT_TRUE(text.starts_with("usage: vantorra-sim")) << text;
    EXPECT_NE(text.find("--settings-file"), std::string::npos) << text;
  }
}

}  // namespace
