#include "data/dashboard/local.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "platform/folders.hpp"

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

// Writes `bytes` to a new file beside `target`, flushes it to disk and renames it over `target`,
// so a reader sees either the old file or the new one, never a part.
std::expected<void, IoError> replace_file(const fs::path& target, std::string_view bytes) {
  std::string temp = target.string() + ".XXXXXX";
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
  return {};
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
  static asio::thread_pool pool(1);
  return pool;
}

template <typename T>
void append_integer(std::string& out, T value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

}  // namespace

WindowSize clamp_window_size(WindowSize stored, WindowSize work_area) {
  auto limit = [](std::uint32_t value, std::uint32_t low, std::uint32_t high) {
    return std::max(std::min(value, high), low);
  };
  return WindowSize{limit(stored.width, kMinWindowSize.width, work_area.width),
                    limit(stored.height, kMinWindowSize.height, work_area.height)};
}

std::expected<fs::path, IoError> Local::path() {
  auto base = platform::roaming_settings_folder();
  if (!base)
    return std::unexpected(IoError{std::make_error_code(std::errc::no_such_file_or_directory),
                                   "no config directory found"});
  fs::path folder = *base / kFolder;
  std::error_code ec;
  if (!fs::exists(fs::status(folder, ec))) {
    // Only our own folder is created; the settings folder itself must exist.
    if (!fs::create_directory(folder, ec) && ec)
      return std::unexpected(IoError{ec, "create " + folder.string() + ": " + ec.message()});
  }
  return folder / kFile;
}

Local Local::read() {
  auto file = path();
  if (!file) return Local{};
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

asio::awaitable<std::expected<void, IoError>> Local::save(Local local) {
  const std::uint64_t sequence = ++g_requested;
  try {
    co_return co_await asio::co_spawn(blocking_pool(), write_task(sequence, local.to_json()),
                                      asio::use_awaitable);
  } catch (...) {
    co_return std::unexpected(
        IoError{std::make_error_code(std::errc::io_error), "background task failed"});
  }
}

}  // namespace dashboard
