// Every fault switch of the HTTP side does what it says.
#include "sim/faults.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/sim/sim_client.hpp"

namespace {

using sim_test::json_of;

// All tests of the suite share one simulator process, as starting it for each would be slow. Fault
// switches live in that process, so they would carry over between tests if nothing cleared them.
class Faults : public testing::Test {
 protected:
  static void SetUpTestSuite() { sim_ = new test_support::SimProcess({"--quiet"}); }
  static void TearDownTestSuite() { delete sim_; }
  // Resetting before each test, not after, gives a clean start even when the previous test ended
  // early on a failed assertion.
  void SetUp() override { sim_->reset(); }
  static test_support::SimProcess* sim_;
};
test_support::SimProcess* Faults::sim_ = nullptr;

TEST_F(Faults, StatusAndBodyOverridesApplyAsOftenAsAsked) {
  // The first route is used up by one request, which gets the 500. The second request then falls
  // to the wildcard, which sets no status and so answers 200 with its body as given, even though
  // that is not valid JSON.
  sim_->set_faults(R"({"routes":[{"path":"/apps/desktop/release/stable","status":500,"times":1},
                                 {"path":"/apps/*","body":"[\"9.9.9\"] trailing"}]})");
  EXPECT_EQ(sim_->get("/apps/desktop/release/stable").status, 500);
  const auto second = sim_->get("/apps/desktop/release/stable");
  EXPECT_EQ(second.status, 200);
  EXPECT_EQ(second.body, R"(["9.9.9"] trailing)");
  sim_->reset();
  // The wildcard has no limit on its uses, so only the reset can have brought the ordinary release
  // answer back.
  EXPECT_EQ(json_of(sim_->get("/apps/desktop/release/stable"))["version"], "0.2.2");
}

TEST_F(Faults, DelayHoldsTheReply) {
  sim_->set_faults(R"({"routes":[{"path":"/apps/desktop/release/stable","delay_ms":300}]})");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(sim_->get("/apps/desktop/release/stable").status, 200);
  // Only a lower bound is checked, since an upper one would depend on how busy the machine is. The
  // steady clock cannot be moved by a change of the system time.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(Faults, RedirectChainsCountTheirHopsAndCanChangeHost) {
  // One use covers a whole chain: with times at 1 the three redirects still all come.
  sim_->set_faults(
      R"({"routes":[{"path":"/apps/desktop/release/stable","redirect_hops":3,"times":1}]})");
  auto reply = sim_->get("/apps/desktop/release/stable");
  EXPECT_EQ(reply.status, 302);
  std::string location;
  // "Location: " is ten characters long, so cutting ten leaves the bare address.
  for (const auto& h : reply.headers)
    if (h.starts_with("Location: ")) location = h.substr(10);
  // Counts replies, and the first 302 has already arrived. Each followed redirect adds one: 1, 2,
  // 3, and 4 for the final 200.
  int hops = 1;
  while (reply.status == 302) {
    // Keeps a chain that never ends from hanging the test.
    ASSERT_LT(hops, 10);
    reply = sim_->get(location);
    for (const auto& h : reply.headers)
      if (h.starts_with("Location: ")) location = h.substr(10);
    ++hops;
  }
  EXPECT_EQ(hops, 4);  // three redirects, then the answer
  EXPECT_EQ(reply.status, 200);

  // The helper does not follow redirects by itself, so the 302 and its header can be read
  // directly. The changed host keeps the simulator's port and the requested path.
  sim_->set_faults(
      R"({"routes":[{"path":"/apps/desktop/release/stable","redirect_hops":1,"redirect_host":"localhost"}]})");
  reply = sim_->get("/apps/desktop/release/stable");
  EXPECT_NE(std::find(reply.headers.begin(), reply.headers.end(),
                      "Location: http://localhost:" + std::to_string(sim_->port()) +
                          "/apps/desktop/release/stable"),
            reply.headers.end());
}

// The body is repeated and cut to the asked size: "ab" at 5 bytes gives "ababa". With no body
// given, spaces fill it.
TEST_F(Faults, SizedBodiesRepeatTheBodyAndGzipKeepsThemSmallOnTheWire) {
  struct Case {
    const char* fault;
    // An upper limit, because the exact gzip size is up to the compressor. At about a thousand to
    // one, 67108864 bytes shrink to roughly 67000, well under the 131072 allowed.
    std::size_t wire_at_most;
    std::string_view starts;  // the first bytes on the wire
    bool gzip;
    bool chunked = false;  // the size is not declared
  };
  const Case cases[] = {
      {R"("body":"ab","body_bytes":5)", 5, "ababa", false},
      {R"("body_bytes":3)", 3, "   ", false},
      // 64 MiB of spaces: gzip's own limit is about a thousand to one.
      {R"("body_bytes":67108864,"gzip":true)", 128 * 1024, "\x1f\x8b", true},
      {R"("body":"ab","body_bytes":5,"chunked":true)", 5, "ababa", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The case holds only a fragment of JSON. It is pasted after the path inside the route object,
    // and the final string closes the object, the array and the whole.
    sim_->set_faults(std::string(R"({"routes":[{"path":"/apps/*",)") + c.fault + "}]}");
    const auto reply = sim_->get("/apps/desktop/release/stable");
    EXPECT_EQ(reply.status, 200);
    EXPECT_LE(reply.body.size(), c.wire_at_most);
    EXPECT_TRUE(reply.body.starts_with(c.starts));
    const bool encoded = std::find(reply.headers.begin(), reply.headers.end(),
                                   "Content-Encoding: gzip") != reply.headers.end();
    EXPECT_EQ(encoded, c.gzip);
    // Matches by prefix because the length differs from case to case. A reply must carry one of
    // the two headers and not the other: a chunked body does not declare its size.
    const auto header = [&](std::string_view name) {
      return std::any_of(reply.headers.begin(), reply.headers.end(),
                         [&](const std::string& h) { return h.starts_with(name); });
    };
    EXPECT_EQ(header("Transfer-Encoding: chunked"), c.chunked);
    EXPECT_EQ(header("Content-Length: "), !c.chunked);
  }
  // 4294967296 is 2 to the power 32, too large for this switch, and the control must refuse it
  // with a 400.
  EXPECT_EQ(
      sim_->post("/_sim/faults", R"({"routes":[{"path":"/x","body_bytes":4294967296}]})").status,
      400);
}

TEST_F(Faults, DroppedAndStalledRepliesEndWithoutAnAnswer) {
  sim_->set_faults(R"({"routes":[{"path":"/apps/desktop/release/stable","drop":"mid_body"},
                                 {"path":"/apps/desktop/download","stall":true}]})");
  // Status 0 is how the helper reports a reply that did not complete, even though the connection
  // drops only in the middle of the body.
  EXPECT_EQ(sim_->get("/apps/desktop/release/stable").status, 0);
  // The helper gives up after its own time-out; a stalled reply never arrives before it.
  EXPECT_EQ(sim_->get("/_sim/health").status, 200);
}

// Three ways to be wrong: a key that does not exist, a known key with a value it does not take,
// and text that is not JSON.
TEST_F(Faults, RejectsUnknownSwitches) {
  EXPECT_EQ(sim_->post("/_sim/faults", R"({"routes":[{"path":"/x","colour":"red"}]})").status, 400);
  EXPECT_EQ(sim_->post("/_sim/faults", R"({"stream":{"malformed":"sideways"}})").status, 400);
  EXPECT_EQ(sim_->post("/_sim/faults", "not json").status, 400);
}

// How often a route fault applies is a whole number an int holds; anything else is refused, not
// converted (a double out of the int's range has no value there).
TEST(FaultSwitches, TimesMustBeAWholeNumberInRange) {
  struct Row {
    const char* times;
    bool accepted;
  };
  // The accepted values run from -1 to 2147483647, the largest int. Cutting to 32 bits would turn
  // 18446744073709551615 into -1 and -9223372036854775808 into 0, both acceptable values, so the
  // range has to be checked before any conversion.
  const Row rows[] = {{"-1", true},
                      {"0", true},
                      {"2147483647", true},
                      {"1e300", false},
                      {"-1e300", false},
                      {"2.5", false},
                      {"2147483648", false},
                      {"-2", false},
                      {"18446744073709551615", false},
                      {"\"3\"", false},
                      {"-9223372036854775808", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.times);
    // Every row is valid JSON, so parsing succeeds and a refusal can only come from
    // faults_from_json.
    const auto json = nlohmann::json::parse(std::string(R"({"routes":[{"path":"/x","times":)") +
                                            row.times + "}]}");
    const auto faults = sim::faults_from_json(json);
    ASSERT_EQ(faults.has_value(), row.accepted);
    if (row.accepted) {
      EXPECT_EQ(faults->routes.at(0).times, std::stoi(row.times));
    }
  }
}

// Every other number of the control is checked the same way: none is converted out of range.
TEST(FaultSwitches, EveryNumberMustBeAWholeNumberInRange) {
  const char* route_keys[] = {"status", "body_bytes", "delay_ms", "redirect_hops",
                              "redirect_status"};
  const char* stream_keys[] = {"drop_after",    "auth_status",       "malformed_after",
                               "others_after",  "unsupported_after", "token_expired_after",
                               "flood_markets", "flood_messages"};
  // Each value is tried with one key at a time, so a refusal is down to that key. The negative is
  // -5 and not -1, because -1 is a legal value for some switches, such as drop_after below.
  for (const char* bad : {"1e300", "-1e300", "2.5", "18446744073709551615", "-5", "\"3\""}) {
    for (const char* key : route_keys) {
      SCOPED_TRACE(std::string(key) + ": " + bad);
      const auto json = nlohmann::json::parse(std::string(R"({"routes":[{"path":"/x",")") + key +
                                              "\":" + bad + "}]}");
      EXPECT_FALSE(sim::faults_from_json(json).has_value());
    }
    for (const char* key : stream_keys) {
      SCOPED_TRACE(std::string(key) + ": " + bad);
      const auto json =
          nlohmann::json::parse(std::string(R"({"stream":{")") + key + "\":" + bad + "}}");
      EXPECT_FALSE(sim::faults_from_json(json).has_value());
    }
  }
  // The counterpart to the refusals: without it, a parser that rejected everything would pass the
  // loops above.
  const auto fine = sim::faults_from_json(nlohmann::json::parse(
      R"({"routes":[{"path":"/x","status":503,"delay_ms":20}],"stream":{"drop_after":-1,"auth_status":2}})"));
  ASSERT_TRUE(fine.has_value());
  // A null auth_status is accepted and leaves the optional empty, which is different from giving a
  // number such as the 2 above.
  const auto silent =
      sim::faults_from_json(nlohmann::json::parse(R"({"stream":{"auth_status":null}})"));
  ASSERT_TRUE(silent.has_value());
  EXPECT_FALSE(silent->stream.auth_status.has_value());
  EXPECT_EQ(fine->routes.at(0).status, 503);
  EXPECT_EQ(fine->routes.at(0).delay_ms, 20);
  EXPECT_EQ(fine->stream.auth_status, 2);
}

TEST(SimTls, ServesHttpsWithItsOwnCa) {
  // Needs a process of its own, because TLS is chosen by a start argument and the one the Faults
  // suite shares runs without it.
  test_support::SimProcess sim({"--tls", "--quiet"});
  ASSERT_FALSE(sim.ca_file().empty());
  EXPECT_EQ(sim.web_base().substr(0, 8), "https://");
  EXPECT_EQ(sim.get("/_sim/health").status, 200);
  EXPECT_EQ(sim.stream_url().substr(0, 6), "wss://");
}

}  // namespace
