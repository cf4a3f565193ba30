#include "src/crash/crash_report.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "data/dashboard/local.hpp"
#include "data/http_exchange.hpp"
#include "platform/folders.hpp"
#include "tests/support/sim_process.hpp"
#include "ui/runtime/asio.hpp"
#include "webauthn/worker_pool.hpp"

namespace {

using namespace std::chrono_literals;

crash::Config config(std::string destination) {
  crash::Config c;
  c.destination = std::move(destination);
  c.release = "d-0.2.2";
  c.environment = "production";
  return c;
}

// The settings of a process about to crash: reports spooled to `spool`, sent to a closed port.
crash::Config spooling_to(std::filesystem::path spool) {
  auto c = config("http://127.0.0.1:9/crash-report");
  c.spool = std::move(spool);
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
    auto guard = crash::init(spooling_to(spool));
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

// The spool is read back whatever earlier builds or a torn write left in it: a record of an older
// build holds the signal alone; a signal out of range leaves the record out, a time out of range
// leaves the time out, and neither is read as some other number.
TEST(CrashReportTest, SpooledRecordsAreReadWithoutMadeUpNumbers) {
  auto dir = std::filesystem::temp_directory_path() / ("crash-read-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto spool = dir / "spool";
  std::ofstream(spool) << "signal 11 1734400000123 d-0.2.2\n"
                          "signal 6\n"
                          "signal 99999999999999999999 5 d-0.2.2\n"
                          "signal 7 99999999999999999999999 d-0.2.2\n"
                          "signal\n"
                          "torn record\n"
                          "\n";
  const auto reports = crash::take_spooled(spool);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].type, "SIGSEGV");
  ASSERT_TRUE(reports[0].unix_seconds.has_value());
  EXPECT_DOUBLE_EQ(*reports[0].unix_seconds, 1734400000.123);
  EXPECT_EQ(reports[0].release, "d-0.2.2");
  EXPECT_EQ(reports[1].type, "SIGABRT");
  EXPECT_FALSE(reports[1].unix_seconds.has_value());
  EXPECT_EQ(reports[1].release, "");
  EXPECT_EQ(reports[2].type, "SIGBUS");
  EXPECT_FALSE(reports[2].unix_seconds.has_value());
  EXPECT_EQ(reports[2].release, "");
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

// The spool's folders, made at the first start of a build with crash reports, are the user's
// alone like the settings folder they share, whatever the umask.
TEST(CrashReportTest, SpoolFoldersAreTheUsersAlone) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("crash-folders-" + std::to_string(getpid()));
  struct Row {
    const char* name;
    fs::path home, config;  // config empty: unset, so the folder is ~/.config
    std::vector<fs::path> made;
  };
  const Row rows[] = {
      {"under HOME",
       root / "home",
       {},
       {root / "home", root / "home/.config", root / "home/.config/vantorra"}},
      {"under XDG_CONFIG_HOME",
       root / "home",
       root / "xdg/config",
       {root / "xdg", root / "xdg/config", root / "xdg/config/vantorra"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(root);
    fs::create_directory(root);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::umask(022);
      ::setenv("HOME", row.home.c_str(), 1);
      row.config.empty() ? ::unsetenv("XDG_CONFIG_HOME")
                         : ::setenv("XDG_CONFIG_HOME", row.config.c_str(), 1);
      auto c = config("http://127.0.0.1:9/crash-report");
      c.spool = platform::roaming_settings_folder().value() / "vantorra" / "crash-spool";
      auto guard = crash::init(c);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    for (const fs::path& folder : row.made) {
      SCOPED_TRACE(folder.string());
      struct stat st {};
      ASSERT_EQ(::stat(folder.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
  }
  fs::remove_all(root);
}

// ---- faults on the threads the program starts ----

[[noreturn]] void wait_for_the_end() {
  for (;;) ::pause();
}

// Each kind of thread the program starts that can be handed work: the row starts one and hands
// it `work`, then waits for the process to end.
struct ThreadKind {
  const char* name;
  void (*run)(std::function<void()> work);
};
const ThreadKind kThreadKinds[] = {
    {"a run-time worker",
     [](std::function<void()> work) {
       auto runtime = ui::Runtime::create({.threads = 1, .blocking_threads = 1}).value();
       boost::asio::post(runtime->core().executor(), work);
       wait_for_the_end();
     }},
    {"the run time's blocking pool",
     [](std::function<void()> work) {
       auto runtime = ui::Runtime::create({.threads = 1, .blocking_threads = 2}).value();
       boost::asio::post(runtime->core().blocking_pool(), work);
       wait_for_the_end();
     }},
    {"a security-key worker",
     [](std::function<void()> work) {
       auto pool = webauthn::WorkerPool::create(1).value();
       auto handle = pool.submit<int>([work] {
         work();
         return 0;
       });
       wait_for_the_end();
     }},
    {"a crash-report sender",
     [](std::function<void()> work) {
       crash::Client client(config("http://127.0.0.1:9/crash-report"), {},
                            [work](auto&, auto&, auto&, auto) {
                              work();
                              return true;
                            });
       client.capture({"error", "x", "y"});
       wait_for_the_end();
     }},
};

// A stack overflow on any of them is recorded like one on the main thread.
TEST(CrashReportTest, StackOverflowOnAnyThreadIsSpooled) {
  auto spool =
      std::filesystem::temp_directory_path() / ("crash-thread-stack-" + std::to_string(getpid()));
  for (const ThreadKind& kind : kThreadKinds) {
    SCOPED_TRACE(kind.name);
    std::filesystem::remove(spool);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto guard = crash::init(spooling_to(spool));
      kind.run([] { recurse(0); });
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    auto reports = crash::take_spooled(spool);
    EXPECT_EQ(reports.size(), 1u) << "the overflow left no record";
    for (const crash::Report& report : reports) EXPECT_EQ(report.type, "SIGSEGV");
  }
  std::filesystem::remove(spool);
}

// The terminate handler is the process's: an exception that leaves any of them is reported.
TEST(CrashReportTest, UncaughtExceptionOnAnyThreadIsReported) {
  test_support::SimProcess sim;
  for (const ThreadKind& kind : kThreadKinds) {
    SCOPED_TRACE(kind.name);
    sim.reset();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto guard = crash::init(config(sim.web_base() + "/crash-report/1"));
      kind.run([] { throw std::range_error("out of range"); });
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    std::vector<std::string> types;
    for (const auto& request : nlohmann::json::parse(sim.get("/_sim/requests").body))
      if (request["target"] == "/crash-report/1") {
        auto e = nlohmann::json::parse(request["body"].get<std::string>());
        types.push_back(e["exception"]["values"][0]["type"]);
      }
    EXPECT_EQ(types, std::vector<std::string>{"std::range_error"});
  }
}

// Every thread the program's parts start has an alternate signal stack, the pools whose
// threads a library starts included: each thread is asked, by a signal whose handler runs on
// that stack when there is one.
std::atomic<pid_t> g_asked{0};
std::atomic<int> g_answer{0};  // 0: none yet, 1: on an alternate stack, 2: on its own stack

extern "C" void answer_probe(int) {
  if (static_cast<pid_t>(::syscall(SYS_gettid)) != g_asked.load()) return;
  stack_t current{};
  ::sigaltstack(nullptr, &current);
  g_answer = (current.ss_flags & SS_ONSTACK) ? 1 : 2;
}

TEST(CrashReportTest, EveryThreadTheProgramStartsHasASignalStack) {
  namespace fs = std::filesystem;
  const fs::path config_home =
      fs::temp_directory_path() / ("crash-probe-" + std::to_string(getpid()));
  ::setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
  // The run time's workers and blocking pool, the transfer thread, the settings writer, a
  // security-key pool and the crash-report sender.
  auto runtime = ui::Runtime::create({.threads = 2, .blocking_threads = 2}).value();
  auto executor = runtime->core().executor();
  data::detail::Exchange exchange;
  exchange.url = "http://127.0.0.1:9/";
  auto http = boost::asio::co_spawn(executor, data::detail::perform(std::move(exchange)),
                                    boost::asio::use_future);
  auto saved = boost::asio::co_spawn(executor, dashboard::Local::save({}), boost::asio::use_future);
  ASSERT_EQ(http.wait_for(10s), std::future_status::ready);
  ASSERT_EQ(saved.wait_for(10s), std::future_status::ready);
  auto pool = webauthn::WorkerPool::create(2).value();
  crash::Client client(config("http://127.0.0.1:9/crash-report"), {},
                       [](auto&, auto&, auto&, auto) { return true; });

  struct sigaction action {};
  action.sa_handler = &answer_probe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK | SA_RESTART;
  struct sigaction saved_action {};
  ASSERT_EQ(sigaction(SIGUSR2, &action, &saved_action), 0);
  // A thread asked before it has run its first line answers from its own stack: it is asked
  // again for a while.
  auto answer_of = [](pid_t tid) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    int answer = 0;
    while (answer != 1 && std::chrono::steady_clock::now() < deadline) {
      g_answer = 0;
      g_asked = tid;
      if (::syscall(SYS_tgkill, getpid(), tid, SIGUSR2) != 0) return 1;  // ended meanwhile
      while (g_answer == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
      answer = g_answer;
      if (answer != 1) std::this_thread::sleep_for(10ms);
    }
    return answer;
  };
  std::size_t asked = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
    const pid_t tid = std::stoi(entry.path().filename().string());
    if (tid == getpid()) continue;  // the main thread is the crash handlers' to prepare
    EXPECT_EQ(answer_of(tid), 1) << "thread " << tid << " has no alternate signal stack";
    ++asked;
  }
  g_asked = 0;
  sigaction(SIGUSR2, &saved_action, nullptr);
  EXPECT_GE(asked, 9u);  // 2 + 2 of the run time, transfer, writer, 2 key workers, sender
  fs::remove_all(config_home);
}

}  // namespace
