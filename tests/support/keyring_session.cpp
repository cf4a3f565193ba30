#include "tests/support/keyring_session.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace test_support {
namespace {

using namespace std::chrono_literals;

// Starts a program with stdin and stdout on the given descriptors (-1: /dev/null), stderr on
// /dev/null. Returns the pid or -1.
pid_t start_program(const std::vector<std::string>& argv, int stdin_fd, int stdout_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdout_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

void stop_program(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(10ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// The first line the bus prints: its address.
std::optional<std::string> read_line(int fd, std::chrono::milliseconds limit) {
  std::string line;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char c;
    const ssize_t n = read(fd, &c, 1);
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return std::nullopt;
}

bool name_has_owner(const std::string& address, const char* name) {
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (bus == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return owned;
}

// A bus that starts nothing on demand: only what the test starts answers.
std::string bus_config(const std::string& socket_dir) {
  return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + socket_dir + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

}  // namespace

std::expected<std::unique_ptr<KeyringSession>, std::string> KeyringSession::start(
    Service service) {
  // The process keeps its first session-bus connection (and the keyring client on it) for good,
  // so a second bus in the same process would not be used. CTest runs every test in a process of
  // its own; running a whole test program by hand skips the later keyring tests.
  static std::atomic<bool> started{false};
  if (started.exchange(true)) return std::unexpected(std::string(kOnePerProcess));
  std::unique_ptr<KeyringSession> session(new KeyringSession());
  std::string pattern = (std::filesystem::temp_directory_path() / "vantorra-keyring-XXXXXX");
  if (mkdtemp(pattern.data()) == nullptr) return std::unexpected("cannot make a temp folder");
  session->dir_ = pattern;
  const std::string home = session->dir_ + "/home";
  const std::string run = session->dir_ + "/run";
  std::filesystem::create_directories(home + "/.local/share");
  std::filesystem::create_directories(run);
  chmod(run.c_str(), 0700);

  const std::pair<const char*, std::string> environment[] = {
      {"HOME", home},
      {"XDG_RUNTIME_DIR", run},
      {"XDG_DATA_HOME", home + "/.local/share"},
      {"XDG_CONFIG_HOME", home + "/.config"},
      {"XDG_CACHE_HOME", home + "/.cache"},
      {"DBUS_SESSION_BUS_ADDRESS", ""},
  };
  for (const auto& [name, value] : environment) {
    const char* old = std::getenv(name);
    session->saved_environment_.emplace_back(
        name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }

  const std::string config_path = session->dir_ + "/bus.conf";
  std::ofstream(config_path) << bus_config(run);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::unexpected("cannot make a pipe");
  session->bus_pid_ = start_program(
      {"dbus-daemon", "--config-file=" + config_path, "--nofork", "--print-address=1"}, -1, out[1]);
  close(out[1]);
  auto address = session->bus_pid_ > 0 ? read_line(out[0], 5s) : std::nullopt;
  close(out[0]);
  if (!address || address->empty()) return std::unexpected("dbus-daemon did not start");
  session->bus_address_ = *address;
  setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);

  if (service == Service::Keyring) {
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) return std::unexpected("cannot make a pipe");
    session->keyring_pid_ = start_program(
        {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, in[0], -1);
    close(in[0]);
    // The login keyring is made on first use with this password, and so starts unlocked.
    const std::string_view password = "keyring-test-password";
    const bool fed = write(in[1], password.data(), password.size()) ==
                     static_cast<ssize_t>(password.size());
    close(in[1]);
    if (session->keyring_pid_ <= 0 || !fed) return std::unexpected("keyring daemon did not start");
    bool ready = false;
    for (int i = 0; i < 250 && !ready; ++i) {
      ready = name_has_owner(session->bus_address_, "org.freedesktop.secrets");
      if (!ready) std::this_thread::sleep_for(20ms);
    }
    if (!ready) return std::unexpected("the keyring did not take the Secret Service name");
  }

  // The process-wide session-bus connection would end this process when the bus goes away at
  // the end of the test; make it just close instead.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus != nullptr) g_dbus_connection_set_exit_on_close(bus, FALSE);
  session->bus_connection_ = bus;
  return session;
}

KeyringSession::~KeyringSession() {
  secret_service_disconnect();
  if (bus_connection_ != nullptr) {
    auto* bus = static_cast<GDBusConnection*>(bus_connection_);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  stop_program(keyring_pid_);
  stop_program(bus_pid_);
  for (const auto& [name, value] : saved_environment_) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

}  // namespace test_support

// GLib and its D-Bus client keep type data and per-thread caches for the life of the process by
// design; the leak checker of the sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\nleak:libsecret-1.so\n";
}
