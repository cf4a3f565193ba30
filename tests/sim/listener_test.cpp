// The listener under abuse: broken HTTP, more connections than it takes, crowds of streams that
// never authenticate, and no files left.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "proto/stream.pb.h"
#include "tests/sim/raw_peer.hpp"
#include "tests/support/eventually.hpp"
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

// A client as the program is one: a grant first, then the stream, authenticated at once with
// `keys` subscribed. The stream when the service accepted the authentication, else null.
std::unique_ptr<RawPeer> connect_as_a_client(const test_support::SimProcess& sim,
                                             const std::vector<std::string>& keys = {}) {
  try {
    const RawPeer::Grant grant = RawPeer::grant(sim);
    auto peer = std::make_unique<RawPeer>(sim.port());
    if (!peer->upgrade()) return nullptr;
    peer->authenticate(grant, keys);
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline && !peer->ended()) {
      bytes += peer->receive(100ms);
      for (const auto& frame : sim_test::take_frames(bytes)) {
        vantorra::wire::StreamMessage answer;
        if (frame.opcode != 0x2 || !answer.ParseFromString(frame.payload) ||
            !answer.has_authentication_result())
          continue;
        if (answer.authentication_result().status() != vantorra::wire::AUTH_STATUS_AUTHENTICATED)
          return nullptr;
        return peer;
      }
    }
  } catch (const std::exception&) {
    // refused: no grant (a refusal is no JSON), or no connection
  }
  return nullptr;
}

// A connection that asks for nothing, once the service has taken it (a refused one is told so at
// once); null when it was refused.
std::unique_ptr<RawPeer> open_silent(std::uint16_t port) {
  auto peer = std::make_unique<RawPeer>(port);
  if (!peer->receive(100ms).empty() || peer->ended()) return nullptr;
  return peer;
}

// A full service makes room by closing what matters least: a connection that has not
// authenticated before an authenticated stream, and never a listener while it is sent market
// data, though it sends nothing itself.
TEST(Listener, AFullServiceClosesWhatMattersLeastFirst) {
  constexpr int kPlaces = 8;
  struct Row {
    const char* name;
    std::vector<std::string> listener_keys;
    bool authenticated_fillers;  // else connections that ask for nothing
  };
  const Row rows[] = {
      {"an idle authenticated stream outlasts idle requests", {}, false},
      {"a listener sent market data outlasts idle authenticated streams",
       {"markets:87:summary", "markets:87:book:spread"},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::SimProcess sim(
        {"--quiet", "--tick-ms", "20", "--max-connections", std::to_string(kPlaces)});
    auto listener = connect_as_a_client(sim, row.listener_keys);
    ASSERT_TRUE(listener);
    std::vector<std::unique_ptr<RawPeer>> fillers;
    for (int i = 1; i < kPlaces; ++i) {
      std::unique_ptr<RawPeer> filler;
      // Retried: the place of a grant's own request may not be free yet.
      ASSERT_TRUE(test_support::eventually(5s, [&] {
        filler = row.authenticated_fillers ? connect_as_a_client(sim) : open_silent(sim.port());
        return filler != nullptr;
      }));
      fillers.push_back(std::move(filler));
    }
    std::this_thread::sleep_for(1500ms);  // all idle long enough to give way, but the listener
    RawPeer newcomer(sim.port());
    newcomer.send(get_request("/_sim/health"));
    const std::string reply = reply_of(newcomer);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
    EXPECT_TRUE(fillers.front()->wait_for_end(2s)) << "the filler idle the longest is open";
    EXPECT_FALSE(listener->wait_for_end(300ms)) << "the listener was closed";
  }
}

// Streams that never authenticate but ping often enough never to look idle, more of them than
// there are places, each opened again as soon as the service closes it, on a thread of their own.
class PingingCrowd {
 public:
  PingingCrowd(std::uint16_t port, int size) : port_(port) {
    for (int i = 0; i < size; ++i) peers_.push_back(open());
    thread_ = std::thread([this] { run(); });
  }
  ~PingingCrowd() {
    stop_ = true;
    thread_.join();
  }
  int reopened() const { return reopened_; }

 private:
  std::unique_ptr<RawPeer> open() {
    try {
      auto peer = std::make_unique<RawPeer>(port_);
      peer->upgrade();
      return peer;
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  void run() {
    const std::string ping = RawPeer::frame(0x89, "still here");
    auto next_ping = std::chrono::steady_clock::now();
    while (!stop_) {
      const bool due = std::chrono::steady_clock::now() >= next_ping;
      if (due) next_ping += 400ms;
      for (auto& peer : peers_) {
        if (peer) peer->receive(0ms);  // what the service sent, read and dropped
        if (!peer || peer->ended()) {
          peer = open();
          ++reopened_;
        } else if (due) {
          peer->send(ping);
        }
      }
      std::this_thread::sleep_for(10ms);
    }
  }

  std::uint16_t port_;
  std::vector<std::unique_ptr<RawPeer>> peers_;
  std::atomic<bool> stop_{false};
  std::atomic<int> reopened_{0};
  std::thread thread_;
};

// Such a crowd holds no more than its share of the places, so a client still gets in, each time.
TEST(Listener, StreamsThatNeverAuthenticateCannotKeepClientsOut) {
  constexpr int kPlaces = 64;
  constexpr int kCrowd = 70;
  constexpr int kAttempts = 10;
  test_support::SimProcess sim({"--quiet", "--max-connections", std::to_string(kPlaces)});
  PingingCrowd crowd(sim.port(), kCrowd);
  std::this_thread::sleep_for(1500ms);  // long enough for an idle place to be given up
  int served = 0;
  for (int i = 0; i < kAttempts; ++i) {
    if (connect_as_a_client(sim)) ++served;
    std::this_thread::sleep_for(300ms);
  }
  std::printf(
      "%d pinging streams that never authenticate, %d places: a client served %d of %d "
      "times (%d streams of the crowd opened again)\n",
      kCrowd, kPlaces, served, kAttempts, crowd.reopened());
  EXPECT_EQ(served, kAttempts);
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
