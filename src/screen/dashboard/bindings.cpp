// The keys and the wheel of the signed-in screen.
#include "src/screen/dashboard/screen.hpp"

namespace dashboard {

// Only translates a key into a message for the given pane; nothing changes until that message is
// handled. Modifiers matter for V alone, so the other letters give the same message with shift or
// alt held.
std::optional<DashboardMessage> pane_key_binding(ui::pane_grid::Pane pane, ui::KeyCode key,
                                                 ui::Modifiers modifiers) {
  using ui::KeyCode;
  using M = DashboardMessage;
  switch (key) {
    case KeyCode::C:
      return M{M::Copy{pane}};
    case KeyCode::D:
      return M{M::Close{pane}};
    case KeyCode::E:
      return M{M::Configure{pane}};
    case KeyCode::H:
      return M{M::Split{pane, ui::pane_grid::Axis::Horizontal}};
    case KeyCode::J:
      return M{M::Split{pane, ui::pane_grid::Axis::Vertical}};
    case KeyCode::U:
      return M{M::ResetLayout{pane}};
    case KeyCode::V:
      // Shift with alt has no meaning and must be ruled out first, or the alt test below would
      // take it as a paste of settings.
      if (modifiers.shift && modifiers.alt) return std::nullopt;
      if (modifiers.alt) return M{M::PasteSettings{pane}};
      if (modifiers.shift) return M{M::PasteMarkets{pane}};
      return M{M::Paste{pane}};
    default:
      return std::nullopt;
  }
}

std::optional<DashboardMessage> dashboard_key_binding(const ui::keyboard::Event& event) {
  const auto* press = std::get_if<ui::keyboard::KeyPressed>(&event);
  // Key releases and other keyboard events give no message, so one press acts once.
  if (!press) return std::nullopt;
  using ui::KeyCode;
  // Every arm of this block returns, so a key held with control never reaches the plain bindings:
  // control with Up does not move the focus.
  if (press->modifiers.control) {
    switch (press->key) {
      case KeyCode::Key0:
        return DashboardMessage{DashboardMessage::ResetScale{}};
      // Shift is not looked at, so control with this key scales up whether or not shift is held
      // for the plus sign.
      case KeyCode::Equals:
      case KeyCode::NumpadAdd:
        return DashboardMessage{DashboardMessage::ScaleUp{}};
      case KeyCode::Minus:
      case KeyCode::NumpadSubtract:
        return DashboardMessage{DashboardMessage::ScaleDown{}};
      default:
        return std::nullopt;
    }
  }
  switch (press->key) {
    case KeyCode::Escape:
      return DashboardMessage{DashboardMessage::CloseOverlay{}};
    case KeyCode::Up:
      return DashboardMessage{DashboardMessage::FocusAdjacent{ui::pane_grid::Direction::Up}};
    case KeyCode::Down:
      return DashboardMessage{DashboardMessage::FocusAdjacent{ui::pane_grid::Direction::Down}};
    case KeyCode::Left:
      return DashboardMessage{DashboardMessage::FocusAdjacent{ui::pane_grid::Direction::Left}};
    case KeyCode::Right:
      return DashboardMessage{DashboardMessage::FocusAdjacent{ui::pane_grid::Direction::Right}};
    default:
      return std::nullopt;
  }
}

std::optional<DashboardMessage> scale_wheel_binding(const ui::mouse::Event& event,
                                                    ui::Modifiers modifiers) {
  const auto* wheel = std::get_if<ui::mouse::WheelScrolled>(&event);
  // Control must be held and the scroll measured in lines; a delta in another unit gives no
  // message.
  if (!modifiers.control || !wheel || wheel->delta.unit != ui::mouse::ScrollDelta::Unit::Lines)
    return std::nullopt;
  // Only the sign of the delta counts: 3 lines up in one event are one step, the same as 1 line.
  if (wheel->delta.y > 0) return DashboardMessage{DashboardMessage::ScaleUp{}};
  return DashboardMessage{DashboardMessage::ScaleDown{}};
}

}  // namespace dashboard
