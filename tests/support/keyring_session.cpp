#include "tests/support/keyring_session.hpp"

#include <gio/gio.h>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace test_support {
namespace {

using namespace std::chrono_literals;

bool name_has_owner(const std::string& address, const char* name) {
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (bus == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
      nullptr);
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
  <listen>unix:dir=)" +
         socket_dir + R"(</listen>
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

std::expected<std::unique_ptr<KeyringSession>, std::string> KeyringSession::start(Service service) {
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
    session->saved_environment_.emplace_back(name,
                                             old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }

  const std::string config_path = session->dir_ + "/bus.conf";
  std::ofstream(config_path) << bus_config(run);
  auto bus_daemon = platform::Child::start(
      {.argv = {"dbus-daemon", "--config-file=" + config_path, "--nofork", "--print-address=1"},
       .in = platform::Stdio::null(),
       .out = platform::Stdio::pipe(),
       .err = platform::Stdio::null()});
  if (!bus_daemon) return std::unexpected("dbus-daemon did not start: " + bus_daemon.error());
  session->bus_ = std::move(*bus_daemon);
  // The first line the bus prints: its address.
  auto address = session->bus_.read_line(std::chrono::steady_clock::now() + 5s);
  if (!address || address->empty()) return std::unexpected("dbus-daemon did not start");
  session->bus_address_ = *address;
  setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);

  if (service == Service::Keyring) {
    auto keyring = platform::Child::start(
        {.argv = {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
         .in = platform::Stdio::pipe(),
         .out = platform::Stdio::null(),
         .err = platform::Stdio::null()});
    if (!keyring) return std::unexpected("keyring daemon did not start: " + keyring.error());
    session->keyring_ = std::move(*keyring);
    // The login keyring is made on first use with this password, and so starts unlocked.
    const std::string_view password = "keyring-test-password";
    const bool fed = write(session->keyring_.input(), password.data(), password.size()) ==
                     static_cast<ssize_t>(password.size());
    session->keyring_.close_input();
    if (!fed) return std::unexpected("keyring daemon did not start");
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
  keyring_.terminate();
  bus_.terminate();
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
