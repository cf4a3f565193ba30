// The program's entry: no core files, crash reports first, then the single-instance guard, the
// window settings read from "settings.json", and the run loop, which creates the application and
// its window.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "assets/embedded.hpp"
#include "data/dashboard/local.hpp"
#include "data/environment.hpp"
#include "platform/core_files.hpp"
#include "platform/error_dialog.hpp"
#include "platform/folders.hpp"
#include "platform/single_instance.hpp"
#include "src/app/app.hpp"
#include "src/crash/crash_report.hpp"
#include "src/font.hpp"
#include "src/release/release_info.hpp"
#include "ui/run.hpp"

namespace {

constexpr const char* kSingleInstanceText =
    "In order to avoid unintended overwrites of dashboard settings, this application is limited "
    "to a single instance. First-class multi-window support is coming soon!";
constexpr int kIconSide = 32;

crash::Config crash_config() {
  crash::Config config;
  config.destination = VANTORRA_CRASH_REPORT_URL;
  config.release = "d-" + std::string(release::kVersionText);
  config.environment = "production";
  if (auto folder = platform::roaming_settings_folder())
    config.spool = *folder / "vantorra" / "crash-spool";
  return config;
}

// The 32 x 32 RGBA window icon, when the embedded bytes have that form.
std::optional<ui::WindowIcon> window_icon() {
  auto bytes = assets::window_icon();
  if (bytes.size() != std::size_t{kIconSide} * kIconSide * 4) return std::nullopt;
  return ui::WindowIcon{kIconSide, kIconSide, bytes};
}

ui::Settings<app::Flags> settings(const dashboard::Local& local) {
  ui::Settings<app::Flags> s;
  s.window.size = {static_cast<float>(local.window_size.width),
                   static_cast<float>(local.window_size.height)};
  s.window.min_size = ui::Size{static_cast<float>(dashboard::kMinWindowSize.width),
                               static_cast<float>(dashboard::kMinWindowSize.height)};
  s.window.resizable = true;
  s.window.decorations = true;
  s.window.icon = window_icon();
  s.samples = 4;
  for (const EmbeddedFont& f : embedded_fonts()) s.fonts.push_back({f.font, f.bytes});
  s.flags = {local, app::live_services(data::environment::build_addresses())};
  // The single-instance lock refuses the next start while this process lives: once the close's
  // last save is done, a worker still waiting on the network or the keyring does not hold it.
  s.exit_within = std::chrono::seconds(1);
  // Anyone can see where a frame's time goes on their machine: one line per frame on stderr.
  if (const char* on = std::getenv("VANTORRA_FRAME_TIMES");
      on && *on && std::string_view(on) != "0")
    s.frame_times = stderr;
  return s;
}

std::string failure_text(const ui::StartError& error) {
  switch (error.kind) {
    case ui::StartError::Kind::Runtime:
      return "An unexpected error occurred: " + error.message;
    case ui::StartError::Kind::Window:
      return "The application window could not be opened: " + error.message;
    case ui::StartError::Kind::Graphics:
      break;
  }
  return "A suitable graphics adapter could not be found. This application needs a graphics "
         "device with OpenGL 3.3+ support.";
}

const char* kind_name(ui::StartError::Kind kind) {
  switch (kind) {
    case ui::StartError::Kind::Runtime:
      return "Runtime";
    case ui::StartError::Kind::Window:
      return "Window";
    case ui::StartError::Kind::Graphics:
      return "Graphics";
  }
  return "Unknown";
}

}  // namespace

int main() {
  // Before anything holds a secret; a failure leaves the limit the system gave, with a word.
  if (!platform::disable_core_files())
    std::fputs("could not turn core files off; a crash may leave one\n", stderr);
  crash::Guard crash_reports = crash::init(crash_config());

  auto guard = platform::SingleInstance::acquire();
  if (!guard) {
    platform::show_error_dialog(kSingleInstanceText);
    return 0;  // the guard closes the crash-report client, sending what it holds
  }

  const dashboard::Local local = dashboard::Local::read();
  auto result = ui::run<app::App>(settings(local));
  if (!result) {
    const ui::StartError& error = result.error();
    std::fprintf(stderr, "Error: %s(\"%s\")\n", kind_name(error.kind), error.message.c_str());
    platform::show_error_dialog(failure_text(error));
    return 1;
  }
  // The window has closed and the last settings write has finished (or its grace ran out).
  return 0;
}
