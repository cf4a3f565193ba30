// The signed-in screen's view: the board bar above the selected board's pane grid; each pane a
// title bar (market, controls while hovered) over its module body.
#include <string>

#include "src/screen/dashboard/pane_view.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "src/style/button.hpp"
#include "src/style/container.hpp"
#include "src/visualization/view_module.hpp"
#include "src/widget/loading_page.hpp"
#include "ui/pane_grid/pane_grid.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/space.hpp"
#include "ui/widget/text.hpp"

namespace dashboard {

namespace {

using M = DashboardMessage;
using ui::pane_grid::Pane;

inline constexpr float kPaneSpacing = 4;
inline constexpr float kGrabLeeway = 6;
inline constexpr float kBarHeight = 30;

struct BoardBarStyle {
  const Palette& p;
  ui::ContainerStyle style() const { return {p[4], p[0], 0, 0, ui::Color::TRANSPARENT}; }
};

ui::Element<M> board_bar(const LoadedState& state, const Palette& p) {
  auto row = ui::row<M>({ui::text(state.board.name).size(14)})
                 .spacing(12)
                 .align_items(ui::Alignment::Center);
  row = std::move(row).push(ui::Space::with_width(ui::Length::Fill));
  if (!state.online) row = std::move(row).push(ui::text("Offline").size(13).color(p[14]));
  return ui::container<M>(std::move(row).height(ui::Length::Fill))
      .width(ui::Length::Fill)
      .height(ui::Length(kBarHeight))
      .padding({0, 10, 0, 10})
      .center_y()
      .style(BoardBarStyle{p});
}

}  // namespace

ui::Element<DashboardMessage> DashboardScreen::view(const visualization::ThemeHandle& theme) {
  if (!loaded) return widget::loading_page<DashboardMessage>(theme.colors());
  LoadedState& state = *loaded;
  auto grid =
      ui::pane_grid::PaneGrid<M>(
          state.board.grid,
          [&](Pane id, BoardPane& pane, std::optional<ui::pane_grid::Focus> focus) {
            return view_pane(id, pane, focus, state, theme);
          })
          .width(ui::Length::Fill)
          .height(ui::Length::Fill)
          .spacing(kPaneSpacing)
          .on_drag([](ui::pane_grid::DragEvent e) { return M{M::Dragged{e}}; })
          .on_resize(kGrabLeeway, [](ui::pane_grid::ResizeEvent e) { return M{M::Resized{e}}; });
  return ui::column<M>({board_bar(state, theme.colors()),
                        ui::container<M>(std::move(grid))
                            .width(ui::Length::Fill)
                            .height(ui::Length::Fill)
                            .padding({kPaneSpacing, kPaneSpacing, kPaneSpacing, kPaneSpacing})})
      .width(ui::Length::Fill)
      .height(ui::Length::Fill);
}

}  // namespace dashboard
