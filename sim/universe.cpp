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
constexpr std::array<std::string_view, 3> kQuotes{"vusd", "qzor", "velt"};

// The starting dashboard of the client names these markets; they exist here so that a fresh
// client shows live panes.
constexpr std::array<std::uint64_t, 19> kWellKnownIds{87,   579, 247,   65,    588,   96,    4961,
                                                      68,   95,  5,     11356, 61194, 52519, 133,
                                                      1128, 137, 61771, 33359, 25};

int price_decimals(double price) {
  return std::clamp(5 - static_cast<int>(std::floor(std::log10(price))), 0, 8);
}

}  // namespace

Universe::Universe(std::uint64_t seed, std::int64_t now_ns, std::size_t market_count) {
  market_count = std::max<std::size_t>(market_count, 1);
  std::mt19937_64 rng(seed);
  std::vector<std::uint64_t> ids(
      kWellKnownIds.begin(), kWellKnownIds.begin() + std::min(market_count, kWellKnownIds.size()));
  std::uniform_int_distribution<std::uint64_t> any_id(2, 70'000);
  while (ids.size() < market_count) {
    const std::uint64_t id = any_id(rng);
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }

  std::uniform_real_distribution<double> jitter(0.97, 1.03);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Exchange& exchange = kExchanges[i % kExchanges.size()];
    const Asset& base = kBases[(i / kExchanges.size() + i) % kBases.size()];
    std::string_view quote = kQuotes[0];
    double price = base.price;
    if (i % 7 == 3 && base.symbol != "qzor") {
      quote = kQuotes[1];
      price = base.price / kBases[0].price;
    }
    MarketInfo info;
    info.id = ids[i];
    info.exchange = exchange.name;
    info.base = base.symbol;
    info.quote = quote;
    // Some derivatives, so that contract words appear in labels.
    std::string_view suffix;
    switch (i % 10) {
      case 4:
        suffix = "-perpetual-future";
        break;
      case 6:
        suffix = "-perpetual-future-inverse";
        break;
      case 8:
        suffix = "-quarterly-future-quanto";
        break;
      case 9:
        suffix = "-weekly-future";
        break;
      default:
        break;
    }
    info.slug = fmt::format("{}:{}{}{}", exchange.slug, base.symbol, quote, suffix);
    // A few entries the catalogue must leave out: inactive, and a slug without ':'.
    if (i == 48) info.active = false;
    if (i == 50) info.slug = fmt::format("{}-{}{}", exchange.slug, base.symbol, quote);
    price *= jitter(rng);
    info.price_decimals = price_decimals(price);
    info.amount_decimals = std::clamp(static_cast<int>(std::floor(std::log10(price))) + 2, 0, 8);
    index_[info.id] = markets_.size();
    markets_.emplace_back(std::move(info), price, rng(), now_ns);
  }

  // Ranking: the well-known markets first, then some others; one id twice and one unknown id.
  ranking_.assign(ids.begin(), ids.begin() + std::min<std::size_t>(ids.size(), 30));
  ranking_.push_back(ids[std::min<std::size_t>(ids.size() - 1, 3)]);
  ranking_.push_back(999'999'999);
}

Market* Universe::find(std::uint64_t id) {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &markets_[it->second];
}

}  // namespace sim
