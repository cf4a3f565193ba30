#pragma once
// The window settings kept on this computer in "settings.json": what the client needs before it
// talks to the server.
#include <array>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace dashboard {

struct IoError {
  std::error_code code;
  std::string message;
  bool operator==(const IoError&) const = default;
};

struct WindowSize {
  std::uint32_t width = 1024;
  std::uint32_t height = 768;
  bool operator==(const WindowSize&) const = default;
};

// The smallest window the client draws in. The window opens at the stored size held between
// this minimum and the monitor's work area (the toolkit's initial window size).
inline constexpr WindowSize kMinWindowSize{426, 240};

struct Local {
  WindowSize window_size;
  bool fullscreen = false;
  // Last successful sign-in, whole seconds since 1970-01-01 UTC.
  std::optional<std::int64_t> logged_in_at;

  bool operator==(const Local&) const = default;

  // "settings.json" in the folder "vantorra" of the roaming settings folder; creates the folders
  // that are missing (0700).
  static std::expected<std::filesystem::path, IoError> path();

  // The start-up read: the stored settings, or the defaults as a whole when the file is
  // missing, unreadable or not a valid record. Reports nothing and writes nothing, except that it
  // removes the temporary files ("settings.json." and six letters or digits) that interrupted
  // saves left behind.
  static Local read();

  // The record held in `text`: an object, or an array of the three values in order, followed by
  // nothing but whitespace. None when the text is not such a record.
  static std::optional<Local> parse(std::string_view text);

  // The compact JSON text, keys in declaration order.
  std::string to_json() const;

  // Writes the file on a background thread. The file is replaced through a temporary file and
  // the folder synced, so it always holds one complete record, and saves are applied in the
  // order they were asked for (the order of the calls, from any thread): a save that finds a
  // later one already written leaves the file alone.
  static boost::asio::awaitable<std::expected<void, IoError>> save(Local local);

  // The same write, done on the calling thread; for shutting down, when no run time is left.
  static std::expected<void, IoError> save_now(const Local& local);
};

}  // namespace dashboard
