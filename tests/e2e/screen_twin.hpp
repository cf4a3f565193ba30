#pragma once
// A headless copy of the dashboard screen the real program shows: the same saved dashboard laid
// out by the same view code at the real window's size, and sent the same messages the test makes
// the user cause. It tells the test where a control is on the real screen (so the test clicks
// what a user would see, wherever the view puts it) and what each pane should show.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/screen/dashboard/screen.hpp"
#include "tests/dashboard/recording_effects.hpp"
#include "ui/testing/harness.hpp"

namespace e2e {

class ScreenTwin {
 public:
  using M = dashboard::DashboardMessage;

  // `window` is the real window's place on the screen; its size is the layout size. With the
  // service's market list the twin titles panes and answers searches as the program does.
  ScreenTwin(dashboard::Dashboard saved, ui::Rectangle window, data::Catalogue catalogue = {});
  ScreenTwin(const ScreenTwin&) = delete;
  ScreenTwin& operator=(const ScreenTwin&) = delete;

  struct Pane {
    visualization::ModuleKind kind = visualization::ModuleKind::Empty;
    std::string title;
    ui::Rectangle bounds;            // on the screen
    ui::Rectangle title_bar_bounds;  // on the screen
  };
  // The active board's panes in layout order.
  std::vector<Pane> panes() const;
  // The first pane of a kind; nothing when the board has none.
  std::optional<Pane> pane(visualization::ModuleKind kind) const;

  // The screen point of the first button (within `region` of the screen, when given) whose press
  // yields a message for which `wanted` holds, together with that message; nothing when no
  // button does. The pointer rests in `region` first, as a user's would (a pane's title bar shows
  // its controls only then).
  struct Control {
    ui::Point at;
    M message;
  };
  std::optional<Control> find(const std::function<bool(const M&)>& wanted,
                              std::optional<ui::Rectangle> region = std::nullopt);

  // The centre of the button labelled `label`, on the screen.
  std::optional<ui::Point> button(std::string_view label) const;
  // Every widget of a kind ("search_input", "pick_list", "checkbox", ...) in tree order, with
  // its described text.
  struct Widget {
    std::string text;
    ui::Rectangle bounds;  // on the screen
  };
  std::vector<Widget> widgets(std::string_view kind) const;
  // Where an open drop-down list draws the row `label`.
  std::optional<ui::Rectangle> list_row(std::string_view label) const;

  // Applies a message as the real program does (the twin's commands are not run).
  void send(M message);
  // Clicks a screen point, types text or presses a key, and applies what that yields.
  void click(ui::Point at);
  void type(std::string_view text);
  void key(ui::KeyCode key, ui::Modifiers modifiers = {});

  const dashboard::DashboardScreen& screen() const { return screen_; }

 private:
  ui::Point on_screen(ui::Point p) const { return {window_.x + p.x, window_.y + p.y}; }
  ui::Point in_window(ui::Point p) const { return {p.x - window_.x, p.y - window_.y}; }
  ui::Rectangle on_screen(ui::Rectangle r) const {
    return {window_.x + r.x, window_.y + r.y, r.width, r.height};
  }
  void apply(std::vector<M> messages);

  ui::Rectangle window_;
  data::ClientIdentity identity_;
  std::shared_ptr<dashboard::testing::RecordingEffects> effects_ =
      std::make_shared<dashboard::testing::RecordingEffects>();
  dashboard::DashboardScreen screen_{effects_};
  visualization::ThemeHandle theme_;
  std::unique_ptr<ui::test::Harness<M>> harness_;
};

}  // namespace e2e
