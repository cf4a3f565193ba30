/*
 * Converts a board between its saved tree and the live pane grid, and derives from the grid what
 * the stream must supply. Both conversions recurse over the same shape, splits with an axis and a
 * ratio and leaves with a module, so a change to one needs its counterpart in the other. The
 * topics are read from the panes' current states, not from the saved form.
 */
#include "src/screen/dashboard/active_board.hpp"

#include "src/screen/dashboard/module_state.hpp"

namespace dashboard {

namespace {

using stream::Topic;
using visualization::PaneState;

ui::pane_grid::Axis grid_axis(Axis axis) {
  return axis == Axis::Horizontal ? ui::pane_grid::Axis::Horizontal : ui::pane_grid::Axis::Vertical;
}

Axis saved_axis(ui::pane_grid::Axis axis) {
  return axis == ui::pane_grid::Axis::Horizontal ? Axis::Horizontal : Axis::Vertical;
}

// One arm per kind, so that a new kind does not compile until it says what it streams.
struct AddTopics {
  stream::TopicSet& set;
  void add(Topic topic, data::MarketId market) { set.insert({topic, market}); }
  void operator()(const visualization::CandleChart& c) { add(Topic::Candles, c.market); }
  void operator()(const PaneState::OrderBook& b) { add(Topic::OrderBook, b.market); }
  void operator()(const visualization::TickChart& t) {
    // Trades and spread are separate topics, so this chart needs two entries for its one market.
    add(Topic::Trades, t.market);
    add(Topic::Spread, t.market);
  }
  void operator()(const PaneState::Summary& s) {
    add(Topic::Summary, s.market);
    add(Topic::Candles, s.market);
    add(Topic::Liquidity, s.market);
  }
  void operator()(const PaneState::Ticker& t) {
    add(Topic::Summary, t.market);
    add(Topic::Trades, t.market);
    // The spread is asked for only while the ticker shows it, so switching that setting changes
    // the wanted set.
    if (t.show_spread) add(Topic::Spread, t.market);
  }
  void operator()(const PaneState::TimeSales& t) { add(Topic::Trades, t.market); }
  void operator()(const PaneState::WatchList& w) {
    for (const auto market : w.markets) add(Topic::Summary, market);
  }
  // These three stream nothing, but the visit needs an arm for each to compile.
  void operator()(const PaneState::Empty&) {}
  void operator()(const PaneState::Text&) {}
  void operator()(const PaneState::Unknown&) {}
};

}  // namespace

BoardPane BoardPane::from_module(const Module& module) {
  return BoardPane{pane_from_module(module)};
}

Content save_layout(const PaneGrid& grid, const ui::pane_grid::Node& node) {
  if (const auto* pane = std::get_if<ui::pane_grid::Node::Pane>(&node.value)) {
    // The layout holds only pane ids; the state is looked up in the grid, and an id it does not
    // know still yields a leaf, which keeps the tree's shape.
    const BoardPane* found = grid.get(pane->id);
    return leaf(found ? saved_module(found->state) : Module{});
  }
  const auto& s = std::get<ui::pane_grid::Node::Split>(node.value);
  return split(saved_axis(s.axis), s.ratio, save_layout(grid, *s.a), save_layout(grid, *s.b));
}

ui::pane_grid::Configuration<BoardPane> build_pane_layout(const Content& content) {
  using Config = ui::pane_grid::Configuration<BoardPane>;
  if (const auto* m = std::get_if<Content::Module>(&content.value))
    return Config::pane(BoardPane::from_module(m->module));
  const auto& s = std::get<Content::Split>(content.value);
  // The first child stays first here and in the save, since the ratio is meaningful only with the
  // children in that order.
  return Config::split(grid_axis(s.axis), s.ratio, build_pane_layout(*s.a),
                       build_pane_layout(*s.b));
}

ActiveBoard ActiveBoard::from_board(const Board& board) {
  ActiveBoard active{board.id, board.name, PaneGrid(build_pane_layout(board.content)), {}, {}};
  // The pane ids exist only once the grid is built, so the focus is set afterwards.
  active.grid.focus(active.grid.layout().first_pane());
  return active;
}

// Builds a copy and leaves this board as it was; the editor and the focus are not part of it.
Board ActiveBoard::into_board() const { return Board{id, name, save_layout(grid, grid.layout())}; }

stream::TopicSet wanted_topics(const PaneGrid& grid) {
  stream::TopicSet set;
  for (const auto& [id, pane] : grid.panes()) std::visit(AddTopics{set}, pane.state.state);
  return set;
}

}  // namespace dashboard
