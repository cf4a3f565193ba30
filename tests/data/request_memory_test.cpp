// What a hostile service's replies cost the client in resident memory and in log: a gzip bomb or
// an oversized body for the market list, and a packed error body for the stream grant on every
// attempt. Resident sizes mean nothing under the sanitizers; this runs in the build without them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "data/market.hpp"
#include "data/request.hpp"
#include "tests/data/stream_client/harness.hpp"
#include "tests/support/run_task.hpp"

namespace stream::test {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// This process's resident size and its peak since the last reset_peak().
struct Resident {
  std::size_t now = 0;
  std::size_t peak = 0;
};

Resident resident() {
  std::ifstream status("/proc/self/status");
  Resident r;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) r.now = std::stoull(line.substr(6)) * 1024;
    if (line.starts_with("VmHWM:")) r.peak = std::stoull(line.substr(6)) * 1024;
  }
  return r;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Standard error goes to a file while it lives, so that what is written can be counted without
// holding it in memory.
class StderrToFile {
 public:
  StderrToFile() : path_(testing::TempDir() + "request_memory_stderr") {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    ::close(file);
  }
  ~StderrToFile() {
    restore();
    std::remove(path_.c_str());
  }
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  std::size_t bytes() const {
    struct stat info {};
    return ::stat(path_.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
  }
  std::string text() const {
    std::ifstream file(path_);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

 private:
  std::string path_;
  int saved_ = -1;
};

void print(const char* what, const Resident& before, const Resident& after) {
  std::printf("%s: resident %zu MiB -> %zu MiB, peak %zu MiB (+%zu MiB)\n", what, before.now / kMiB,
              after.now / kMiB, after.peak / kMiB, (after.peak - before.now) / kMiB);
}

class HostileReplies : public testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "resident size is not meaningful under AddressSanitizer";
#endif
    sim_ = start_service();
    identity_ = signed_in(*sim_);
  }
  void TearDown() override { data::environment::set_transport({}); }

  std::unique_ptr<test_support::SimProcess> sim_;
  data::ClientIdentity identity_;
};

TEST_F(HostileReplies, AMarketListBombOrOversizedListCostsLessThanItsLimit) {
  const auto addresses = addresses_of(*sim_);
  // A first list, so that what the first exchange allocates for good is in place.
  ASSERT_TRUE(test_support::run(data::market::fetch_all(addresses, identity_)));
  const struct {
    const char* name;
    const char* fault;
    const char* refusal;
  } cases[] = {
      {"a gzip bomb of 256 MiB", R"("body_bytes":268435456,"gzip":true)", "unpacked to more than"},
      {"a plain list of 64 MiB", R"("body_bytes":67108864)", "larger than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim_->set_faults(std::string(R"({"routes":[{"path":"/v2/markets","method":"GET",)") + c.fault +
                     "}]}");
    reset_peak();
    const Resident before = resident();
    auto result = test_support::run(data::market::fetch_all(addresses, identity_));
    const Resident after = resident();
    print(c.name, before, after);
    ASSERT_FALSE(result);
    const auto* failed = result.error().request_error().get<data::RequestError::DecodingFailed>();
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->text.find(c.refusal), std::string::npos) << failed->text;
    EXPECT_LT(after.peak - before.now, data::kMarketDataReplyLimit);
    EXPECT_LT(after.now, before.now + data::kMarketDataReplyLimit);
  }
}

// A body without a declared size is only refused once it passes the limit: the buffer it grew
// into costs no more than the limit and a little, however it grew.
TEST_F(HostileReplies, AnUndeclaredMarketListCostsLittleMoreThanItsLimit) {
  const auto addresses = addresses_of(*sim_);
  ASSERT_TRUE(test_support::run(data::market::fetch_all(addresses, identity_)));
  sim_->set_faults(
      R"({"routes":[{"path":"/v2/markets","method":"GET","body_bytes":67108864,"chunked":true}]})");
  reset_peak();
  const Resident before = resident();
  auto result = test_support::run(data::market::fetch_all(addresses, identity_));
  const Resident after = resident();
  print("an undeclared list of 64 MiB", before, after);
  ASSERT_FALSE(result);
  const auto* failed = result.error().request_error().get<data::RequestError::DecodingFailed>();
  ASSERT_TRUE(failed);
  EXPECT_NE(failed->text.find("larger than"), std::string::npos) << failed->text;
  EXPECT_LE(after.peak - before.now, data::kMarketDataReplyLimit + 4 * kMiB);
  EXPECT_LT(after.now, before.now + 4 * kMiB);
}

// Every attempt asks for a grant and is refused with 64 MiB of control bytes packed into 64 KiB:
// what they cost in memory and in log stays small, and the log says the same failure less and
// less often.
TEST_F(HostileReplies, APackedGrantRefusalOnEveryAttemptCostsLittleMemoryAndLog) {
  sim_->set_faults(R"({"routes":[{"path":"/internal/stream/auth*","status":400,"body":"\u0001",)"
                   R"("body_bytes":67108864,"gzip":true}]})");
  Harness client(identity_, addresses_of(*sim_));
  client.take_ready();
  StderrToFile log;
  reset_peak();
  const Resident before = resident();
  constexpr int kAttempts = 4;
  for (int i = 0; i < kAttempts; ++i) {
    auto failed = client.next(20'000ms);
    ASSERT_TRUE(failed && is_error<StreamError::ConnectionFailed>(*failed));
  }
  const Resident after = resident();
  log.restore();
  print("four refused grants", before, after);
  std::printf("four refused grants: %zu bytes written to standard error\n", log.bytes());
  EXPECT_LT(after.peak - before.now, 16 * kMiB);
  ASSERT_LT(log.bytes(), 4096u);
  // Said for the first, second and fourth attempt.
  const std::string text = log.text();
  std::size_t reports = 0;
  for (auto at = text.find("] error = "); at != std::string::npos;
       at = text.find("] error = ", at + 1))
    ++reports;
  EXPECT_EQ(reports, 3u) << text;
  EXPECT_NE(text.find("(the same, 4 times in a row)"), std::string::npos) << text;
}

}  // namespace
}  // namespace stream::test
