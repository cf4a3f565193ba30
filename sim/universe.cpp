#include "sim/universe.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string_view>

namespace sim {
namespace {

struct Exchange {
  std::string_view slug;
  std::string_view name;
};
constexpr std::array<Exchange, 5> kExchanges{{
    {"zentaro", "Zentaro"},
    {"mirelle", "Mirelle Markets"},
    {"obsku", "Obsku"},
    {"tervana", "Tervana"},
    {"quillfen", "Quillfen Exchange"},
}};

struct Asset {
  std::string_view symbol;
  double price;  // in VUSD
};
constexpr std::array<Asset, 12> kBases{{
    {"qzor", 41250.0},
    {"velt", 2215.5},
    {"maru", 312.4},
    {"tiko", 18.72},
    {"brax", 5.913},
    {"olun", 0.8421},
    {"pyre", 0.0731},
    {"kesh", 0.004412},
    {"dorv", 96.3},
    {"nema", 1.0742},
    {"sulo", 640.0},
    {"grib", 0.000318},
}};
// Quote assets, priced as bases 0 and 1 (one VUSD is the unit).
constexpr std::array<std::string_view, 3> kQuotes{"vusd", "qzor", "velt"};
constexpr std::array<double, 3> kQuotePrices{1.0, kBases[0].price, kBases[1].price};

// Contract families. The client's label leaves "inverse" and "quanto" out, so the markets of a
// family read alike whatever their variant: a label is the exchange, the pair and the family.
constexpr std::array<std::string_view, 7> kFamilies{"",
                                                    "-perpetual-future",
                                                    "-quarterly-future",
                                                    "-weekly-future",
                                                    "-monthly-future",
                                                    "-daily-future",
                                                    "-biweekly-future"};

// Where a market sits among all labels (exchange, base, quote, family).
struct Place {
  std::size_t exchange, base, quote, family;
  std::size_t key() const {
    return ((exchange * kBases.size() + base) * kQuotes.size() + quote) * kFamilies.size() + family;
  }
  bool pair_of_one_asset() const { return kBases[base].symbol == kQuotes[quote]; }
};

// The first place from `wanted` on (its base, then its quote, then its family advanced) that no
// market holds yet, on the same exchange. Each exchange has 238 places; the largest universe
// asks for 200 on each.
Place free_place(Place wanted, const std::vector<bool>& taken) {
  const std::size_t per_family = kBases.size() * kQuotes.size();
  for (std::size_t step = 0; step < per_family * kFamilies.size(); ++step) {
    Place place = wanted;
    place.base = (wanted.base + step) % kBases.size();
    place.quote = (wanted.quote + step / kBases.size()) % kQuotes.size();
    place.family = (wanted.family + step / per_family) % kFamilies.size();
    if (!place.pair_of_one_asset() && !taken[place.key()]) return place;
  }
  return wanted;  // not reached for the universe sizes the service allows
}
static_assert((Universe::kMaxMarkets + kExchanges.size() - 1) / kExchanges.size() <=
              (kBases.size() * kQuotes.size() - 2) * kFamilies.size());

// The starting dashboard of the client names these markets; they exist here so that a fresh
// client shows live panes.
constexpr std::array<std::uint64_t, 19> kWellKnownIds{87,   579, 247,   65,    588,   96,    4961,
                                                      68,   95,  5,     11356, 61194, 52519, 133,
                                                      1128, 137, 61771, 33359, 25};

int price_decimals(double price) {
  return std::clamp(5 - static_cast<int>(std::floor(std::log10(price))), 0, 8);
}

}  // namespace

std::vector<Listing> listings(std::size_t count) {
  count = std::clamp<std::size_t>(count, 1, Universe::kMaxMarkets);
  std::vector<Listing> out;
  out.reserve(count);
  std::vector<bool> taken(kExchanges.size() * kBases.size() * kQuotes.size() * kFamilies.size());
  for (std::size_t i = 0; i < count; ++i) {
    // Exchanges and bases take turns (5 and 12 share no factor, so the first 60 markets are 60
    // pairs); some markets are quoted in QZOR and some are derivatives, so that contract words
    // appear in labels. A place already taken moves to the next free one.
    Place wanted{i % kExchanges.size(), i % kBases.size(), i % 7 == 3 ? 1u : 0u, 0};
    if (wanted.pair_of_one_asset()) wanted.quote = 0;
    std::string_view variant;
    switch (i % 10) {
      case 4:
        wanted.family = 1;
        break;
      case 6:
        wanted.family = 1;
        variant = "-inverse";
        break;
      case 8:
        wanted.family = 2;
        variant = "-quanto";
        break;
      case 9:
        wanted.family = 3;
        break;
      default:
        break;
    }
    const Place place = free_place(wanted, taken);
    taken[place.key()] = true;
    if (place.family != wanted.family) variant = {};
    const Exchange& exchange = kExchanges[place.exchange];
    const Asset& base = kBases[place.base];
    const std::string_view quote = kQuotes[place.quote];
    out.push_back({exchange.slug, exchange.name, base.symbol, quote,
                   fmt::format("{}:{}{}{}{}", exchange.slug, base.symbol, quote,
                               kFamilies[place.family], variant),
                   base.price / kQuotePrices[place.quote]});
  }
  return out;
}

Universe::Universe(std::uint64_t seed, std::int64_t now_ns, std::size_t market_count) {
  market_count = std::clamp<std::size_t>(market_count, 1, kMaxMarkets);
  std::mt19937_64 rng(seed);
  std::vector<std::uint64_t> ids(
      kWellKnownIds.begin(), kWellKnownIds.begin() + std::min(market_count, kWellKnownIds.size()));
  std::uniform_int_distribution<std::uint64_t> any_id(2, 70'000);
  while (ids.size() < market_count) {
    const std::uint64_t id = any_id(rng);
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }

  std::uniform_real_distribution<double> jitter(0.97, 1.03);
  const std::vector<Listing> all = listings(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Listing& listing = all[i];
    MarketInfo info;
    info.id = ids[i];
    info.exchange = listing.exchange;
    info.base = listing.base;
    info.quote = listing.quote;
    info.slug = listing.slug;
    double price = listing.price;
    // A few entries the catalogue must leave out: inactive, and a slug without ':'.
    if (i == 48) info.active = false;
    if (i == 50) info.slug = fmt::format("{}-{}{}", listing.exchange_slug, info.base, info.quote);
    price *= jitter(rng);
    info.price_decimals = price_decimals(price);
    info.amount_decimals = std::clamp(static_cast<int>(std::floor(std::log10(price))) + 2, 0, 8);
    index_[info.id] = markets_.size();
    markets_.emplace_back(std::move(info), price, rng(), now_ns);
  }

  // Ranking: the well-known markets first, then some others; one id twice and one unknown id.
  ranking_.assign(ids.begin(), ids.begin() + std::min<std::ptrdiff_t>(std::ssize(ids), 30));
  ranking_.push_back(ids[std::min<std::size_t>(ids.size() - 1, 3)]);
  ranking_.push_back(999'999'999);
}

Market* Universe::find(std::uint64_t id) {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &markets_[it->second];
}

}  // namespace sim
