// The driver warm-up on the tests' X server (Mesa's llvmpipe): a start that made the window lists
// what its GL context loaded, the next start loads that list before it makes a window, only
// system libraries are taken from a list, a garbled or stale list is harmless and is made again,
// and without a display or a list nothing happens.
#include "ui/window/driver_warm_up.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/xvfb.hpp"
#include "ui/window/window.hpp"

namespace {

namespace fs = std::filesystem;
using ui::detail::DriverWarmUp;

// Whether a shared object whose path holds `part` is loaded.
bool loaded(const std::string& part) {
  struct Search {
    const std::string& part;
    bool found = false;
  } search{part};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& s = *static_cast<Search*>(data);
        if (info->dlpi_name != nullptr &&
            std::string(info->dlpi_name).find(s.part) != std::string::npos)
          s.found = true;
        return 0;
      },
      &search);
  return search.found;
}

// The DRI driver Mesa loads for the display (one library under several names).
constexpr const char* kDriver = "_dri.so";

fs::path fresh_folder(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Opens a window the way the program does, with a warm-up from `list`; true when it opened.
bool open_window(const fs::path& list) {
  auto warm_up = DriverWarmUp::start(list);
  ui::WindowSettings settings;
  settings.size = {200, 100};
  return ui::Window::create(settings, "warm-up test", ui::Mode::Windowed, warm_up.get())
      .has_value();
}

// Opens a window in a process of its own (the driver stays out of this one); true when it opened.
bool open_window_elsewhere(const fs::path& list) {
  const pid_t child = fork();
  if (child == 0) _exit(open_window(list) ? 0 : 1);
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool names_driver(const std::vector<std::string>& listed) {
  return std::ranges::any_of(
      listed, [](const std::string& path) { return path.find(kDriver) != std::string::npos; });
}

// The folder of the C library, where the system's other libraries are too.
fs::path system_library_folder() {
  Dl_info libc{};
  dladdr(reinterpret_cast<void*>(&::write), &libc);
  return fs::path(libc.dli_fname).parent_path();
}

TEST(DriverWarmUp, TheNextStartLoadsWhatTheLastWindowsContextLoaded) {
  if (loaded(kDriver)) GTEST_SKIP() << "a GL driver is loaded already";
  auto server = test_support::Xvfb::start(400, 300);
  ASSERT_TRUE(server) << server.error();
  setenv("DISPLAY", server->display().c_str(), 1);
  const fs::path list = fresh_folder("driver-warm-up") / "gl-driver-libraries";

  // The first start, in a process of its own: no list yet, so the window's context loads the
  // driver itself, and the list keeps what it loaded.
  ASSERT_TRUE(open_window_elsewhere(list)) << "the first window did not open";
  const std::vector<std::string> listed = ui::detail::read_library_list(list);
  EXPECT_TRUE(names_driver(listed)) << "the list names no driver";

  // The next start has the driver loaded before it asks for a window.
  ASSERT_FALSE(loaded(kDriver));
  auto warm_up = DriverWarmUp::start(list);
  ASSERT_NE(warm_up, nullptr);
  warm_up->wait();
  EXPECT_TRUE(loaded(kDriver));
  ui::WindowSettings settings;
  settings.size = {200, 100};
  auto window = ui::Window::create(settings, "warm-up test", ui::Mode::Windowed, warm_up.get());
  ASSERT_TRUE(window) << window.error().message;
  EXPECT_EQ((*window)->framebuffer_size(), (ui::Size{200, 100}));
  // The context needed nothing more: the list stays for the start after.
  EXPECT_EQ(ui::detail::read_library_list(list), listed);
}

TEST(DriverWarmUp, AGarbledOrStaleListIsHarmlessAndListedAfresh) {
  if (loaded(kDriver)) GTEST_SKIP() << "a GL driver is loaded already";
  auto server = test_support::Xvfb::start(400, 300);
  ASSERT_TRUE(server) << server.error();
  setenv("DISPLAY", server->display().c_str(), 1);
  const fs::path list = fresh_folder("driver-warm-up-stale") / "gl-driver-libraries";

  // Garbage, paths outside the library folders, a missing library: nothing is loaded from it,
  // the window opens, and the list is made from what the context loaded.
  {
    std::ofstream out(list, std::ios::binary);
    out << "\x7f"
           "ELF\x01\x02\n\n/etc/passwd\n"
        << std::string(5000, 'x') << "\n"
        << (system_library_folder() / "libnot-there.so.9").string() << "\n";
  }
  ASSERT_TRUE(open_window_elsewhere(list)) << "the window did not open";
  const std::vector<std::string> listed = ui::detail::read_library_list(list);
  EXPECT_TRUE(names_driver(listed)) << "the list names no driver";

  // A stale list (a system library the driver does not need, and not the driver): loaded, but
  // the context still loads its driver, so the list is dropped and the start after lists afresh.
  std::string unneeded;
  for (const char* name : {"libbz2.so.1.0", "libcap.so.2", "libattr.so.1", "libgmp.so.10"}) {
    const fs::path path = system_library_folder() / name;
    if (fs::exists(path) && !loaded(name)) {
      unneeded = path.string();
      break;
    }
  }
  if (unneeded.empty()) GTEST_SKIP() << "no unloaded system library to list";
  std::ofstream(list, std::ios::trunc) << unneeded << '\n';
  ASSERT_TRUE(open_window_elsewhere(list)) << "the window did not open";
  EXPECT_FALSE(fs::exists(list)) << "a stale list was kept";
  ASSERT_TRUE(open_window_elsewhere(list)) << "the window did not open";
  EXPECT_TRUE(names_driver(ui::detail::read_library_list(list))) << "the list was not made again";
}

TEST(DriverWarmUp, OnlySystemLibrariesAreTakenFromTheList) {
  Dl_info libc{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&::write), &libc), 0);
  const fs::path folder = fresh_folder("driver-warm-up-list");
  const fs::path writable = folder / "libwritable.so";
  std::ofstream(writable) << "not a library";
  fs::permissions(writable, fs::perms::all);
  struct Row {
    std::string path;
    bool taken;
  };
  const std::string libc_path = libc.dli_fname;
  const std::string libc_folder = fs::path(libc_path).parent_path().string();
  const std::string libc_name = fs::path(libc_path).filename().string();
  const Row rows[] = {
      {libc_path, true},
      {libc_name, false},  // not an absolute path
      {libc_folder + "/../" + fs::path(libc_folder).filename().string() + "/" + libc_name, false},
      {libc_folder + "//" + libc_name, false},
      {libc_folder + "/./" + libc_name, false},
      {libc_folder + "/missing.so", false},
      {libc_folder, false},    // a folder, not a regular file
      {"/etc/passwd", false},  // the administrator's file, outside the library folders
      {"/usr/local/lib/" + libc_name, false},
      {writable.string(), false},  // outside them, and others may change it
  };
  for (const Row& row : rows)
    EXPECT_EQ(ui::detail::is_system_library(row.path), row.taken) << row.path;

  // A list is read up to a bound a driver never needs.
  std::ofstream out(folder / "long");
  for (int i = 0; i < 1000; ++i) out << libc.dli_fname << '\n';
  out.close();
  EXPECT_EQ(ui::detail::read_library_list(folder / "long").size(), 256U);
}

TEST(DriverWarmUp, WithoutAListOrADisplayNothingIsLoaded) {
  if (loaded(kDriver)) GTEST_SKIP() << "a GL driver is loaded already";
  unsetenv("DISPLAY");
  auto warm_up = DriverWarmUp::start(fresh_folder("driver-warm-up-none") / "absent");
  ASSERT_NE(warm_up, nullptr);
  warm_up->wait();
  EXPECT_FALSE(loaded(kDriver));
}

}  // namespace
