/*
 * Builds catalogues from hand-made listings with build_catalogue and checks the resulting map,
 * keyed by MarketId: how a slug splits into exchange and label, which listings are dropped, and
 * which rank each one gets from its place in the ranking list passed as second argument. The kept
 * markets are then copied out and sorted with listed_before to check the listing order. The last
 * test calls the text helpers behind such labels directly.
 */
#include "data/market.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/upper_case.hpp"

namespace data {
namespace {

// The exchange name and the btc/usd assets are the same for each entry, so a label such as ETH-QTR
// can only have come from the slug.
ResponseMarket entry(std::uint64_t id, std::string slug, bool active = true) {
  return ResponseMarket{id, std::move(slug), {"Exchange"}, {{"btc"}, {"usd"}}, active};
}

struct SlugCase {
  std::string_view slug;
  bool kept;
  std::string_view exchange;
  std::string_view label;
  std::string_view text;
};

// The first colon ends the exchange, and a second one ends the label, so "a:b:c" gives "B". Words
// between dashes are matched whole: "quanto" and "inverse" vanish, while "quantos" and "weeklyx"
// stay.
const SlugCase kSlugs[] = {
    {"ex:btcusd", true, "ex", "BTCUSD", "ex BTCUSD"},
    {"ex:btcusd-perpetual-future-inverse", true, "ex", "BTCUSD-PERP-FUT", "ex BTCUSD-PERP-FUT"},
    {"ex:eth-quarterly-quanto", true, "ex", "ETH-QTR", "ex ETH-QTR"},
    {"ex:btc-biquarterly", true, "ex", "BTC-BIQTR", "ex BTC-BIQTR"},
    {"ex:quanto", true, "ex", "", "ex "},
    {"ex:", true, "ex", "", "ex "},
    {"a:b:c", true, "a", "B", "a B"},
    {":btcusd", true, "", "BTCUSD", " BTCUSD"},
    {"exbtcusd", false, "", "", ""},
    {"ex:btc--usd", true, "ex", "BTC--USD", "ex BTC--USD"},
    {"ex:btc-quantos", true, "ex", "BTC-QUANTOS", "ex BTC-QUANTOS"},
    {"ex:weeklyx", true, "ex", "WEEKLYX", "ex WEEKLYX"},
    {"ex:stra\xc3\x9f"
     "e-daily",
     true, "ex", "STRASSE-DAY", "ex STRASSE-DAY"},
};

TEST(Market, SlugsLabelsAndText) {
  for (const auto& c : kSlugs) {
    SCOPED_TRACE(c.slug);
    auto catalogue = build_catalogue({entry(1, std::string(c.slug))}, {});
    // A slug without a colon leaves the catalogue empty; the loop then skips the lookup by id.
    ASSERT_EQ(catalogue.size(), c.kept ? 1u : 0u) << c.slug;
    if (!c.kept) continue;
    const Market& m = catalogue.at(MarketId{1});
    EXPECT_EQ(m.exchange.slug, c.exchange) << c.slug;
    EXPECT_EQ(m.exchange.name, "Exchange");
    EXPECT_EQ(m.instrument.label, c.label) << c.slug;
    EXPECT_EQ(m.fmt(), c.text) << c.slug;
    EXPECT_EQ(m.rank, kUnranked);
  }
}

TEST(Market, RankingAndListingOrder) {
  auto catalogue = build_catalogue(
      {entry(3, "b:x"), entry(5, "a:x"), entry(7, "c:x"), entry(8, "d:x", false)}, {{7, 3, 8}});
  EXPECT_EQ(catalogue.size(), 3u);  // the inactive market is left out though ranked
  EXPECT_EQ(catalogue.at(MarketId{7}).rank, 0u);
  EXPECT_EQ(catalogue.at(MarketId{3}).rank, 1u);
  EXPECT_EQ(catalogue.at(MarketId{5}).rank, kUnranked);
  std::vector<Market> listed;
  for (auto& [id, m] : catalogue) listed.push_back(m);
  // Rank beats slug: market 5 has the lowest slug, "a:x", yet comes last because it is unranked.
  std::stable_sort(listed.begin(), listed.end(), listed_before);
  EXPECT_EQ(listed[0].id, MarketId{7});
  EXPECT_EQ(listed[1].id, MarketId{3});
  EXPECT_EQ(listed[2].id, MarketId{5});
}

// The colon takes part in the comparison: "ab:x" precedes "abc:x" because ':' is a smaller byte
// than 'c'.
TEST(Market, UnrankedMarketsListBySlugBytes) {
  auto catalogue = build_catalogue({entry(1, "b:x"), entry(2, "a:x"), entry(3, "abc:x"),
                                    entry(4, "ab:x"), entry(5, "ex:btcusd"), entry(6, "ex:btc")},
                                   {});
  std::vector<Market> listed;
  for (auto& [id, m] : catalogue) listed.push_back(m);
  std::sort(listed.begin(), listed.end(), listed_before);
  std::vector<std::string> slugs;
  for (auto& m : listed) slugs.push_back(m.slug);
  EXPECT_EQ(slugs,
            (std::vector<std::string>{"a:x", "ab:x", "abc:x", "b:x", "ex:btc", "ex:btcusd"}));
}

TEST(Market, RepeatedIdsAndRankings) {
  // The later of two entries with one id wins, and so does the later rank: 7 stands at positions 0
  // and 4, giving 4. Ids without a listing still take up positions.
  auto catalogue = build_catalogue({entry(9, "a:first"), entry(9, "a:second"), entry(7, "b:x")},
                                   {{7, 1, 2, 3, 7}});
  EXPECT_EQ(catalogue.at(MarketId{9}).slug, "a:second");
  EXPECT_EQ(catalogue.at(MarketId{7}).rank, 4u);
}

TEST(Market, AbbreviationsAndUpperCase) {
  EXPECT_EQ(abbreviate_period("PERPETUAL"), "PERP");
  EXPECT_EQ(abbreviate_period("PREDICTION"), "PRED");
  EXPECT_EQ(abbreviate_period("BIMONTHLY"), "BIMONTH");
  // Matching is case-sensitive, so a word has to be upper-cased before it is abbreviated.
  EXPECT_EQ(abbreviate_period("perpetual"), "perpetual");
  EXPECT_EQ(Asset{"btc"}.fmt(), "BTC");
  // Upper-casing can lengthen the text: sharp s becomes SS and the fi ligature FI. The literal is
  // split because a hex escape would otherwise swallow the following 'e' as another digit.
  EXPECT_EQ(to_upper("stra\xc3\x9f"
                     "e \xc3\xa9t\xc3\xa9 \xef\xac\x81"),
            "STRASSE \xc3\x89T\xc3\x89 FI");
  // A byte that is not valid UTF-8 passes through unchanged, while its neighbours are still
  // upper-cased.
  EXPECT_EQ(to_upper("a\xff"
                     "b"),
            "A\xff"
            "B");
}

}  // namespace
}  // namespace data
