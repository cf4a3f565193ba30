#include "ui/window/driver_warm_up.hpp"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/thread_start.hpp"

namespace ui::detail {
namespace {

// A list longer than any driver brings is not one this program wrote.
constexpr std::size_t kMaxListed = 256;
constexpr std::size_t kMaxPath = 4096;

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

// Loads each listed system library and keeps it: the window's context needs it for as long as
// the process runs. Bound now, as the drivers' own loader binds them, where that works. Returns
// what came with them, in the order it came.
std::vector<std::string> load_listed(const std::vector<std::string>& listed) {
  const std::vector<std::string> before = loaded_objects();
  for (const std::string& path : listed) {
    if (!is_system_library(path)) continue;
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr)
      (void)dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  }
  std::vector<std::string> loaded;
  for (std::string& name : loaded_objects())
    if (std::ranges::find(before, name) == before.end() && is_system_library(name))
      loaded.push_back(std::move(name));
  return loaded;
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
  if (path.empty() || path.front() != '/') return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == 0 &&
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
}

void DriverWarmUp::context_made() {
  if (before_context_.empty()) return;  // not asked for through wait()
  // What the context loaded itself, and what the warm-up loaded for it.
  std::vector<std::string> brought = preloaded_;
  for (std::string& name : loaded_objects())
    if (std::ranges::find(before_context_, name) == before_context_.end() &&
        is_system_library(name))
      brought.push_back(std::move(name));
  if (brought.size() > kMaxListed) brought.resize(kMaxListed);
  if (brought != listed_) write_list(list_, brought);
}

}  // namespace ui::detail
