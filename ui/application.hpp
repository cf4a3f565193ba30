#pragma once
// What an application provides to the runner (the Elm contract): its start, title, window mode,
// scale factor and background, update, view and subscriptions.
#include <chrono>
#include <concepts>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ui/command.hpp"
#include "ui/element.hpp"
#include "ui/subscription.hpp"
#include "ui/window/window.hpp"

namespace ui {

template <class A>
concept Application = requires(A& app, const A& c, typename A::Message message,
                               typename A::Flags flags) {
  // `new` of the contract: the first state and its first command.
  { A::create(std::move(flags)) } -> std::same_as<std::pair<A, Command<typename A::Message>>>;
  { c.title() } -> std::convertible_to<std::string>;
  { c.mode() } -> std::same_as<Mode>;
  { c.scale_factor() } -> std::convertible_to<double>;
  { c.background_color() } -> std::convertible_to<Color>;
  { app.update(std::move(message)) } -> std::same_as<Command<typename A::Message>>;
  { app.view() } -> std::same_as<Element<typename A::Message>>;
  { c.subscription() } -> std::same_as<Subscription<typename A::Message>>;
};

// An application may say when it has finished its last work after a close request.
template <class A>
concept HasShouldExit = requires(const A& c) {
  { c.should_exit() } -> std::convertible_to<bool>;
};
// How long the runner waits for that last work before the window closes all the same.
inline constexpr auto kCloseGrace = std::chrono::seconds(3);

// The interface scale the runner applies: the application's scale_factor() held within these.
inline constexpr double kMinScaleFactor = 1.0;
inline constexpr double kMaxScaleFactor = 4.0;

// A font's file bytes under the name views select it with; the empty name is the default.
struct FontSource {
  Font font;
  std::span<const std::byte> bytes;
};

template <class Flags>
struct Settings {
  WindowSettings window;
  Flags flags{};
  std::vector<FontSource> fonts;
  Color default_text_color = Color::BLACK;
  unsigned threads = 2;
  // Samples per pixel for smooth edges where the renderer is hardware (software ones draw one).
  int samples = 4;
  // Where the loop prints one line of step times per frame (see FrameTimes); none: off.
  std::FILE* frame_times = nullptr;
  // Once the window has closed and the application's last work is done (or its grace ran out):
  // how long stopping the workers may take before the process ends at once, so that a transfer
  // or a system call that does not return cannot keep it alive; none: run waits for them.
  std::optional<std::chrono::milliseconds> exit_within;
};

}  // namespace ui
