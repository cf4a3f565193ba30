/*
 * Checks how the Local record is parsed, written, saved and read back. The parsing and writing
 * tests work on text alone; the others first create a SettingsFolder, which points XDG_CONFIG_HOME
 * at a temporary folder, so that Local::read and the saves never touch the real settings. That
 * variable belongs to the whole process, so these tests must not run side by side in one process.
 * The later tests cover what holds between saves: the last one requested wins, and a killed save
 * leaves a complete file.
 */
#include "data/dashboard/local.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dashboard {
namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;

// Points the roaming settings folder at a fresh temporary folder for the test's lifetime.
class SettingsFolder {
 public:
  SettingsFolder() {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer and not a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "vantorra-local-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid afterwards.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }
  ~SettingsFolder() {
    // No stored value means the variable was not set before; it is then removed, since an empty
    // value would not be the same state.
    old_ ? ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    // With an error code remove_all reports failure quietly; an exception leaving a destructor
    // would end the program.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }
  // This follows the temporary root and not the variable, so it still names the first location
  // after a test points XDG_CONFIG_HOME elsewhere.
  fs::path file() const { return root_ / "vantorra" / "settings.json"; }
  void write(std::string_view text) const {
    // An output stream does not create folders, and a test may write before any call to Local has
    // made one.
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << text;
  }
  std::string read() const {
    // A missing file reads as an empty text, which Local::parse refuses.
    std::ifstream in(file(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  fs::path root_;
  std::optional<std::string> old_;
};

std::expected<void, IoError> save(const Local& local) {
  asio::io_context io;
  // Spawning only queues the coroutine. run() has to come before get(), or get() would wait
  // forever on the thread that should do the work.
  auto result = asio::co_spawn(io, Local::save(local), asio::use_future);
  io.run();
  return result.get();
}

const Local kDefaults{};

struct ParseCase {
  std::string_view text;
  // Empty when the text must be refused.
  std::optional<Local> read;
};

// The numbers sit at the edges: 4294967295 is the largest 32-bit size and one more is refused, as
// is 9223372036854775808, one more than a signed 64-bit time can hold. In the object form the time
// may be missing and unknown keys are skipped. The array form needs all three elements. White
// space may follow the record, but other text may not, and a byte order mark in front is refused.
const ParseCase kParse[] = {
    {R"({"window_size":[800,600],"fullscreen":false})", Local{{800, 600}, false, std::nullopt}},
    {R"({"window_size":[800,600],"fullscreen":true,"logged_in_at":null})",
     Local{{800, 600}, true, std::nullopt}},
    {R"({"fullscreen":false,"theme":{"a":[1]},"window_size":[4294967295,0],"logged_in_at":-5})",
     Local{{4294967295u, 0}, false, -5}},
    {R"([[800,600],true,1700000000])", Local{{800, 600}, true, 1700000000}},
    {"{\"window_size\":[1,2],\"fullscreen\":false} \t\r\n", Local{{1, 2}, false, std::nullopt}},
    {R"({"window_size":[800],"fullscreen":false})", std::nullopt},
    {R"({"window_size":[800,600,1],"fullscreen":false})", std::nullopt},
    {R"({"window_size":[800.0,600],"fullscreen":false})", std::nullopt},
    {R"({"window_size":[-1,600],"fullscreen":false})", std::nullopt},
    {R"({"window_size":[4294967296,600],"fullscreen":false})", std::nullopt},
    {R"({"window_size":[800,600]})", std::nullopt},
    {R"({"window_size":[800,600],"fullscreen":0})", std::nullopt},
    {R"({"window_size":[800,600],"fullscreen":false,"fullscreen":false})", std::nullopt},
    {R"({"window_size":[800,600],"fullscreen":false,"logged_in_at":1.5})", std::nullopt},
    {R"({"window_size":[800,600],"fullscreen":false,"logged_in_at":9223372036854775808})",
     std::nullopt},
    {R"({"window_size":[800,600],"fullscreen":false} x)", std::nullopt},
    {"\xEF\xBB\xBF{\"window_size\":[800,600],\"fullscreen\":false}", std::nullopt},
    {R"([[800,600],true])", std::nullopt},
    {R"({"window_size":[800,600],"fullscreen":false)", std::nullopt},
    {"", std::nullopt},
    {"null", std::nullopt},
};

TEST(Local, ReadsTheRecordOrNothing) {
  for (const auto& [text, read] : kParse) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Local::parse(text), read) << text;
  }
}

TEST(Local, WritesCompactTextInDeclarationOrder) {
  // A missing time is written as null and not left out.
  EXPECT_EQ((Local{{426, 240}, false, std::nullopt}).to_json(),
            R"({"window_size":[426,240],"fullscreen":false,"logged_in_at":null})");
  EXPECT_EQ((Local{{1920, 1080}, true, -1700000000}).to_json(),
            R"({"window_size":[1920,1080],"fullscreen":true,"logged_in_at":-1700000000})");
}

TEST(Local, StartsWithDefaultsAndCreatesTheFolder) {
  SettingsFolder folder;
  // Reading without a file gives the defaults and makes the folder, but writes no file.
  EXPECT_EQ(Local::read(), kDefaults);
  EXPECT_TRUE(fs::is_directory(folder.root() / "vantorra"));
  EXPECT_FALSE(fs::exists(folder.file()));
  // This record lacks fullscreen, so it is refused as a whole and the defaults come back, not a
  // mix of both.
  folder.write(R"({"window_size":[800,600]})");
  EXPECT_EQ(Local::read(), kDefaults);
}

TEST(Local, SaveThenReadGivesTheSameRecordAndDropsUnknownKeys) {
  SettingsFolder folder;
  folder.write(R"({"window_size":[800,600],"fullscreen":false,"theme":"dark"})");
  EXPECT_EQ(Local::read(), (Local{{800, 600}, false, std::nullopt}));
  Local local{{1280, 720}, true, -42};
  ASSERT_TRUE(save(local));
  // The file matches the record byte for byte, so the theme key from the earlier text is gone.
  EXPECT_EQ(folder.read(), local.to_json());
  EXPECT_EQ(Local::read(), local);
  // Nothing but the file is left in the folder.
  EXPECT_EQ(
      std::distance(fs::directory_iterator(folder.root() / "vantorra"), fs::directory_iterator()),
      1);
}

// A fresh account has no settings folder yet: the missing folders are made, for the user alone,
// and the record is written.
TEST(Local, SaveMakesTheMissingFoldersPrivate) {
  SettingsFolder folder;
  // The root itself is removed so that the save has to make four levels: the root, home, .config
  // and vantorra.
  fs::remove_all(folder.root());
  const fs::path config = folder.root() / "home" / ".config";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const Local local{{800, 600}, false, 1700000000};
  ASSERT_TRUE(save(local));
  EXPECT_EQ(Local::read(), local);
  for (const fs::path& made :
       {folder.root(), folder.root() / "home", config, config / "vantorra"}) {
    SCOPED_TRACE(made.string());
    EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all);
  }
}

TEST(Local, SaveFailsWithoutTouchingAnything) {
  SettingsFolder folder;
  // A file stands where the settings folder should be.
  const fs::path blocker = folder.root() / "config";
  std::ofstream(blocker) << "kept";
  ::setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
  auto result = save(Local{});
  ASSERT_FALSE(result);
  // Two error codes are equal only if value and category both match, so the save has to report
  // this error in the generic category.
  EXPECT_EQ(result.error().code, std::make_error_code(std::errc::not_a_directory));
  std::ifstream in(blocker);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}

TEST(Local, LaterSavesWin) {
  SettingsFolder folder;
  asio::io_context io;
  std::vector<std::future<std::expected<void, IoError>>> results;
  // The calls are made in order, so the last one carries i = 19 and a width of 519.
  for (std::uint32_t i = 0; i < 20; ++i)
    results.push_back(
        asio::co_spawn(io, Local::save(Local{{500 + i, 400}, false, i}), asio::use_future));
  io.run();
  // Saves that were overtaken by a later one must report success too.
  for (auto& result : results) EXPECT_TRUE(result.get());
  EXPECT_EQ(Local::read(), (Local{{519, 400}, false, 19}));
}

TEST(Local, AnInterruptedSaveNeverLeavesAPartialFile) {
  SettingsFolder folder;
  // Puts a complete record in place first. Without it a child killed before its first save would
  // leave no file, and the parse below would fail.
  ASSERT_TRUE(Local::save_now(Local{{800, 600}, false, 1}));
  // A child process saves as fast as it can and is killed at some point; whatever it managed,
  // the file holds one complete record.
  for (int round = 0; round < 5; ++round) {
    // The child gets 2 ms in round 0 and 3 ms more in each later round, up to 14 ms, so that the
    // kill lands at different points of a save.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The loop has no end, so the child never reaches the rest of the test or the destructor that
    // would delete the shared folder.
    if (child == 0) {
      for (std::int64_t i = 0;; ++i) (void)Local::save_now(Local{{900, 700}, true, i});
    }
    ::usleep(2000 + round * 3000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    auto read = Local::parse(folder.read());
    ASSERT_TRUE(read) << folder.read();
  }
}

TEST(Local, SavesRequestedFromSeveralThreadsKeepTheLastRequested) {
  SettingsFolder folder;
  // The threads take turns asking for saves, so the request order is known; then each runs its
  // saves, the thread that asked last first, so the writes arrive out of request order.
  constexpr std::uint32_t kThreads = 4, kSavesEach = 8;
  using Save = asio::awaitable<std::expected<void, IoError>>;
  // Holds the saves that have been asked for but not yet run.
  std::vector<std::vector<Save>> saves(kThreads);
  std::uint32_t requested = 0;
  for (std::uint32_t round = 0; round < kSavesEach; ++round) {
    for (std::uint32_t t = 0; t < kThreads; ++t) {
      // Each thread is joined before the next starts, so the counter and the lists need no lock.
      std::thread([&, t] {
        ++requested;
        saves[t].push_back(Local::save(Local{{500 + requested, 400}, false, requested}));
      }).join();
    }
  }
  std::vector<std::expected<void, IoError>> results;
  // The test comes before the decrement, so t runs from 3 down to 0 without wrapping. Thread 3
  // holds request 32 and runs first; thread 0 runs last and its newest request is 29, which must
  // not replace 32 in the file.
  for (std::uint32_t t = kThreads; t-- > 0;) {
    std::thread([&, t] {
      asio::io_context io;
      std::vector<std::future<std::expected<void, IoError>>> futures;
      for (Save& save : saves[t])
        futures.push_back(asio::co_spawn(io, std::move(save), asio::use_future));
      io.run();
      for (auto& future : futures) results.push_back(future.get());
    }).join();
  }
  for (const auto& result : results) EXPECT_TRUE(result);
  // The counter ends at 4 times 8, so the file must hold the width 532.
  EXPECT_EQ(Local::read(), (Local{{500 + requested, 400}, false, requested}));
}

TEST(Local, TheStartUpReadRemovesTheTemporariesOfInterruptedSaves) {
  SettingsFolder folder;
  ASSERT_TRUE(Local::save_now(Local{{800, 600}, false, 1}));
  const fs::path dir = folder.file().parent_path();
  struct Row {
    std::string_view name;
    bool removed;
  };
  // Only settings.json, a dot and exactly six letters or digits is removed. The other rows each
  // break one part of that: three characters, seven, a hyphen, another file name, or no dot.
  const Row rows[] = {{"settings.json.a1B2c3", true},  {"settings.json.ZZZZZZ", true},
                      {"settings.json.bak", false},    {"settings.json.a1B2c3d", false},
                      {"settings.json.a1-2c3", false}, {"other.json.a1B2c3", false},
                      {"settings.jsonXa1B2c3", false}};
  for (const Row& row : rows) std::ofstream(dir / row.name) << "{";
  // This single read has to do both jobs: clear the leftovers and still return the saved record.
  EXPECT_EQ(Local::read(), (Local{{800, 600}, false, 1}));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(fs::exists(dir / row.name), !row.removed);
  }
  EXPECT_TRUE(fs::exists(folder.file()));
}

}  // namespace
}  // namespace dashboard
