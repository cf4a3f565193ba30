#include "platform/single_instance.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

std::string unique_name() {
  return "vantorra-test-" + std::to_string(getpid()) + "-" + std::to_string(rand());
}

// Runs `acquire` in a child process and reports what the child saw: 0 = got it, 1 = already
// running. With `hold`, the child keeps the lock until the parent closes `release_fd`.
int acquire_in_child(const std::string& name) {
  const pid_t pid = fork();
  if (pid == 0) {
    auto guard = platform::SingleInstance::acquire(name);
    _exit(guard ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WEXITSTATUS(status);
}

TEST(SingleInstance, SecondProcessSeesAlreadyRunningUntilTheFirstDies) {
  const auto name = unique_name();
  {
    auto first = platform::SingleInstance::acquire(name);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->holds_lock());
    EXPECT_EQ(acquire_in_child(name), 1);
  }
  // A child that takes the guard and dies releases it: the next process gets it.
  EXPECT_EQ(acquire_in_child(name), 0);
  auto again = platform::SingleInstance::acquire(name);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->holds_lock());
}

TEST(SingleInstance, LockDiesWithAKilledHolder) {
  const auto name = unique_name();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    auto guard = platform::SingleInstance::acquire(name);
    char c = guard ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_FALSE(platform::SingleInstance::acquire(name).has_value());
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(platform::SingleInstance::acquire(name).has_value());
  close(ready[0]);
  close(ready[1]);
}

// Without a runtime folder, the lock lives in a folder of this user's own inside a private
// temporary folder standing in for the shared one.
class WithoutRuntimeFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& [name, value] : saved_)
      if (const char* v = std::getenv(name)) value = v;
    char pattern[] = "/tmp/vantorra-shared-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    shared_ = pattern;
    ::chmod(pattern, 01777);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", pattern, 1);
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value)
        ::setenv(name, value->c_str(), 1);
      else
        ::unsetenv(name);
    }
    std::filesystem::remove_all(shared_);
  }
  std::filesystem::path own_folder() const {
    return shared_ / ("vantorra-" + std::to_string(getuid()));
  }

  std::filesystem::path shared_;

 private:
  std::pair<const char*, std::optional<std::string>> saved_[2] = {{"XDG_RUNTIME_DIR", {}},
                                                                  {"TMPDIR", {}}};
};

// A lock file under the guard's name in the shared folder, made and held by someone else, neither
// blocks this user nor is used by this user.
TEST_F(WithoutRuntimeFolder, AnotherUsersLockInTheSharedFolderIsNotOurs) {
  const auto name = unique_name();
  const auto planted = shared_ / (name + ".lock");
  const int other = ::open(planted.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(::fchown(other, 65534, 65534), 0);
  }

  auto guard = platform::SingleInstance::acquire(name);
  ASSERT_TRUE(guard.has_value());
  EXPECT_TRUE(guard->holds_lock());
  EXPECT_EQ(acquire_in_child(name), 1);
  ::close(other);

  struct stat st {};
  ASSERT_EQ(::lstat(own_folder().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_TRUE(std::filesystem::exists(own_folder() / (name + ".lock")));
}

// A folder under our folder's name that others may enter, that another user owns, or that is a
// link is not used: start-up goes on unguarded rather than lock where another user can interfere.
TEST_F(WithoutRuntimeFolder, AFolderThatIsNotThisUsersAloneIsNotUsed) {
  struct Row {
    const char* name;
    mode_t mode;
    bool other_owner;
    bool link;
  };
  const Row rows[] = {{"open to all", 0777, false, false},
                      {"readable by the group", 0750, false, false},
                      {"another user's", 0700, true, false},
                      {"a link to a private folder", 0700, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.other_owner && geteuid() != 0) continue;  // only root can give a folder away
    std::filesystem::remove_all(own_folder());
    const auto target = row.link ? shared_ / "elsewhere" : own_folder();
    std::filesystem::remove_all(target);
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(target.c_str(), row.mode), 0);
    if (row.other_owner) {
      ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    if (row.link) std::filesystem::create_directory_symlink(target, own_folder());

    const auto name = unique_name();
    auto guard = platform::SingleInstance::acquire(name);
    ASSERT_TRUE(guard.has_value());
    EXPECT_FALSE(guard->holds_lock());
    EXPECT_FALSE(std::filesystem::exists(target / (name + ".lock")));
  }
}

}  // namespace
