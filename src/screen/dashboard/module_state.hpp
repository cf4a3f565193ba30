#pragma once
// TEMPORARY stand-in until the branch that owns this file is merged; replaced by its version.
#include <cstdint>
#include <optional>
#include <span>

#include "data/dashboard/module.hpp"
#include "src/visualization/pane_state.hpp"

namespace dashboard {

inline constexpr std::int32_t kInitialChartOffset = 3;

inline visualization::PaneState pane_from_module(const Module& module) {
  auto pane = visualization::PaneState::from_module(module);
  if (auto* c = std::get_if<visualization::CandleChart>(&pane.state)) c->offset = 3;
  if (auto* t = std::get_if<visualization::TickChart>(&pane.state)) t->offset = 3;
  return pane;
}

inline visualization::PaneState with_market(const visualization::PaneState& pane, MarketId market) {
  visualization::PaneState out = pane;
  std::visit(
      [&](auto& kind) {
        if constexpr (requires { kind.market; }) kind.market = market;
        if constexpr (requires { kind.markets; }) kind.markets = {market};
        if constexpr (requires { kind.clear(); }) {
          kind.clear();
          kind.offset = 3;
        }
      },
      out.state);
  return out;
}

inline std::span<const MarketId> markets_of(const visualization::PaneState& pane) {
  return std::visit(
      [](const auto& kind) -> std::span<const MarketId> {
        if constexpr (requires { kind.markets; })
          return kind.markets;
        else if constexpr (requires { kind.market; })
          return {&kind.market, 1};
        else
          return {};
      },
      pane.state);
}

}  // namespace dashboard
