// The listener under abuse: broken HTTP, more connections than it takes, and no files left.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <memory>

#include "tests/sim/raw_peer.hpp"
#include "tests/support/proc_cpu.hpp"

namespace {

using namespace std::chrono_literals;
using sim_test::RawPeer;

std::string get_request(std::string_view path) {
  return "GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// The reply head that arrives within `limit`.
std::string reply_of(RawPeer& peer, std::chrono::milliseconds limit = 5000ms) {
  std::string bytes;
  peer.wait_for_end(limit, &bytes);
  return bytes;
}

TEST(Listener, MalformedRequestsGetABadRequestReply) {
  test_support::SimProcess sim({"--quiet"});
  const std::string cases[] = {
      "GET / HTTP/1.1\r\nHost: a\r\nno colon here\r\n\r\n",
      "GET / HTTP/1.1\r\nHost: a\r\nContent-Length: many\r\n\r\n", "GET / HTTQ/1.1\r\n\r\n",
      std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03",
                  11),  // a TLS hello on the plain port
  };
  for (const std::string& request : cases) {
    SCOPED_TRACE(request);
    RawPeer peer(sim.port());
    ASSERT_TRUE(peer.send(request));
    const std::string reply = reply_of(peer);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 400")) << reply;
    EXPECT_TRUE(peer.ended());
  }
}

TEST(Listener, RefusesConnectionsPastTheLimitAndDropsSilentOnes) {
  test_support::SimProcess sim({"--quiet", "--max-connections", "4"});
  std::vector<std::unique_ptr<RawPeer>> silent;
  for (int i = 0; i < 4; ++i) silent.push_back(std::make_unique<RawPeer>(sim.port()));
  {
    RawPeer extra(sim.port());
    extra.send(get_request("/_sim/stream-stats"));
    const std::string reply = reply_of(extra);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 503")) << reply;
  }
  // Connections that never ask for anything give their places back.
  for (auto& peer : silent) EXPECT_TRUE(peer->wait_for_end(20s));
  RawPeer later(sim.port());
  later.send(get_request("/_sim/stream-stats"));
  const std::string reply = reply_of(later);
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
}

// Idle websockets that fill every place: a newcomer takes the place of the one idle the longest
// instead of being refused.
TEST(Listener, IdleConnectionsMakeRoomForNewOnes) {
  constexpr int kLimit = 64;
  test_support::SimProcess sim({"--quiet", "--max-connections", std::to_string(kLimit)});
  std::vector<std::unique_ptr<RawPeer>> idle;
  for (int i = 0; i < kLimit; ++i) {
    idle.push_back(std::make_unique<RawPeer>(sim.port()));
    ASSERT_TRUE(idle.back()->upgrade());
  }
  std::this_thread::sleep_for(1500ms);  // idle long enough to give way
  for (int i = 0; i < 4; ++i) {
    RawPeer peer(sim.port());
    peer.send(get_request("/_sim/health"));
    const std::string reply = reply_of(peer);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
  }
  EXPECT_TRUE(idle.front()->wait_for_end(2s)) << "the oldest idle connection is open";
  EXPECT_FALSE(idle.back()->wait_for_end(200ms)) << "the newest idle connection was closed";
}

// After a first request a connection has no longer for the next one than for the first: an
// idle keep-alive connection and one that sends its next request a byte at a time both end.
TEST(Listener, FollowUpRequestsHaveTheFirstRequestsTimeLimit) {
  test_support::SimProcess sim({"--quiet"});
  const std::string keep_alive = "GET /_sim/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  RawPeer idle(sim.port()), trickling(sim.port());
  for (RawPeer* peer : {&idle, &trickling}) {
    ASSERT_TRUE(peer->send(keep_alive));
    const std::string reply = peer->receive(5000ms);
    ASSERT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
  }
  const std::string next = keep_alive + std::string(200, ' ');
  const auto start = std::chrono::steady_clock::now();
  const auto limit = start + 14s;  // the first request's 10 s, and time to notice
  for (std::size_t at = 0;
       std::chrono::steady_clock::now() < limit && !(idle.ended() && trickling.ended()); ++at) {
    if (!trickling.ended()) trickling.send(next.substr(at % next.size(), 1));
    idle.receive(250ms);
    trickling.receive(250ms);
  }
  EXPECT_TRUE(idle.ended()) << "an idle keep-alive connection stayed open";
  EXPECT_TRUE(trickling.ended()) << "a connection sending a byte now and then stayed open";
}

TEST(Listener, WaitsInsteadOfSpinningWhenOutOfFiles) {
  // The service starts with few files allowed; this process keeps its own limit.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::unique_ptr<test_support::SimProcess> sim;
  try {
    sim = std::make_unique<test_support::SimProcess>(std::vector<std::string>{"--quiet"});
  } catch (...) {
    ::setrlimit(RLIMIT_NOFILE, &saved);
    throw;
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);

  std::vector<std::unique_ptr<RawPeer>> peers;
  for (int i = 0; i < 120; ++i) peers.push_back(std::make_unique<RawPeer>(sim->port()));
  std::this_thread::sleep_for(300ms);
  const std::string stat = "/proc/" + std::to_string(sim->pid()) + "/stat";
  const double cpu_before = test_support::cpu_seconds_of(stat);
  std::this_thread::sleep_for(1s);
  const double cpu = test_support::cpu_seconds_of(stat) - cpu_before;
  EXPECT_LT(cpu, 0.3) << "the service spun on accept errors";
  // A health check is answered, if only with a refusal.
  RawPeer check(sim->port());
  check.send(get_request("/_sim/stream-stats"));
  EXPECT_TRUE(reply_of(check).starts_with("HTTP/1.1 ")) << "no answer";
}

}  // namespace
