// The size of the market universe chosen on the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/options.hpp"
#include "tests/sim/sim_client.hpp"

namespace {

struct CountCase {
  const char* text;
  bool accepted;
};
constexpr CountCase kCounts[] = {{"1", true},     {"52", true},  {"1000", true}, {"0", false},
                                 {"1001", false}, {"-3", false}, {"many", false}};

TEST(MarketsOption, AcceptsOneToAThousand) {
  for (auto [text, accepted] : kCounts) {
    std::string flag = "--markets", value = text;
    std::vector<char*> args{flag.data(), value.data()};
    const auto options = sim::parse_options(args);
    EXPECT_EQ(options.has_value(), accepted) << text;
    if (accepted) {
      EXPECT_EQ(options->markets, std::stoi(text));
    }
  }
  EXPECT_EQ(sim::parse_options({}).value().markets, 52);
}

TEST(MarketsOption, SizesTheMarketList) {
  test_support::SimProcess sim({"--demo-mfa", "none", "--quiet", "--markets", "100"});
  const auto reply = sim.get("/v2/markets", {sim_test::signed_in(sim).header()});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const auto markets = sim_test::json_of(reply).at("result");
  ASSERT_EQ(markets.size(), 100u);
  // The well-known markets stay first, so a default client still finds its panes' markets.
  EXPECT_EQ(markets.at(0).at("id"), 87);
}

}  // namespace
