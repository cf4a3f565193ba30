/*
 * Each function wraps its arguments in one alternative of a message and touches nothing else, so
 * those with one parameter can be passed by address to map.
 */
#pragma once
// The mappers that lift a child's message into its parent's type, for views and subscriptions.
#include "src/app/message.hpp"

namespace app {

inline Message wrap_session_message(session::SessionMessage m) {
  return {Message::Session{std::move(m)}};
}
// An empty type of its own lets the upgrade page's button send a message without building the
// App's Message there.
struct UpgradePressed {};
inline Message upgrade_message(UpgradePressed) { return {Message::Upgrade{}}; }
inline Message wrap_dashboard_message(dashboard::DashboardMessage m) {
  return {Message::Dashboard{std::move(m)}};
}
inline Message check_permissions_tick(ui::Instant at) { return {Message::CheckPermissions{at}}; }
inline Message window_resized_message(std::uint32_t width, std::uint32_t height, bool settled) {
  return {Message::WindowResized{width, height, settled}};
}

inline dashboard::DashboardMessage autosave_tick(ui::Instant at) {
  return {dashboard::DashboardMessage::Tick{at}};
}
inline dashboard::DashboardMessage release_found_message(session::semver::Version version) {
  return {dashboard::DashboardMessage::ReleaseFound{std::move(version)}};
}

}  // namespace app
