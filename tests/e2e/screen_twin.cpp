/*
 * Keeps a dashboard screen and a headless harness in step, so that tests can look up where things
 * stand in the real window. Queries read the harness's tree, buttons or display list and turn
 * window coordinates into screen coordinates by adding the window's origin; input goes the other
 * way. Input methods collect the messages the harness yields and pass them through send(), the one
 * place where the screen's state changes and the layout is rebuilt.
 */
#include "tests/e2e/screen_twin.hpp"

#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace e2e {

namespace {

// Walks depth first, a parent before its children, and searches below a match too. The pointers
// lead into `node`'s tree, so that tree must outlive `out`.
void collect(const ui::Description& node, std::string_view kind,
             std::vector<const ui::Description*>& out) {
  if (node.kind == kind) out.push_back(&node);
  for (const ui::Description& child : node.children) collect(child, kind, out);
}

}  // namespace

ScreenTwin::ScreenTwin(dashboard::Dashboard saved, ui::Rectangle window, data::Catalogue catalogue)
    : window_(window), theme_(fixture::default_theme()) {
  // The harness does not exist yet, so this send() only updates the screen: the board is loaded
  // before the view is first handed to the harness.
  send(M{M::Loaded{dashboard::LoadedDashboard{nullptr, std::move(catalogue), std::move(saved),
                                              effects_->clock}}});
  harness_ = std::make_unique<ui::test::Harness<M>>(fixture::text_engine(),
                                                    ui::Size{window.width, window.height},
                                                    [this] { return screen_.view(theme_); });
}

std::vector<ScreenTwin::Pane> ScreenTwin::panes() const {
  const ui::Description tree = harness_->tree();
  std::vector<const ui::Description*> found;
  collect(tree, "pane", found);
  // The grid describes its panes in the order its layout lists them.
  const dashboard::PaneGrid& grid = screen_.loaded->board.grid;
  std::vector<ui::pane_grid::Pane> ids;
  grid.layout().panes(ids);
  std::vector<Pane> out;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const ui::Description* pane = found[i];
    // A pane without a title bar keeps its whole bounds as the title bar's.
    Pane p{{}, {}, on_screen(pane->bounds), on_screen(pane->bounds)};
    // A described pane beyond the layout's list keeps the kind Empty.
    if (i < ids.size())
      if (const dashboard::BoardPane* state = grid.get(ids[i])) p.kind = state->state.kind();
    for (const ui::Description& child : pane->children)
      if (child.kind == "title_bar") {
        p.title = ui::test::text_of(child.children.front());
        p.title_bar_bounds = on_screen(child.bounds);
      }
    out.push_back(std::move(p));
  }
  return out;
}

std::optional<ScreenTwin::Pane> ScreenTwin::pane(visualization::ModuleKind kind) const {
  for (Pane& p : panes())
    if (p.kind == kind) return std::move(p);
  return std::nullopt;
}

std::optional<ScreenTwin::Control> ScreenTwin::find(const std::function<bool(const M&)>& wanted,
                                                    std::optional<ui::Rectangle> region) {
  if (region) harness_->move_cursor(in_window(region->center()));
  for (const ui::test::FoundButton& button : harness_->all_buttons()) {
    if (!button.enabled || (region && !region->contains(on_screen(button.bounds.center()))))
      continue;
    // The press yields messages but applies none: the twin's screen stays as it was until the
    // caller passes the found message to send(). With the window at (100, 50), a button centred at
    // (20, 10) is returned as (120, 60).
    for (M& message : harness_->click(button.bounds.center()))
      if (wanted(message)) return Control{on_screen(button.bounds.center()), std::move(message)};
  }
  return std::nullopt;
}

std::optional<ui::Point> ScreenTwin::button(std::string_view label) const {
  if (auto found = harness_->find_button(label)) return on_screen(found->bounds.center());
  return std::nullopt;
}

std::vector<ScreenTwin::Widget> ScreenTwin::widgets(std::string_view kind) const {
  const ui::Description tree = harness_->tree();
  std::vector<const ui::Description*> found;
  collect(tree, kind, found);
  std::vector<Widget> out;
  for (const ui::Description* node : found) out.push_back({node->text, on_screen(node->bounds)});
  return out;
}

std::optional<ui::Rectangle> ScreenTwin::list_row(std::string_view label) const {
  // Only the overlay layer is read, so the same label on the page beneath does not match.
  for (const ui::test::FoundText& text :
       ui::test::texts(harness_->display_list(), ui::Layer::Overlay))
    if (text.text == label) return on_screen(text.bounds);
  return std::nullopt;
}

void ScreenTwin::apply(std::vector<M> messages) {
  for (M& message : messages) send(std::move(message));
}

void ScreenTwin::click(ui::Point at) { apply(harness_->click(in_window(at))); }

void ScreenTwin::type(std::string_view text) {
  // Each char becomes one code point, so the text must be ASCII.
  apply(harness_->type(std::u32string(text.begin(), text.end())));
}

void ScreenTwin::key(ui::KeyCode key, ui::Modifiers modifiers) {
  apply(harness_->key(key, modifiers));
}

void ScreenTwin::send(M message) {
  screen_.update(identity_, std::move(message));
  // Later lookups read the harness, which would otherwise still hold the layout from before the
  // message.
  if (harness_) harness_->rebuild();
}

}  // namespace e2e
