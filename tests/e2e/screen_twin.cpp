#include "tests/e2e/screen_twin.hpp"

#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace e2e {

namespace {

void collect_panes(const ui::Description& node, std::vector<const ui::Description*>& out) {
  if (node.kind == "pane") out.push_back(&node);
  for (const ui::Description& child : node.children) collect_panes(child, out);
}

std::size_t leaves(const dashboard::Content& content) {
  if (const auto* s = std::get_if<dashboard::Content::Split>(&content.value))
    return leaves(*s->a) + leaves(*s->b);
  return 1;
}

}  // namespace

std::size_t pane_count(const dashboard::Board& board) { return leaves(board.content); }

ScreenTwin::ScreenTwin(dashboard::Dashboard saved, ui::Rectangle window)
    : window_(window), theme_(fixture::default_theme()) {
  send(M{M::Loaded{dashboard::LoadedDashboard{
      nullptr, {}, std::move(saved), std::chrono::steady_clock::now()}}});
  harness_ = std::make_unique<ui::test::Harness<M>>(fixture::text_engine(),
                                                    ui::Size{window.width, window.height},
                                                    [this] { return screen_.view(theme_); });
}

std::vector<ScreenTwin::Pane> ScreenTwin::panes() const {
  const ui::Description tree = harness_->tree();
  std::vector<const ui::Description*> found;
  collect_panes(tree, found);
  std::vector<Pane> out;
  for (const ui::Description* pane : found) {
    Pane p{{}, on_screen(pane->bounds), on_screen(pane->bounds)};
    for (const ui::Description& child : pane->children)
      if (child.kind == "title_bar") {
        p.title = ui::test::text_of(child.children.front());
        p.title_bar_bounds = on_screen(child.bounds);
      }
    out.push_back(std::move(p));
  }
  return out;
}

std::optional<ScreenTwin::Control> ScreenTwin::find(const std::function<bool(const M&)>& wanted,
                                                    std::optional<ui::Rectangle> region) {
  for (const ui::test::FoundButton& button : harness_->all_buttons()) {
    if (!button.enabled || (region && !region->contains(on_screen(button.bounds.center()))))
      continue;
    for (M& message : harness_->click(button.bounds.center()))
      if (wanted(message)) return Control{on_screen(button.bounds.center()), std::move(message)};
  }
  return std::nullopt;
}

void ScreenTwin::click(ui::Point at) {
  for (M& message : harness_->click({at.x - window_.x, at.y - window_.y})) send(std::move(message));
}

void ScreenTwin::send(M message) {
  screen_.update(identity_, std::move(message));
  if (harness_) harness_->rebuild();
}

}  // namespace e2e
