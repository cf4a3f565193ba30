// New connections beside hundreds of busy ones: the first request of each is answered promptly.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "tests/sim/raw_peer.hpp"

namespace {

using namespace std::chrono_literals;
using sim_test::RawPeer;

// 512 stream connections receive market data all the time; each new connection's first request
// must still be answered promptly.
TEST(Listener, NewConnectionsAreServedBesideBusyOnes) {
#if defined(__SANITIZE_ADDRESS__)
  // Under the sanitizer, with the other tests beside it, latency says nothing of the service.
  GTEST_SKIP() << "response latency is not meaningful under AddressSanitizer";
#endif
  test_support::SimProcess sim({"--quiet", "--tick-ms", "20"});
  std::vector<std::unique_ptr<RawPeer>> busy;
  for (int i = 0; i < 512; ++i) {
    busy.push_back(std::make_unique<RawPeer>(sim.port()));
    ASSERT_TRUE(busy.back()->upgrade());
    busy.back()->authenticate(sim, {"markets:87:book:spread", "markets:87:orderbook:deltas",
                                    "markets:579:book:spread", "markets:65:summary"});
  }
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    std::vector<pollfd> fds;
    for (auto& peer : busy) fds.push_back({peer->fd(), POLLIN, 0});
    char buffer[65536];
    while (!stop) {
      if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
      for (pollfd& p : fds)
        if (p.revents & POLLIN) ::recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    }
  });

  // A round of first requests one after another; its p99.9 in milliseconds.
  auto round = [&]() -> double {
    std::vector<double> latencies_ms;
    for (int i = 0; i < 1000; ++i) {
      const auto start = std::chrono::steady_clock::now();
      RawPeer peer(sim.port());
      peer.send("GET /_sim/stream-stats HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
      const std::string head = peer.receive(5000ms);
      latencies_ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      if (!head.starts_with("HTTP/1.1 200")) ADD_FAILURE() << head;
    }
    std::sort(latencies_ms.begin(), latencies_ms.end());
    const double p999 = latencies_ms[latencies_ms.size() * 999 / 1000];
    std::printf("first request beside 512 live connections: p50 %.2f ms, p99.9 %.2f ms\n",
                latencies_ms[latencies_ms.size() / 2], p999);
    return p999;
  };
  // A machine shared with other work can stall any process for a moment; a service that makes
  // new connections wait does so in every round.
  double best = round();
  for (int again = 0; again < 2 && best > 100.0; ++again) best = std::min(best, round());
  stop = true;
  reader.join();
  EXPECT_LE(best, 100.0);
}

}  // namespace
