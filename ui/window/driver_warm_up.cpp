#include "ui/window/driver_warm_up.hpp"

#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/thread_start.hpp"

namespace ui::detail {
namespace {

// A list longer than any driver brings is not one this program wrote.
constexpr std::size_t kMaxListed = 256;
constexpr std::size_t kMaxPath = 4096;

// The folders the dynamic loader searches by default and where the system's packages put their
// libraries (a multiarch folder or a driver's subfolder lies below one of them). /usr/local is
// left out: what an administrator built by hand has no place in a head start.
constexpr std::array<std::string_view, 8> kLibraryFolders = {
    "/lib/",     "/lib32/",     "/lib64/",     "/libx32/",
    "/usr/lib/", "/usr/lib32/", "/usr/lib64/", "/usr/libx32/"};

bool in_library_folder(std::string_view path) {
  return std::ranges::any_of(kLibraryFolders,
                             [&](std::string_view folder) { return path.starts_with(folder); });
}

// The shared objects the process has loaded, by path, in the order they were loaded.
std::vector<std::string> loaded_objects() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
          static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
        return 0;
      },
      &names);
  return names;
}

// What is loaded now and was not in `before`, system libraries only.
std::vector<std::string> loaded_since(const std::vector<std::string>& before) {
  std::vector<std::string> since;
  for (std::string& name : loaded_objects())
    if (std::ranges::find(before, name) == before.end() && is_system_library(name))
      since.push_back(std::move(name));
  return since;
}

// Loads each listed system library and keeps it: the window's context needs it for as long as
// the process runs. Bound now, as the drivers' own loader binds them, where that works. Returns
// whether any loaded.
bool load_listed(const std::vector<std::string>& listed) {
  bool any = false;
  for (const std::string& path : listed) {
    if (!is_system_library(path)) continue;
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr ||
        dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL) != nullptr)
      any = true;
  }
  return any;
}

// Writes the list beside its place and renames it over, so that a reader never sees half of it.
void write_list(const std::filesystem::path& list, const std::vector<std::string>& libraries) {
  std::error_code ec;
  std::filesystem::path temporary = list;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    for (const std::string& library : libraries) out << library << '\n';
    if (!out.flush()) return;
  }
  std::filesystem::rename(temporary, list, ec);
  if (ec) std::filesystem::remove(temporary, ec);
}

}  // namespace

std::vector<std::string> read_library_list(const std::filesystem::path& list) {
  std::vector<std::string> libraries;
  std::ifstream in(list);
  std::string line;
  while (libraries.size() < kMaxListed && std::getline(in, line))
    if (!line.empty() && line.size() <= kMaxPath) libraries.push_back(line);
  return libraries;
}

bool is_system_library(const std::string& path) {
  // Spelled plainly (no "..", ".", or doubled separators) and inside a library folder, and so is
  // the file it names once every link is followed.
  if (path.size() > kMaxPath || !in_library_folder(path) ||
      std::filesystem::path(path).lexically_normal().native() != path)
    return false;
  const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  if (real == nullptr || !in_library_folder(real.get())) return false;
  // A regular file owned by the administrator that no one else may change.
  struct stat info {};
  return ::stat(real.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == 0 &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

DriverWarmUp::DriverWarmUp(std::filesystem::path list) : list_(std::move(list)) {}

std::unique_ptr<DriverWarmUp> DriverWarmUp::start(std::filesystem::path list) {
  if (std::thread::hardware_concurrency() < 2) return nullptr;
  std::unique_ptr<DriverWarmUp> self(new DriverWarmUp(std::move(list)));
  try {
    self->thread_ = std::thread([warm_up = self.get()] {
      platform::on_thread_start();
      warm_up->listed_ = read_library_list(warm_up->list_);
      warm_up->preloaded_ = load_listed(warm_up->listed_);
    });
  } catch (const std::system_error&) {
    // No head start: the window's context loads its driver itself.
  }
  return self;
}

DriverWarmUp::~DriverWarmUp() {
  if (thread_.joinable()) thread_.join();
}

void DriverWarmUp::wait() {
  if (thread_.joinable()) thread_.join();
  before_context_ = loaded_objects();
  waited_ = true;
}

void DriverWarmUp::context_made() {
  if (!waited_) return;
  std::vector<std::string> brought = loaded_since(before_context_);
  if (!preloaded_) {
    // Nothing usable was listed: what the context loaded itself is the whole list.
    if (brought.size() > kMaxListed) brought.resize(kMaxListed);
    if (!brought.empty() && brought != listed_) write_list(list_, brought);
  } else if (!brought.empty()) {
    // The list was stale (another driver, an update): what it named and the context did not
    // need cannot be told apart, so the next start goes without and lists afresh.
    std::error_code ec;
    std::filesystem::remove(list_, ec);
  }
}

}  // namespace ui::detail
