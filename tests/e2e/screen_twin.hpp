#pragma once
// A headless copy of the dashboard screen the real program shows: the same saved dashboard laid
// out by the same view code at the real window's size, and sent the same messages the test makes
// the user cause. It tells the test where a control is on the real screen (so the test clicks
// what a user would see, wherever the view puts it) and what each pane should show.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "src/screen/dashboard/screen.hpp"
#include "ui/testing/harness.hpp"

namespace e2e {

class ScreenTwin {
 public:
  using M = dashboard::DashboardMessage;

  // `window` is the real window's place on the screen; its size is the layout size.
  ScreenTwin(dashboard::Dashboard saved, ui::Rectangle window);
  ScreenTwin(const ScreenTwin&) = delete;
  ScreenTwin& operator=(const ScreenTwin&) = delete;

  struct Pane {
    std::string title;
    ui::Rectangle bounds;            // on the screen
    ui::Rectangle title_bar_bounds;  // on the screen
  };
  std::vector<Pane> panes() const;

  // The screen point of the first button (within `region` of the screen, when given) whose press
  // yields a message for which `wanted` holds, together with that message; nothing when no
  // button does.
  struct Control {
    ui::Point at;
    M message;
  };
  std::optional<Control> find(const std::function<bool(const M&)>& wanted,
                              std::optional<ui::Rectangle> region = std::nullopt);

  // Applies a message as the real program does (the twin's commands are not run).
  void send(M message);
  // Clicks a screen point and applies what the click yields.
  void click(ui::Point at);

  const dashboard::DashboardScreen& screen() const { return screen_; }

 private:
  ui::Point on_screen(ui::Point p) const { return {window_.x + p.x, window_.y + p.y}; }
  ui::Rectangle on_screen(ui::Rectangle r) const {
    return {window_.x + r.x, window_.y + r.y, r.width, r.height};
  }

  ui::Rectangle window_;
  data::ClientIdentity identity_;
  dashboard::DashboardScreen screen_;
  visualization::ThemeHandle theme_;
  std::unique_ptr<ui::test::Harness<M>> harness_;
};

// How many module leaves a saved board has.
std::size_t pane_count(const dashboard::Board& board);

}  // namespace e2e
