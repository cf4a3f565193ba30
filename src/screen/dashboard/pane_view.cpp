// A pane of the board: a title bar (market, controls while hovered) over its module body.
#include "src/screen/dashboard/pane_view.hpp"

#include <string>

#include "src/style/button.hpp"
#include "src/visualization/view_module.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text.hpp"

namespace dashboard {

namespace {

using M = DashboardMessage;
using ui::pane_grid::Pane;

inline constexpr float kTitleSize = 13;

struct TitleBarStyle {
  const Palette& p;
  bool focused;
  ui::ContainerStyle style() const {
    return {focused ? p[4] : p[3], p[0], 0, 0, ui::Color::TRANSPARENT};
  }
};
struct PaneFrameStyle {
  const Palette& p;
  bool focused;
  ui::ContainerStyle style() const { return {std::nullopt, p[1], 0, 1, focused ? p[17] : p[7]}; }
};
// What a pane's title says: its market, or what the module is when it has none.
std::string pane_title(const visualization::PaneState& pane, const data::Catalogue& catalogue) {
  using visualization::PaneState;
  auto market_title = [&](data::MarketId id, std::string_view kind) {
    auto it = catalogue.find(id);
    std::string out = it == catalogue.end() ? std::string("Unknown market") : it->second.fmt();
    return out + " · " + std::string(kind);
  };
  return std::visit(
      [&]<class S>(const S& s) -> std::string {
        if constexpr (std::is_same_v<S, visualization::CandleChart>)
          return market_title(s.market, "Chart");
        else if constexpr (std::is_same_v<S, visualization::TickChart>)
          return market_title(s.market, "Tick chart");
        else if constexpr (std::is_same_v<S, PaneState::OrderBook>)
          return market_title(s.market, "Order book");
        else if constexpr (std::is_same_v<S, PaneState::Summary>)
          return market_title(s.market, "Summary");
        else if constexpr (std::is_same_v<S, PaneState::Ticker>)
          return market_title(s.market, "Ticker");
        else if constexpr (std::is_same_v<S, PaneState::TimeSales>)
          return market_title(s.market, "Time & sales");
        else if constexpr (std::is_same_v<S, PaneState::WatchList>)
          return s.label.empty() ? std::string("Watch list") : s.label;
        else if constexpr (std::is_same_v<S, PaneState::Text>)
          return "Text";
        else
          return "";
      },
      pane.state);
}

ui::Element<M> control(ui::ButtonState& state, const char* label, M message, const Palette& p) {
  return ui::button<M>(state, ui::text(label).size(kTitleSize - 1))
      .padding({2, 8, 2, 8})
      .on_press(std::move(message))
      .style(SecondaryButtonStyle{p});
}

}  // namespace

ui::pane_grid::Content<M> pane_content(Pane id, BoardPane& pane, LoadedState& state,
                                       std::optional<ui::pane_grid::Focus> focus,
                                       const visualization::ThemeHandle& theme) {
  const Palette& p = theme.colors();
  const bool focused = focus.has_value();
  const visualization::TimeSettings time{state.time_offset, state.use_utc};
  auto body = visualization::view_module(pane.state, state.catalogue, state.market_data,
                                         state.mode == ScreenMode::Configure, focused, theme, time)
                  .map([id](visualization::ModuleMessage m) {
                    return M{M::Module{id, std::move(m)}};
                  });
  const bool closable = state.board.grid.len() > 1;
  auto controls = ui::row<M>({control(pane.controls[0], "Split down",
                                      M{M::Split{ui::pane_grid::Axis::Horizontal, id}}, p),
                              control(pane.controls[1], "Split right",
                                      M{M::Split{ui::pane_grid::Axis::Vertical, id}}, p)})
                      .spacing(4);
  if (closable)
    controls = std::move(controls).push(control(pane.controls[2], "Close", M{M::Close{id}}, p));
  auto title = ui::text(pane_title(pane.state, state.catalogue)).size(kTitleSize);
  return ui::pane_grid::Content<M>(std::move(body))
      .title_bar(ui::pane_grid::TitleBar<M>(std::move(title))
                     .controls(std::move(controls))
                     .padding({4, 8, 4, 8})
                     .style(TitleBarStyle{p, focused}))
      .style(PaneFrameStyle{p, focused});
}

}  // namespace dashboard
