// The per-market requests, the snapshot tasks and the market list against a scripted peer.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "data/environment.hpp"
#include "data/market.hpp"
#include "data/market_data.hpp"
#include "data/snapshot.hpp"
#include "tests/data/http_peer.hpp"
#include "tests/support/run_task.hpp"

namespace data {
namespace {

namespace asio = boost::asio;
using namespace test;  // the scripted HTTP peer
using test_support::run;

// A fixed client name, version and token. The requests turn the first two into the User-Agent
// header, which PathsAndResults checks.
ClientIdentity identity() {
  ClientIdentity id{"VantorraDesktop", "0.2.2", {}};
  id.token.token = Secret(std::string_view("tok"));
  return id;
}

// The API address carries the /v2 prefix and the web address does not, so the targets the peer
// sees begin with /v2.
environment::Addresses addresses_of(const HttpPeer& peer) {
  return {peer.base() + "/v2", peer.base(), ""};
}

// Runs the six snapshot tasks against one peer and feeds each result to the store, as a caller
// would. The peer matches targets exactly and answers 404 to the rest, so a wrong path or query
// shows up as a missing value below.
TEST(Endpoints, PathsAndResults) {
  HttpPeer peer([](const SeenRequest& r) {
    if (r.target == "/v2/markets/42/orderbook")
      return Answer{reply(200, R"({"result":{"asks":[["2","1"]],"bids":[["1","1"]],"seqNum":9}})")};
    // The spread needs only the best price on each side, so it asks for one level. This reply has
    // no seqNum, and the task must do without it.
    if (r.target == "/v2/markets/42/orderbook?limit=1")
      return Answer{reply(200, R"({"result":{"asks":[["2","1"]],"bids":[["1","1"]]}})")};
    if (r.target == "/v2/markets/42/trades?limit=1000")
      return Answer{reply(200, R"({"result":[[1,"1","1","b"]]})")};
    if (r.target == "/v2/markets/42/ohlc/1m,3m,5m,15m,30m,1h,2h,4h,6h,12h,1d,3d,1w")
      return Answer{reply(200, R"({"result":{"1h":[[0,60,"1","1","1","1","1","1"]],"1d":[]}})")};
    if (r.target == "/v2/markets/42/summary/24h")
      return Answer{reply(200, R"({"result":[["1","1","1",["1","1"]],"1","2"]})")};
    if (r.target == "/v2/markets/42/book/liquidity")
      return Answer{reply(200, R"({"result":[[["1"],["2"]],[["3"],["4"]]]})")};
    return Answer{reply(404)};
  });
  MarketId market{42};
  MarketData store;
  auto before = std::chrono::system_clock::now();
  const SnapshotFetch tasks[] = {fetched_order_book, fetched_trades,    fetched_candles,
                                 fetched_summary,    fetched_liquidity, fetched_spread};
  for (SnapshotFetch task : tasks) {
    Fetched fetched = run(task(addresses_of(peer), identity(), market));
    // A result names its market itself, so the store can file it without knowing which task made
    // it.
    EXPECT_EQ(fetched.market, market);
    store.update(std::move(fetched).into_update());
  }
  auto after = std::chrono::system_clock::now();
  EXPECT_EQ(store.order_book(market).loaded()->seq_num, 9);
  EXPECT_EQ(store.order_book(market).loaded()->market, market);
  EXPECT_EQ(store.trades(market).loaded()->size(), 1u);
  // The reply has candles for 1h and an empty list for 1d. The empty interval is kept, which makes
  // two.
  EXPECT_EQ(store.candles(market).loaded()->intervals.size(), 2u);
  EXPECT_EQ(store.summary(market).loaded()->volumeQuote, 2);
  EXPECT_EQ(store.liquidity(market).loaded()->ask.quote.within_100bp, 4);
  ASSERT_NE(store.spread(market), nullptr);
  // The order book reply carries no time, so the spread is stamped on the client, between the two
  // clock readings taken around the tasks.
  auto time = store.spread(market)->back().time;
  EXPECT_GE(time, before);
  EXPECT_LE(time, after);
  for (const SeenRequest& r : peer.requests()) {
    EXPECT_EQ(r.header("User-Agent"), "VantorraDesktop/0.2.2") << r.target;
    EXPECT_EQ(r.count("Cookie"), 1) << r.target;
  }
}

TEST(Endpoints, FailuresTravelInsideTheResult) {
  int refused_port;
  {
    // The peer is destroyed at the end of this block. Its port was in use a moment ago and now has
    // no listener, so connecting to it is refused.
    HttpPeer gone([](const SeenRequest&) { return Answer{}; });
    refused_port = gone.port();
  }
  std::string base = "http://127.0.0.1:" + std::to_string(refused_port);
  Fetched fetched = run(fetched_candles({base + "/v2", base, ""}, identity(), MarketId{5}));
  auto& candles = std::get<Fetched::Candles>(fetched.value);
  // The task itself completes normally, and the failure sits in the result together with its
  // market. That is how the store can mark the candles of market 5 as failed.
  ASSERT_FALSE(candles.result);
  EXPECT_TRUE(candles.result.error().request_error().is<RequestError::NetworkUnreachable>());
  MarketData store;
  // Keeps whatever the update writes about the failure out of the test output.
  testing::internal::CaptureStderr();
  store.update(std::move(fetched).into_update());
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(store.candles(MarketId{5}).failed());

  // Three kinds of failure: a 403 becomes BadStatus, a 404 becomes Unknown with a fixed text, and
  // a successful reply with no asks fails because a spread needs both sides.
  HttpPeer peer([](const SeenRequest& r) {
    if (r.target.ends_with("summary/24h")) return Answer{reply(403, "no")};
    if (r.target.ends_with("liquidity")) return Answer{reply(404)};
    return Answer{reply(200, R"({"result":{"asks":[],"bids":[["1","1"]]}})")};
  });
  auto summary = std::get<Fetched::Summary>(
      run(fetched_summary(addresses_of(peer), identity(), MarketId{5})).value);
  EXPECT_TRUE(summary.result.error().request_error().is<RequestError::BadStatus>());
  auto liquidity = std::get<Fetched::Liquidity>(
      run(fetched_liquidity(addresses_of(peer), identity(), MarketId{5})).value);
  EXPECT_EQ(liquidity.result.error().request_error().get<RequestError::Unknown>()->text,
            "unexpected status");
  auto spread = std::get<Fetched::Spread>(
      run(fetched_spread(addresses_of(peer), identity(), MarketId{5})).value);
  EXPECT_EQ(std::get<OrderBookError::MissingSide>(spread.result.error().value).side, Side::Ask);
}

TEST(MarketList, FetchAllJoinsListAndRanking) {
  HttpPeer peer([](const SeenRequest& r) {
    if (r.target == "/v2/markets")
      return Answer{reply(
          200,
          R"({"result":[[3,"ex:btc-perpetual",["Ex"],[["btc"],["usd"]],true],[5,"ex:eth",["Ex"],[["eth"],["usd"]],true],[6,"nocolon",["Ex"],[["x"],["y"]],true]]})")};
    if (r.target == "/v2/vtix/series-search-rankings")
      return Answer{reply(200, R"({"result":[5]})")};
    return Answer{reply(404)};
  });
  auto catalogue = run(market::fetch_all(addresses_of(peer), identity()));
  ASSERT_TRUE(catalogue);
  EXPECT_EQ(catalogue->size(), 2u);
  // The rank is the position in the ranking reply, counted from 0. Market 5 is its only entry.
  EXPECT_EQ(catalogue->at(MarketId{5}).rank, 0u);
  EXPECT_EQ(catalogue->at(MarketId{3}).fmt(), "ex BTC-PERP");
  EXPECT_EQ(peer.requests().size(), 2u);
}

TEST(MarketList, EitherFailureEndsTheFetch) {
  struct Case {
    int list_status;
    int ranking_status;
    // The position of the expected error in the RequestError variant, or -1 for success. Adding or
    // reordering alternatives there shifts these numbers.
    int expected_index;
  };
  for (auto [list_status, ranking_status, expected] :
       {Case{403, 200, 6}, Case{200, 500, 9}, Case{200, 200, -1}}) {
    SCOPED_TRACE(testing::Message() << list_status << " " << ranking_status);
    HttpPeer peer([&](const SeenRequest& r) {
      // Both bodies are valid empty lists, so the status alone decides the outcome. With 200 for
      // both, an empty catalogue is a success.
      if (r.target == "/v2/markets") return Answer{reply(list_status, R"({"result":[]})")};
      return Answer{reply(ranking_status, R"({"result":[]})")};
    });
    auto catalogue = run(market::fetch_all(addresses_of(peer), identity()));
    if (expected < 0) {
      ASSERT_TRUE(catalogue);
      EXPECT_TRUE(catalogue->empty());
      continue;
    }
    ASSERT_FALSE(catalogue);
    EXPECT_EQ(static_cast<int>(catalogue.error().request_error().value.index()), expected);
  }
}

TEST(MarketList, StalledPartnerIsAbandonedOnFailure) {
  HttpPeer peer([](const SeenRequest& r) {
    // The head has no closing blank line and the connection stays open, so the client would wait
    // for the rest of this reply.
    if (r.target == "/v2/markets") return Answer{"HTTP/1.1 200 OK\r\n", true};  // never finishes
    return Answer{reply(500)};
  });
  auto catalogue = run(market::fetch_all(addresses_of(peer), identity()));
  ASSERT_FALSE(catalogue);
  EXPECT_TRUE(catalogue.error().request_error().is<RequestError::Unknown>());
  // Returning the error is not enough: the stalled request must be dropped too. The peer sees that
  // as its connection being closed, within five seconds.
  EXPECT_TRUE(peer.wait_client_closed(std::chrono::seconds(5)));
}

}  // namespace
}  // namespace data
