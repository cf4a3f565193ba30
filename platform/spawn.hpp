#pragma once
// Starting other programs. Always an argument vector, never a shell: no argument is ever parsed
// again, so text from outside (a URL, a dialog text) cannot become a command. `argv[0]` is looked
// up on PATH unless it holds a '/'. The child gets an empty signal mask and the default action
// for SIGPIPE, whatever this process set up for itself.
#include <sys/types.h>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// What one of the child's standard streams (0, 1, 2) is connected to.
struct Stdio {
  enum class Kind { Inherit, Null, Descriptor, Pipe };
  Kind kind = Kind::Inherit;
  int descriptor = -1;

  static Stdio inherit() { return {}; }
  static Stdio null() { return {Kind::Null}; }
  // A descriptor of this process, duplicated into the child (this process keeps its own).
  static Stdio from(int descriptor) { return {Kind::Descriptor, descriptor}; }
  // A new pipe; this process's end is `Child::input()` for stdin, `Child::output()` for stdout.
  static Stdio pipe() { return {Kind::Pipe}; }
};

// The child's environment: this process's environment with changes, or only what is set.
class Environment {
 public:
  static Environment inherit() { return Environment(true); }
  static Environment empty() { return Environment(false); }

  Environment& set(std::string name, std::string value) &;
  Environment set(std::string name, std::string value) && {
    set(std::move(name), std::move(value));
    return std::move(*this);
  }
  Environment& unset(std::string name) &;
  Environment unset(std::string name) && {
    unset(std::move(name));
    return std::move(*this);
  }

  // "NAME=value" entries as the child receives them.
  std::vector<std::string> entries() const;

 private:
  explicit Environment(bool inherit) : inherit_(inherit) {}
  bool inherit_;
  std::vector<std::pair<std::string, std::optional<std::string>>> changes_;
};

struct SpawnOptions {
  std::vector<std::string> argv;
  Environment environment = Environment::inherit();
  Stdio in = Stdio::inherit();
  Stdio out = Stdio::inherit();
  Stdio err = Stdio::inherit();
};

// How a child ended.
struct ExitStatus {
  std::optional<int> code;  // set when it exited
  int signal = 0;           // the signal that ended it otherwise
  bool success() const { return code == 0; }
};

// A started child. Dropping it stops the child (SIGTERM, SIGKILL after a grace period) and reaps
// it, so no test leaves a process behind.
class Child {
 public:
  static std::expected<Child, std::string> start(SpawnOptions options);

  Child() = default;  // no process
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return pid_; }
  // This process's ends of the pipes asked for (-1 otherwise); the Child owns them.
  int input() const { return input_; }
  int output() const { return output_; }
  // Closes the child's stdin pipe (the child then reads end of file).
  void close_input();
  // Closes this end of the stdout pipe (the child's next write fails).
  void close_output();
  // Reads one line (without its '\n') from the stdout pipe; nothing on end of file, on a read
  // error or when the deadline passes first.
  std::optional<std::string> read_line(std::chrono::steady_clock::time_point deadline);

  // Waits for the end; the status once it ended (also on later calls).
  ExitStatus wait();
  // Nothing when the child is still running at the deadline.
  std::optional<ExitStatus> wait_until(std::chrono::steady_clock::time_point deadline);
  // SIGTERM, then SIGKILL when it has not ended after `grace`; returns how it ended.
  ExitStatus terminate(std::chrono::milliseconds grace = std::chrono::seconds(2));

 private:
  Child(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}
  void release();

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::optional<ExitStatus> status_;
};

// Starts `argv` with this process's environment and streams and lets it run on its own (the
// caller reaps it). Returns the child's pid, or -1 when it could not be started.
int spawn(const std::vector<std::string>& argv);

// Starts the program and waits for it; returns its exit status, or -1 when it did not run or did
// not exit normally.
int spawn_and_wait(const std::vector<std::string>& argv);

// Whether an executable of this name is on PATH.
bool on_path(const std::string& program);

}  // namespace platform
