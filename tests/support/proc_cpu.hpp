#pragma once
// CPU time (user + system) from /proc, for load measurements of a process or of one thread.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace test_support {

// The CPU seconds recorded in a /proc ".../stat" file ("/proc/PID/stat" for a process,
// "/proc/self/task/TID/stat" for a thread of this process).
inline double cpu_seconds_of(const std::string& stat_path) {
  std::ifstream file(stat_path);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace test_support
