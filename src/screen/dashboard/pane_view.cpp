#include "src/screen/dashboard/pane_view.hpp"

#include "src/font.hpp"
#include "src/style/button.hpp"
#include "src/style/container.hpp"
#include "src/visualization/view_module.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/text.hpp"

namespace dashboard {

namespace {

using M = DashboardMessage;
using ui::pane_grid::Pane;
using visualization::PaneState;

inline constexpr float kButtonSide = 20;
inline constexpr float kControlSpacing = 4;
inline constexpr float kTitleBarPadding = 5;
// The settings, split and close glyphs of the icon font. The split marks draw the result: two
// stacked panes for a horizontal split (a above b), two side by side for a vertical one.
inline constexpr std::string_view kGear = "G";
inline constexpr std::string_view kClose = "x";
inline constexpr std::string_view kSplitHorizontal = "\uE901";
inline constexpr std::string_view kSplitVertical = "\uE902";

std::string market_label(const data::Catalogue& catalogue, data::MarketId market,
                         std::string_view otherwise) {
  const auto it = catalogue.find(market);
  return it == catalogue.end() ? std::string(otherwise) : it->second.fmt();
}

struct Title {
  const data::Catalogue& catalogue;

  std::string operator()(const PaneState::Empty&) const { return "New Module"; }
  std::string operator()(const visualization::CandleChart& c) const {
    const auto it = catalogue.find(c.market);
    if (it == catalogue.end()) return "Chart";
    return it->second.fmt() + ", " + std::string(data::label(c.interval));
  }
  std::string operator()(const PaneState::OrderBook& b) const {
    return market_label(catalogue, b.market, "Order Book");
  }
  std::string operator()(const visualization::TickChart& t) const {
    return market_label(catalogue, t.market, "Spread Chart");
  }
  std::string operator()(const PaneState::Summary& s) const {
    return market_label(catalogue, s.market, "Summary");
  }
  std::string operator()(const PaneState::Ticker& t) const {
    return market_label(catalogue, t.market, "Ticker");
  }
  std::string operator()(const PaneState::TimeSales& t) const {
    return market_label(catalogue, t.market, "Time & Sales");
  }
  std::string operator()(const PaneState::Text&) const { return "Text module"; }
  std::string operator()(const PaneState::WatchList& w) const {
    return w.label.empty() ? std::string("Watch List") : w.label;
  }
  std::string operator()(const PaneState::Unknown&) const { return "Unsupported"; }
};

// The highlight of the focused pane's title bar: stronger while it is carried.
std::optional<bool> highlight(std::optional<ui::pane_grid::Focus> focus) {
  if (!focus) return std::nullopt;
  return *focus == ui::pane_grid::Focus::Dragging;
}

struct PlainStyle {
  ui::ContainerStyle style() const { return {}; }
};

}  // namespace

std::string pane_title(const PaneState& pane, const data::Catalogue& catalogue) {
  return std::visit(Title{catalogue}, pane.state);
}

ui::Element<M> title_bar_button(ui::ButtonState& state, std::string_view icon, float icon_size,
                                M message, const Palette& palette) {
  auto glyph = ui::container<M>(ui::text(std::string(icon)).font(Font::ICONS).size(icon_size))
                   .width(ui::Length::Fill)
                   .height(ui::Length::Fill)
                   .center_x()
                   .center_y();
  return ui::button<M>(state, std::move(glyph))
      .width(ui::Length(kButtonSide))
      .height(ui::Length(kButtonSide))
      .padding(ui::Padding(0))
      .on_press(std::move(message))
      .style(SecondaryButtonStyle{palette});
}

ui::pane_grid::Content<M> view_pane(Pane id, BoardPane& pane,
                                    std::optional<ui::pane_grid::Focus> focus, LoadedState& state,
                                    const visualization::ThemeHandle& theme) {
  const Palette& p = theme.colors();
  const visualization::TimeSettings time{state.time_offset, state.use_utc};
  auto body = visualization::view_module(pane.state, state.catalogue, state.market_data,
                                         state.mode.is<ScreenMode::Configure>(), focus.has_value(),
                                         theme, time)
                  .map([id](visualization::ModuleMessage m) {
                    return M{M::Module{id, m}};
                  });
  const auto* text = std::get_if<PaneState::Text>(&pane.state.state);
  ui::pane_grid::Content<M> content(std::move(body));
  // Styled in place: assigning a builder's result back to itself would move it onto itself.
  if (text && text->hide_background)
    content.style(PlainStyle{});
  else
    content.style(PaneContainerStyle{p});
  if (text && !focus) return content;

  const bool at_limit = state.board.grid.len() >= kMaxPanes;
  using ui::pane_grid::Axis;
  std::vector<ui::Element<M>> buttons;
  buttons.push_back(title_bar_button(pane.configure, kGear, 12, M{M::Configure{id}}, p));
  if (!at_limit) {
    buttons.push_back(title_bar_button(pane.split_vertical, kSplitVertical, 14,
                                       M{M::Split{id, Axis::Vertical}}, p));
    buttons.push_back(title_bar_button(pane.split_horizontal, kSplitHorizontal, 14,
                                       M{M::Split{id, Axis::Horizontal}}, p));
  }
  buttons.push_back(title_bar_button(pane.close, kClose, 14, M{M::Close{id}}, p));
  // One line, ending in an ellipsis where it is wider than its room (the whole bar while the
  // buttons are hidden, what they leave while shown): a narrow pane keeps its body's height, and a
  // market's name never shows cut into another one. A narrow pane shows the buttons that fit
  // whole, the close button last to go.
  auto title = ui::text(pane_title(pane.state, state.catalogue)).wrap(false).ellipsis();
  return std::move(content).title_bar(ui::pane_grid::TitleBar<M>(std::move(title))
                                          .controls(std::move(buttons), kControlSpacing)
                                          .padding(ui::Padding(kTitleBarPadding))
                                          .style(PaneHighlightStyle{p, highlight(focus)}));
}

}  // namespace dashboard
