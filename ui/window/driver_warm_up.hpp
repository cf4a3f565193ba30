#pragma once
// Loads the GL driver's libraries on a thread of their own while the start goes on.
//
// Most of what opening the first window costs goes into its GL context, and much of that into
// mapping and setting up the driver's libraries (a software renderer brings a whole compiler).
// Which libraries those are, only the display's GL vendor knows, once asked: so each start keeps
// the list of what the window's context brought in a file, and the next start loads that list on
// a thread of its own while the main thread starts the run time, the application and the window
// system. The context then finds the libraries in memory and sets up only its screen.
//
// It is only a head start: without a list (the first start), with a stale or garbled one, or where
// a listed library fails to load, the window's context loads what it needs itself, and a stale
// list is dropped so that the next start lists afresh. The list lives in the user's cache folder,
// which anything the user runs may write: only system libraries are taken from it (see
// is_system_library); every other line is ignored.
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ui::detail {

class DriverWarmUp {
 public:
  // Starts loading what `list` names; none on a machine with one processor, where it could only
  // add work.
  static std::unique_ptr<DriverWarmUp> start(std::filesystem::path list);
  // Waits for the thread.
  ~DriverWarmUp();
  DriverWarmUp(const DriverWarmUp&) = delete;
  DriverWarmUp& operator=(const DriverWarmUp&) = delete;

  // Returns once the listed libraries are loaded; the window's context is made after this, so
  // that a driver's set-up never runs on two threads at once.
  void wait();
  // Called once the window's context is current: without a usable list, keeps what the context
  // loaded as the list; when the context needed more than the list gave, drops the list.
  void context_made();

 private:
  explicit DriverWarmUp(std::filesystem::path list);
  std::filesystem::path list_;
  std::vector<std::string> listed_;          // read from the list
  bool preloaded_ = false;                   // whether any of it loaded
  std::vector<std::string> before_context_;  // what was loaded when the context was asked for
  bool waited_ = false;
  std::thread thread_;
};

// The libraries a list file names, one absolute path a line (a bounded read).
std::vector<std::string> read_library_list(const std::filesystem::path& list);
// Whether the warm-up may load the file: a plainly spelled absolute path inside the folders where
// the dynamic loader finds the system's libraries (/lib, /usr/lib and their 32- and 64-bit
// siblings, with their subfolders), also once its links are followed, to a regular file owned by
// the administrator that neither its group nor others may write.
bool is_system_library(const std::string& path);

}  // namespace ui::detail
