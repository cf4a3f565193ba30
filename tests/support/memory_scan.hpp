#pragma once
// Reading a process's memory as a debugger would, to count the copies of secrets it still holds.
// The subject runs in a forked child that stops itself once it has released its secrets; the
// parent reads /proc/<pid>/mem over the child's writable mappings (heap, stacks, data).
//
// Seeds: the texts searched for must not exist in the parent before the fork (the child would
// inherit them). `seed(tag)` makes them from a tag by a shift of every byte, so the tag in the
// program's read-only data is no copy; the parent calls it only after the child has stopped.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A secret of 32 bytes made from the tag; the same tag gives the same text in every process.
inline std::string seed(std::string_view tag) {
  std::string out;
  for (std::size_t i = 0; out.size() < 32; ++i) {
    const char c = tag[i % tag.size()];
    out.push_back(static_cast<char>('A' + (static_cast<unsigned char>(c) + 7 * i) % 26));
  }
  return out;
}

// The stopped child: killed and reaped when this goes.
class StoppedChild {
 public:
  explicit StoppedChild(pid_t pid) : pid_(pid) {}
  StoppedChild(const StoppedChild&) = delete;
  StoppedChild& operator=(const StoppedChild&) = delete;
  ~StoppedChild() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

// Runs `body` in a forked child, which then stops; none when the child ended instead (a failure
// in the body: it exits with status 3).
inline std::optional<pid_t> run_in_stopped_child(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    try {
      body();
    } catch (...) {
      ::_exit(3);
    }
    ::raise(SIGSTOP);
    ::_exit(0);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) {
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return std::nullopt;
  }
  return pid;
}

// Whether the match at `at` of `length` bytes stands alone rather than inside a longer number. A
// short number such as a six-digit code also occurs by chance inside the many numbers a market
// screen holds as text ("0.12345678", "41,123456.2"); those are no copies of it.
inline bool stands_alone_as_number(std::string_view region, std::size_t at, std::size_t length) {
  const auto part_of_number = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ','; };
  return (at == 0 || !part_of_number(region[at - 1])) &&
         (at + length >= region.size() || !part_of_number(region[at + length]));
}

// How often each needle occurs in the writable memory of process `pid`; a needle marked in
// `numbers` only where it stands alone as a number.
inline std::vector<std::size_t> count_in_memory(pid_t pid, const std::vector<std::string>& needles,
                                                const std::vector<bool>& numbers = {}) {
  std::vector<std::size_t> counts(needles.size(), 0);
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
  if (mem < 0) return counts;
  std::string buffer;
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    std::string range, permissions;
    fields >> range >> permissions;
    if (permissions.size() < 2 || permissions[0] != 'r' || permissions[1] != 'w') continue;
    if (line.find("[vvar]") != std::string::npos) continue;
    const auto dash = range.find('-');
    const std::uint64_t begin = std::stoull(range.substr(0, dash), nullptr, 16);
    const std::uint64_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
    buffer.resize(end - begin);
    const ssize_t got = ::pread(mem, buffer.data(), buffer.size(), static_cast<off_t>(begin));
    if (got <= 0) continue;
    const std::string_view region(buffer.data(), static_cast<std::size_t>(got));
    for (std::size_t k = 0; k < needles.size(); ++k)
      for (auto at = region.find(needles[k]); at != std::string_view::npos;
           at = region.find(needles[k], at + 1))
        if (k >= numbers.size() || !numbers[k] ||
            stands_alone_as_number(region, at, needles[k].size()))
          ++counts[k];
  }
  ::close(mem);
  return counts;
}

}  // namespace test_support
