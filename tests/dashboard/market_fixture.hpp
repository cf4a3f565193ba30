#pragma once
// Catalogue markets and a text engine for the configuration panel's tests.
#include <string>

#include "data/market.hpp"
#include "ui/typeset/engine.hpp"

namespace dashboard::testing {

// A market on the exchange of the slug's first part; its label is the rest upper-cased.
inline data::Market market(std::uint64_t id, const std::string& slug,
                           std::uint64_t rank = data::kUnranked) {
  const auto colon = slug.find(':');
  const std::string exchange = slug.substr(0, colon);
  return data::Market{
      data::MarketId{id}, slug, data::Exchange{exchange + " Exchange", exchange},
      data::Instrument{{"btc"}, {"usd"}, data::instrument_label(slug.substr(colon + 1))}, rank};
}

inline data::Catalogue catalogue_of(std::initializer_list<data::Market> markets) {
  data::Catalogue out;
  for (const auto& m : markets) out.emplace(m.id, m);
  return out;
}

// The application's embedded fonts, loaded once per test program.
ui::typeset::Engine& text_engine();

}  // namespace dashboard::testing
