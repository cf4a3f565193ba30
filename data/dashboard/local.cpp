#include "data/dashboard/local.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/folders.hpp"
#include "platform/thread_pool.hpp"

namespace dashboard {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;

constexpr std::string_view kFolder = "vantorra";
constexpr std::string_view kFile = "settings.json";

IoError errno_error(std::string_view what) {
  int code = errno;
  return IoError{std::error_code(code, std::generic_category()),
                 std::string(what) + ": " + std::generic_category().message(code)};
}

// Saves are numbered when they are asked for; the write lock keeps the number of the newest one
// on disk, so an older save that runs late never replaces a newer file.
std::atomic<std::uint64_t> g_requested{0};
std::mutex g_write_mutex;
std::uint64_t g_written = 0;

// The temporary files of a save: the file's name, a dot and six letters or digits.
constexpr std::string_view kTemporarySuffix = ".XXXXXX";

bool is_temporary_name(std::string_view name) {
  const std::size_t stem = kFile.size() + 1;
  if (name.size() != kFile.size() + kTemporarySuffix.size() || !name.starts_with(kFile) ||
      name[kFile.size()] != '.')
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the temporaries that interrupted saves left in `folder`; nothing else is touched.
void remove_stale_temporaries(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (is_temporary_name(it->path().filename().string()) && it->is_regular_file(type_ec))
      fs::remove(it->path(), type_ec);
  }
}

// Makes a rename in `folder` durable: without this, after a power loss the old file can return.
std::expected<void, IoError> sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno_error("open folder"));
  // Some file systems cannot sync a folder (EINVAL); the rename is then as durable as they allow.
  bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  std::optional<IoError> error;
  if (!synced) error = errno_error("sync folder");
  ::close(fd);
  if (error) return std::unexpected(std::move(*error));
  return {};
}

// Writes `bytes` to a new file beside `target`, flushes it to disk, renames it over `target` and
// syncs the folder, so a reader sees either the old file or the new one, never a part, and the
// new one stays after a power loss.
std::expected<void, IoError> replace_file(const fs::path& target, std::string_view bytes) {
  std::string temp = target.string() + std::string(kTemporarySuffix);
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return std::unexpected(errno_error("create temporary file"));
  auto fail = [&](std::string_view what) {
    IoError error = errno_error(what);
    ::close(fd);
    ::unlink(temp.c_str());
    return std::unexpected(std::move(error));
  };
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("flush");
  if (::close(fd) != 0) {
    IoError error = errno_error("close");
    ::unlink(temp.c_str());
    return std::unexpected(std::move(error));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    IoError error = errno_error("rename");
    ::unlink(temp.c_str());
    return std::unexpected(std::move(error));
  }
  return sync_folder(target.parent_path());
}

std::expected<void, IoError> write_in_order(std::uint64_t sequence, const std::string& bytes) {
  std::lock_guard lock(g_write_mutex);
  if (g_written > sequence) return {};
  auto target = Local::path();
  if (!target) return std::unexpected(target.error());
  auto written = replace_file(*target, bytes);
  if (written) g_written = sequence;
  return written;
}

asio::awaitable<std::expected<void, IoError>> write_task(std::uint64_t sequence,
                                                         std::string bytes) {
  co_return write_in_order(sequence, bytes);
}

// The single background thread that does the file writes.
asio::thread_pool& blocking_pool() {
  static platform::ThreadPool pool(1);
  return pool.pool();
}

template <typename T>
void append_integer(std::string& out, T value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

}  // namespace

std::expected<fs::path, IoError> Local::path() {
  auto base = platform::roaming_settings_folder();
  if (!base)
    return std::unexpected(IoError{std::make_error_code(std::errc::no_such_file_or_directory),
                                   "no config directory found"});
  fs::path folder = *base / kFolder;
  // A fresh account may have no settings folder yet: it is made, with our own folder in it.
  if (std::error_code ec = platform::create_private_folders(folder))
    return std::unexpected(IoError{ec, "create " + folder.string() + ": " + ec.message()});
  return folder / kFile;
}

Local Local::read() {
  auto file = path();
  if (!file) return Local{};
  {
    // Under the write lock: a save of this process in progress keeps its temporary.
    std::lock_guard lock(g_write_mutex);
    remove_stale_temporaries(file->parent_path());
  }
  std::ifstream in(*file, std::ios::binary);
  if (!in) return Local{};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Local{};
  return parse(text).value_or(Local{});
}

std::string Local::to_json() const {
  std::string out = "{\"window_size\":[";
  append_integer(out, window_size.width);
  out += ',';
  append_integer(out, window_size.height);
  out += "],\"fullscreen\":";
  out += fullscreen ? "true" : "false";
  out += ",\"logged_in_at\":";
  if (logged_in_at)
    append_integer(out, *logged_in_at);
  else
    out += "null";
  out += '}';
  return out;
}

std::expected<void, IoError> Local::save_now(const Local& local) {
  return write_in_order(++g_requested, local.to_json());
}

namespace {

asio::awaitable<std::expected<void, IoError>> save_numbered(std::uint64_t sequence,
                                                            std::string bytes) {
  try {
    co_return co_await asio::co_spawn(blocking_pool(), write_task(sequence, std::move(bytes)),
                                      asio::use_awaitable);
  } catch (...) {
    co_return std::unexpected(
        IoError{std::make_error_code(std::errc::io_error), "background task failed"});
  }
}

}  // namespace

asio::awaitable<std::expected<void, IoError>> Local::save(Local local) {
  // Numbered here, when it is asked for, not when the returned operation first runs.
  return save_numbered(++g_requested, local.to_json());
}

}  // namespace dashboard
