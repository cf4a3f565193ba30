// The market REST API answered over raw HTTP, checked against the shapes the client reads.
#include <gtest/gtest.h>

#include "tests/sim/sim_client.hpp"

namespace {

using sim_test::json_of;

// One service and one sign-in serve all tests here, so a test must not leave changes behind that
// another would notice. The members are static because gtest's suite hooks are static and run
// outside any test object.
class RestApi : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without a second factor, the password alone yields a full session.
    sim_ = new test_support::SimProcess({"--demo-mfa", "none", "--quiet"});
    cookie_ = new std::string(sim_test::signed_in(*sim_).header());
  }
  static void TearDownTestSuite() {
    delete cookie_;
    delete sim_;
  }
  // Fetches a path under /v2 and unwraps its envelope, whose sole key must be "result". Fatal
  // assertions need a void function, so a bad status is only recorded here; a body that is not
  // JSON or lacks the key then throws and fails the test.
  static nlohmann::json result(const std::string& path) {
    const auto reply = sim_->get("/v2" + path, {*cookie_});
    EXPECT_EQ(reply.status, 200) << path << ": " << reply.body;
    const auto json = json_of(reply);
    EXPECT_EQ(json.size(), 1u);
    return json.at("result");
  }
  // Looks at the type and the characters only: "-12.5" passes, while "1e5", an empty string and
  // the bare number 12.5 do not.
  static bool is_decimal(const nlohmann::json& value) {
    if (!value.is_string()) return false;
    const auto text = value.get<std::string>();
    return !text.empty() && text.find_first_not_of("-0123456789.") == std::string::npos;
  }
  static test_support::SimProcess* sim_;
  static std::string* cookie_;
};
test_support::SimProcess* RestApi::sim_ = nullptr;
std::string* RestApi::cookie_ = nullptr;

TEST_F(RestApi, MarketListAndRanking) {
  const auto markets = result("/markets");
  ASSERT_GE(markets.size(), 50u);
  // The flags gather over the whole list; one inactive market and one slug without a colon are
  // enough.
  bool inactive = false, without_colon = false;
  for (const auto& m : markets) {
    ASSERT_TRUE(m.at("id").is_number_unsigned());
    ASSERT_TRUE(m.at("exchange").at("name").is_string());
    ASSERT_TRUE(m.at("instrument").at("base").at("symbol").is_string());
    ASSERT_TRUE(m.at("instrument").at("quote").at("symbol").is_string());
    inactive |= !m.at("active").get<bool>();
    without_colon |= m.at("slug").get<std::string>().find(':') == std::string::npos;
  }
  EXPECT_TRUE(inactive);
  EXPECT_TRUE(without_colon);
  // The ranking is a bare array, and its first entry must be 87, the market whose book and trades
  // are read below.
  const auto ranking = result("/vtix/series-search-rankings");
  ASSERT_TRUE(ranking.is_array());
  EXPECT_EQ(ranking.at(0), 87);
}

TEST_F(RestApi, OrderBookIsSortedWithStringPricesAndASeqNumber) {
  const auto book = result("/markets/87/orderbook");
  const auto& asks = book.at("asks");
  const auto& bids = book.at("bids");
  // The equal sizes asserted here let one index walk both sides in the loop.
  ASSERT_EQ(asks.size(), 300u);
  ASSERT_EQ(bids.size(), 300u);
  EXPECT_TRUE(book.at("seqNum").is_number_unsigned());
  for (std::size_t i = 0; i < asks.size(); ++i) {
    ASSERT_TRUE(is_decimal(asks[i][0]) && is_decimal(asks[i][1]));
    // Asks must rise and bids must fall strictly, so the best price is at index 0 and no price
    // appears twice. The strings are compared as numbers, because as text "9.5" would come after
    // "10.1".
    if (i) {
      ASSERT_GT(std::stod(asks[i][0].get<std::string>()),
                std::stod(asks[i - 1][0].get<std::string>()));
      ASSERT_LT(std::stod(bids[i][0].get<std::string>()),
                std::stod(bids[i - 1][0].get<std::string>()));
    }
  }
  // The best bid has to stay below the best ask, or the book would be crossed.
  EXPECT_LT(std::stod(bids[0][0].get<std::string>()), std::stod(asks[0][0].get<std::string>()));

  // The limit applies to each side, not to the sum of both.
  const auto top = result("/markets/87/orderbook?limit=1");
  EXPECT_EQ(top.at("asks").size(), 1u);
  EXPECT_EQ(top.at("bids").size(), 1u);
}

TEST_F(RestApi, TradesAreOldestFirst) {
  const auto trades = result("/markets/87/trades?limit=1000");
  ASSERT_LE(trades.size(), 1000u);
  for (std::size_t i = 0; i < trades.size(); ++i) {
    const auto& t = trades[i];
    ASSERT_TRUE(t.at("t").is_number_integer());
    ASSERT_TRUE(is_decimal(t.at("p")));
    ASSERT_TRUE(t.at("s") == "b" || t.at("s") == "s");
    // Equal times are allowed, as several trades can fall on the same timestamp.
    if (i) {
      ASSERT_GE(t.at("t").get<std::int64_t>(), trades[i - 1].at("t").get<std::int64_t>());
    }
  }
}

TEST_F(RestApi, CandlesOfAllThirteenIntervals) {
  // Lengths are in seconds: 4h is 4 * 3600 = 14400 and 1w is 7 * 86400 = 604800.
  const std::pair<const char*, std::int64_t> intervals[] = {
      {"1m", 60},    {"3m", 180},    {"5m", 300},   {"15m", 900},  {"30m", 1800},
      {"1h", 3600},  {"2h", 7200},   {"4h", 14400}, {"6h", 21600}, {"12h", 43200},
      {"1d", 86400}, {"3d", 259200}, {"1w", 604800}};
  // One request asks for all intervals as a comma-separated path segment, and the reply is keyed
  // by the same names.
  const auto candles = result("/markets/65/ohlc/1m,3m,5m,15m,30m,1h,2h,4h,6h,12h,1d,3d,1w");
  ASSERT_EQ(candles.size(), 13u);
  for (auto [key, length] : intervals) {
    const auto& list = candles.at(key);
    ASSERT_FALSE(list.empty()) << key;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto& c = list[i];
      ASSERT_EQ(c.size(), 8u);
      // A candle is an array read by position: start and end time first, then six decimal strings.
      // End minus start must be exactly the interval, also for the newest candle.
      ASSERT_EQ(c[1].get<std::int64_t>() - c[0].get<std::int64_t>(), length) << key;
      for (int k = 2; k < 8; ++k) ASSERT_TRUE(is_decimal(c[k])) << key;
      if (i) {
        // Starts must rise strictly, but a gap between two candles is accepted.
        ASSERT_GT(c[0].get<std::int64_t>(), list[i - 1][0].get<std::int64_t>());
      }
    }
  }
}

TEST_F(RestApi, SummaryAndLiquidityAreStrings) {
  const auto summary = result("/markets/5/summary/24h");
  for (const char* key : {"last", "low", "high"})
    EXPECT_TRUE(is_decimal(summary.at("price").at(key))) << key;
  EXPECT_TRUE(is_decimal(summary.at("price").at("change").at("percentage")));
  EXPECT_TRUE(is_decimal(summary.at("price").at("change").at("absolute")));
  EXPECT_TRUE(is_decimal(summary.at("volumeBase")));
  EXPECT_TRUE(is_decimal(summary.at("volumeQuote")));
  // The change is a fraction of one, not a percentage.
  EXPECT_LT(std::abs(std::stod(summary["price"]["change"]["percentage"].get<std::string>())), 1.0);

  // The reply nests side, then unit, then the text key "100"; a missing level makes at throw,
  // which fails the test.
  const auto liquidity = result("/markets/5/book/liquidity");
  for (const char* side : {"bid", "ask"})
    for (const char* unit : {"base", "quote"})
      EXPECT_TRUE(is_decimal(liquidity.at(side).at(unit).at("100")));
}

TEST_F(RestApi, RefusesWithoutSessionAndAnswers404ForUnknownMarkets) {
  EXPECT_EQ(sim_->get("/v2/markets").status, 403);
  // A made-up token is answered just like a missing one.
  EXPECT_EQ(sim_->get("/v2/markets", {"Cookie: vt_session_token=forged"}).status, 403);
  // In order: an unknown id, a known id written with a leading zero, which must not be read as 87,
  // and an unknown resource of a known market.
  for (const char* path :
       {"/v2/markets/1/orderbook", "/v2/markets/087/trades", "/v2/markets/87/nothing"})
    EXPECT_EQ(sim_->get(path, {*cookie_}).status, 404) << path;
  // The path exists here, so the unreadable limit is a bad request rather than a 404.
  EXPECT_EQ(sim_->get("/v2/markets/87/trades?limit=x", {*cookie_}).status, 400);
}

}  // namespace
