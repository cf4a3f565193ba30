/*
 * Starts programs with posix_spawnp and follows them to their end. The options become file actions
 * plus argument and environment arrays, and the pid comes back with this process's pipe ends.
 * Child owns these and treats a set `status_` as the mark that the process was reaped: from then
 * on its waiting and stopping methods return that status and leave the pid alone, as the system
 * may have given it to another process. spawn() shares the same start but hands out the bare pid.
 */
#include "platform/spawn.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Both ends of a pipe, closed on scope exit unless taken.
struct Pipe {
  int ends[2] = {-1, -1};
  ~Pipe() {
    for (int fd : ends)
      if (fd >= 0) ::close(fd);
  }
  int take(int which) { return std::exchange(ends[which], -1); }
};

// posix_spawn's file actions and attributes, released on scope exit.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so without this a child of a process that
    // ignores SIGPIPE would not be ended by writing to a closed pipe.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The result points into `texts`, which must outlive it unchanged until the spawn call returns.
// The closing null marks the end of the array.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

std::string error_text(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

struct Started {
  pid_t pid;
  int input;
  int output;
};

// Connects child stream `target` as `stdio` asks; `pipe` holds a pipe when it asks for one.
std::expected<void, std::string> connect(SpawnSetup& setup, const Stdio& stdio, int target,
                                         Pipe& pipe) {
  switch (stdio.kind) {
    case Stdio::Kind::Inherit:
      return {};
    case Stdio::Kind::Null:
      posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null",
                                       target == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
      return {};
    case Stdio::Kind::Descriptor:
      posix_spawn_file_actions_adddup2(&setup.actions, stdio.descriptor, target);
      return {};
    case Stdio::Kind::Pipe: {
      // Close-on-exec keeps the original ends out of the started program, while the dup2 copy on
      // `target` stays open. Otherwise the child would hold the write end of its own stdin pipe
      // and never read end of file.
      if (::pipe2(pipe.ends, O_CLOEXEC) != 0) return std::unexpected(error_text("pipe", errno));
      const int child_end = target == STDIN_FILENO ? pipe.ends[0] : pipe.ends[1];
      posix_spawn_file_actions_adddup2(&setup.actions, child_end, target);
      return {};
    }
  }
  return {};
}

std::expected<Started, std::string> start_process(SpawnOptions& options) {
  if (options.argv.empty()) return std::unexpected(std::string("nothing to start"));
  SpawnSetup setup;
  Pipe in, out, err;
  if (auto c = connect(setup, options.in, STDIN_FILENO, in); !c) return std::unexpected(c.error());
  if (auto c = connect(setup, options.out, STDOUT_FILENO, out); !c)
    return std::unexpected(c.error());
  // Started and Child carry one input and one output end, so there is no place for a third pipe.
  if (options.err.kind == Stdio::Kind::Pipe)
    return std::unexpected(std::string("stderr cannot be a pipe"));
  if (auto c = connect(setup, options.err, STDERR_FILENO, err); !c)
    return std::unexpected(c.error());

  std::vector<std::string> environment = options.environment.entries();
  auto argv = pointers(options.argv);
  auto envp = pointers(environment);
  pid_t pid = -1;
  const int rc =
      posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), envp.data());
  if (rc != 0) return std::unexpected(error_text("cannot start " + options.argv[0], rc));
  // Taken are the write end of stdin's pipe and the read end of stdout's (-1 without a pipe). The
  // child's ends close with the Pipe objects; if they stayed open here, read_line() would see no
  // end of file after the child exits.
  return Started{pid, in.take(1), out.take(0)};
}

}  // namespace

Environment& Environment::set(std::string name, std::string value) & {
  changes_.emplace_back(std::move(name), std::move(value));
  return *this;
}

Environment& Environment::unset(std::string name) & {
  changes_.emplace_back(std::move(name), std::nullopt);
  return *this;
}

std::vector<std::string> Environment::entries() const {
  std::vector<std::string> out;
  auto name_of = [](const std::string& entry) {
    return std::string_view(entry).substr(0, entry.find('='));
  };
  if (inherit_)
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) out.emplace_back(*e);
  // Later changes win over earlier ones and over the inherited value.
  for (const auto& [name, value] : changes_) {
    // Changes apply in call order: with A=1 inherited, setting A to 2 and then unsetting it leaves
    // no A, while the reverse leaves A=2. Erasing first keeps a changed name from appearing twice.
    std::erase_if(out, [&](const std::string& entry) { return name_of(entry) == name; });
    if (value) out.push_back(name + "=" + *value);
  }
  return out;
}

std::expected<Child, std::string> Child::start(SpawnOptions options) {
  auto started = start_process(options);
  if (!started) return std::unexpected(started.error());
  return Child(started->pid, started->input, started->output);
}

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      input_(std::exchange(other.input_, -1)),
      output_(std::exchange(other.output_, -1)),
      status_(other.status_) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    release();
    pid_ = std::exchange(other.pid_, -1);
    input_ = std::exchange(other.input_, -1);
    output_ = std::exchange(other.output_, -1);
    status_ = other.status_;
  }
  return *this;
}

Child::~Child() { release(); }

// The input closes first so that a child reading to end of file can finish by itself. The output
// stays open through terminate(), so a last write during the grace period still has a reader.
void Child::release() {
  close_input();
  if (pid_ > 0 && !status_) terminate();
  close_output();
  pid_ = -1;
}

void Child::close_output() {
  if (output_ >= 0) ::close(std::exchange(output_, -1));
}

void Child::close_input() {
  if (input_ >= 0) ::close(std::exchange(input_, -1));
}

std::optional<std::string> Child::read_line(Clock::time_point deadline) {
  if (output_ < 0) return std::nullopt;
  std::string line;
  for (;;) {
    // Rounded up: 0.4 ms cut down to 0 would give up before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{output_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char c;
    // Reading single bytes leaves everything after the newline in the pipe, so the next call
    // starts at the next line without a buffer in Child.
    const ssize_t n = ::read(output_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    line.push_back(c);
  }
}

namespace {
// Exit code 3 gives {3, 0}; an end by SIGKILL gives no code and signal 9.
ExitStatus decode(int status) {
  if (WIFEXITED(status)) return {WEXITSTATUS(status), 0};
  return {std::nullopt, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}
}  // namespace

ExitStatus Child::wait() {
  if (status_ || pid_ <= 0) return status_.value_or(ExitStatus{});
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    // No status can be had, for instance because the child was reaped elsewhere. The empty one is
    // stored so that later calls return at once.
    if (errno != EINTR) return *(status_ = ExitStatus{});
  }
  return *(status_ = decode(status));
}

std::optional<ExitStatus> Child::wait_until(Clock::time_point deadline) {
  if (status_ || pid_ <= 0) return status_.value_or(ExitStatus{});
  // Polled: a child has no descriptor to wait on without pidfd support.
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) return status_ = decode(status);
    if (done < 0 && errno != EINTR) return status_ = ExitStatus{};
    // Tested after waitpid, so a deadline already past still gets one look at the child.
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

ExitStatus Child::terminate(std::chrono::milliseconds grace) {
  if (status_ || pid_ <= 0) return status_.value_or(ExitStatus{});
  ::kill(pid_, SIGTERM);
  if (auto ended = wait_until(Clock::now() + grace)) return *ended;
  ::kill(pid_, SIGKILL);
  // SIGKILL cannot be caught or ignored, so this wait needs no deadline.
  return wait();
}

int spawn(const std::vector<std::string>& argv) {
  SpawnOptions options{.argv = argv};
  // A Child would terminate the program on leaving this scope, so the start is used directly. All
  // streams are inherited, which leaves no pipe ends to close.
  auto started = start_process(options);
  return started ? started->pid : -1;
}

int spawn_and_wait(const std::vector<std::string>& argv) {
  auto child = Child::start({.argv = argv});
  if (!child) return -1;
  return child->wait().code.value_or(-1);
}

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + program;
    struct stat st {};
    // Folders usually carry the execute bit too, so the file type is checked as well.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return true;
  }
  return false;
}

}  // namespace platform
