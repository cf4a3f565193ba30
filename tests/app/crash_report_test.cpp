#include "src/crash/crash_report.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/support/sim_process.hpp"

namespace {

using namespace std::chrono_literals;

crash::Config config(std::string destination) {
  crash::Config c;
  c.destination = std::move(destination);
  c.release = "d-0.2.2";
  c.environment = "production";
  return c;
}

TEST(CrashReportTest, EnvelopeCarriesTheConfiguration) {
  auto e = crash::envelope(config("http://x/crash-report"), {"fatal", "SIGSEGV", "fatal signal"},
                           "00ff", 12.5);
  EXPECT_EQ(e["release"], "d-0.2.2");
  EXPECT_EQ(e["environment"], "production");
  EXPECT_EQ(e["event_id"], "00ff");
  EXPECT_EQ(e["level"], "fatal");
  EXPECT_EQ(e["exception"]["values"][0]["type"], "SIGSEGV");
}

TEST(CrashReportTest, ProxiesFromTheEnvironment) {
  struct Row {
    const char* name;
    std::map<std::string, std::string> env;
    std::string http, https;
  };
  const Row rows[] = {
      {"none", {}, "", ""},
      {"upper case first",
       {{"HTTP_PROXY", "http://a"}, {"http_proxy", "http://b"}},
       "http://a",
       "http://a"},
      {"lower case", {{"http_proxy", "http://b"}}, "http://b", "http://b"},
      {"https own",
       {{"HTTP_PROXY", "http://a"}, {"https_proxy", "http://s"}},
       "http://a",
       "http://s"},
      {"HTTPS before https",
       {{"HTTPS_PROXY", "http://S"}, {"https_proxy", "http://s"}},
       "",
       "http://S"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto p = crash::proxies_from_environment([&](const char* name) -> const char* {
      auto it = row.env.find(name);
      return it == row.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(p.http, row.http);
    EXPECT_EQ(p.https, row.https);
    EXPECT_EQ(&p.for_url("https://host/x"), &p.https);
    EXPECT_EQ(&p.for_url("http://host/x"), &p.http);
  }
}

TEST(CrashReportTest, ClientSendsQueuedReportsBeforeClosing) {
  std::mutex m;
  std::vector<std::string> sent;
  crash::Client client(config("http://127.0.0.1:1/crash-report"), {},
                       [&](auto&, auto&, auto& body, auto) {
                         std::lock_guard lock(m);
                         sent.push_back(body);
                         return true;
                       });
  client.capture({"fatal", "std::bad_alloc", "uncaught exception"});
  client.capture({"fatal", "SIGBUS", "fatal signal"});
  EXPECT_TRUE(client.close(2s));
  EXPECT_EQ(sent.size(), 2u);
}

TEST(CrashReportTest, CloseGivesUpAfterItsTimeout) {
  // The sender outlives the test once the client gives up on it, so it owns its flag.
  auto release = std::make_shared<std::atomic<bool>>(false);
  crash::Client client(config("http://127.0.0.1:1/crash-report"), {},
                       [release](auto&, auto&, auto&, auto) {
                         while (!*release) std::this_thread::sleep_for(1ms);
                         return true;
                       });
  client.capture({"fatal", "x", "y"});
  EXPECT_FALSE(client.close(50ms));
  *release = true;
}

TEST(CrashReportTest, EmptyDestinationIsOff) {
  int calls = 0;
  crash::Client client(config(""), {}, [&](auto&, auto&, auto&, auto) { return ++calls > 0; });
  EXPECT_FALSE(client.enabled());
  client.capture({"fatal", "x", "y"});
  EXPECT_TRUE(client.close(10ms));
  EXPECT_EQ(calls, 0);
}

TEST(CrashReportTest, PostedAsJsonToTheLocalReceiver) {
  test_support::SimProcess sim;
  crash::Client client(config(sim.web_base() + "/crash-report/1"), {}, crash::curl_sender());
  client.capture({"fatal", "SIGSEGV", "fatal signal"});
  ASSERT_TRUE(client.close(5s));
  auto reports = nlohmann::json::parse(sim.get("/_sim/crash-reports").body);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["content_type"], "application/json");
  EXPECT_EQ(reports[0]["target"], "/crash-report/1");
}

// A fatal signal is recorded in the spool by the handler and read back at the next start.
TEST(CrashReportTest, FatalSignalLandsInTheSpool) {
  auto dir = std::filesystem::temp_directory_path() / ("crash-spool-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  auto spool = dir / "spool";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto c = config("http://127.0.0.1:9/crash-report");
    c.spool = spool;
    auto guard = crash::init(c);
    std::raise(SIGSEGV);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  auto reports = crash::take_spooled(spool);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].type, "SIGSEGV");
  EXPECT_TRUE(crash::take_spooled(spool).empty());  // emptied once read
  EXPECT_EQ(crash::spool_record(11, 1734400000123, "d-0.2.2"), "signal 11 1734400000123 d-0.2.2\n");
  EXPECT_EQ(crash::spool_record(6, 5, "d 1\n2"), "signal 6 5 d12\n");
  std::filesystem::remove_all(dir);
}

// Recurses until the stack runs out; the volatile frame keeps every call's frame on the stack.
volatile bool g_stop_recursing = false;
[[gnu::noinline]] int recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (g_stop_recursing) return frame[0];
  return recurse(depth + 1) + frame[0];
}

double unix_seconds_now() {
  using namespace std::chrono;
  return static_cast<double>(
             duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()) /
         1000;
}

// A stack overflow is recorded too, and a spooled report keeps the time and release of its
// crash rather than taking those of the run that sends it.
TEST(CrashReportTest, StackOverflowIsSpooledWithItsOwnTimeAndRelease) {
  auto dir = std::filesystem::temp_directory_path() / ("crash-stack-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  auto spool = dir / "spool";
  const double before = unix_seconds_now();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto c = config("http://127.0.0.1:9/crash-report");
    c.release = "d-0.1.9";
    c.spool = spool;
    auto guard = crash::init(c);
    _exit(recurse(0));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const double after = unix_seconds_now();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  auto reports = crash::take_spooled(spool);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].type, "SIGSEGV");
  EXPECT_EQ(reports[0].release, "d-0.1.9");
  ASSERT_TRUE(reports[0].unix_seconds.has_value());
  EXPECT_GE(*reports[0].unix_seconds, before);
  EXPECT_LE(*reports[0].unix_seconds, after);
  std::filesystem::remove_all(dir);

  // Sent later by a client of another release, it still names its own time and release.
  std::vector<std::string> sent;
  crash::Client client(config("http://127.0.0.1:1/crash-report"), {},
                       [&](auto&, auto&, auto& body, auto) {
                         sent.push_back(body);
                         return true;
                       });
  client.capture(reports[0]);
  ASSERT_TRUE(client.close(2s));
  ASSERT_EQ(sent.size(), 1u);
  auto e = nlohmann::json::parse(sent[0]);
  EXPECT_EQ(e["release"], "d-0.1.9");
  EXPECT_DOUBLE_EQ(e["timestamp"].get<double>(), *reports[0].unix_seconds);
}

}  // namespace
