// Starts programs in turn (A B A B ...) with start_probe preloaded and reports, per program, the
// time from exec to the first frame's swap returned and the steps before it: the loader, the
// program's own start, the window system's start (glfwInit), the window with its GL context
// (glfwCreateWindow), what follows up to the swap, and the swap; wall time and the main thread's
// CPU time, and the CPU time of all its threads by the first frame. Each start is ended once its
// first frame is shown. Ratios compare each program with the first one started in the same round,
// so a busy machine weighs on both alike. Usage: start_times PROBE ROUNDS PROGRAM [PROGRAM...]
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The moments the probe reports, in its order: wall and CPU nanoseconds each.
enum Moment { kLoaded, kInitBegin, kInitEnd, kCreateBegin, kCreateEnd, kSwapBegin, kSwapEnd };
constexpr int kMoments = 7;
// Milliseconds: wall time since exec, the main thread's CPU time, all threads' CPU time.
using Start = std::array<std::array<double, 3>, kMoments>;

struct Step {
  const char* name;
  Moment from, to;  // from kLoaded back to exec when `from` is kLoaded and `to` too
};
constexpr Step kSteps[] = {
    {"exec to the program's code", kLoaded, kLoaded},
    {"program's own start", kLoaded, kInitBegin},
    {"glfwInit", kInitBegin, kInitEnd},
    {"up to glfwCreateWindow", kInitEnd, kCreateBegin},
    {"glfwCreateWindow with GL context", kCreateBegin, kCreateEnd},
    {"up to the first swap", kCreateEnd, kSwapBegin},
    {"first swap", kSwapBegin, kSwapEnd},
};

std::int64_t monotonic_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

std::optional<Start> start_once(const std::string& probe, const std::string& program) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    setenv("LD_PRELOAD", probe.c_str(), 1);
    setenv("VANTORRA_START_PROBE_FD", std::to_string(fds[1]).c_str(), 1);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    setenv("VANTORRA_START_EXEC_NS", std::to_string(monotonic_ns()).c_str(), 1);
    execl(program.c_str(), program.c_str(), nullptr);
    _exit(127);
  }
  close(fds[1]);
  std::string line;
  pollfd p{fds[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos && poll(&p, 1, 30'000) > 0) {
    char buffer[1024];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  if (line.find('\n') == std::string::npos) {
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "%s ended before its first frame (%s %d)\n", program.c_str(),
                   WIFSIGNALED(status) ? "signal" : "status",
                   WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
      return std::nullopt;
    }
    std::fprintf(stderr, "%s showed no first frame within 30 s\n", program.c_str());
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  std::istringstream in(line);
  Start start{};
  for (auto& moment : start)
    for (double& value : moment) {
      long long ns = 0;
      if (!(in >> ns) || ns < 0) return std::nullopt;
      value = static_cast<double>(ns) / 1e6;
    }
  return start;
}

// Wall (0) or CPU (1) milliseconds of a step.
double step_ms(const Start& s, const Step& step, int clock) {
  if (step.from == kLoaded && step.to == kLoaded) return clock == 0 ? s[kLoaded][0] : s[kLoaded][1];
  return s[step.to][clock] - s[step.from][clock];
}

struct Spread {
  double min, median, max;
};
Spread spread(std::vector<double> v) {
  std::ranges::sort(v);
  const std::size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {v.front(), median, v.back()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s PROBE ROUNDS PROGRAM [PROGRAM...]\n", argv[0]);
    return 2;
  }
  const std::string probe = argv[1];
  const int rounds = std::max(1, std::atoi(argv[2]));
  const std::vector<std::string> programs(argv + 3, argv + argc);
  std::vector<std::vector<Start>> starts(programs.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      auto start = start_once(probe, programs[i]);
      if (!start) return 1;
      starts[i].push_back(*start);
      std::printf("round %d %-40s first frame %.1f ms (CPU: main thread %.1f ms, all %.1f ms)\n",
                  round + 1, programs[i].c_str(), (*start)[kSwapEnd][0], (*start)[kSwapEnd][1],
                  (*start)[kSwapEnd][2]);
      std::fflush(stdout);
      // The keyring and the X server settle before the next start.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  }
  for (std::size_t i = 0; i < programs.size(); ++i) {
    std::vector<double> totals, process;
    for (const Start& s : starts[i]) {
      totals.push_back(s[kSwapEnd][0]);
      process.push_back(s[kSwapEnd][2]);
    }
    const Spread t = spread(totals), p = spread(process);
    std::printf("\n%s: exec to first frame shown min %.1f / median %.1f / max %.1f ms\n",
                programs[i].c_str(), t.min, t.median, t.max);
    std::printf("  CPU time of all its threads by then: min %.1f / median %.1f / max %.1f ms\n",
                p.min, p.median, p.max);
    std::printf("  %-36s %22s %22s\n", "step (median, min-max)", "wall ms", "main thread CPU ms");
    for (const Step& step : kSteps) {
      std::vector<double> wall, cpu;
      for (const Start& s : starts[i]) {
        wall.push_back(step_ms(s, step, 0));
        cpu.push_back(step_ms(s, step, 1));
      }
      const Spread w = spread(wall), c = spread(cpu);
      std::printf("  %-36s %6.1f (%5.1f-%6.1f) %6.1f (%5.1f-%6.1f)\n", step.name, w.median, w.min,
                  w.max, c.median, c.min, c.max);
    }
    if (i == 0) continue;
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r)
      ratios.push_back(starts[i][r][kSwapEnd][0] / starts[0][r][kSwapEnd][0]);
    const Spread q = spread(ratios);
    std::printf("  first frame against %s in the same round: min %.2f / median %.2f / max %.2f\n",
                programs[0].c_str(), q.min, q.median, q.max);
  }
}
