#pragma once
// The runner: run time first, the application's start inside it, its command and subscriptions,
// then the window, GL context and renderer; then, per batch of messages: update in arrival order,
// start the commands, diff the subscriptions, apply title/mode/scale changes, rebuild the view,
// lay it out and draw. An idle window waits without spinning.
#include <chrono>
#include <expected>
#include <mutex>
#include <optional>

#include "ui/application.hpp"
#include "ui/gl/backend.hpp"
#include "ui/typeset/engine.hpp"
#include "ui/user_interface.hpp"

namespace ui {

namespace detail {

// Messages from tasks and streams on any thread, handed to the main thread in arrival order.
template <class M>
class MessageQueue {
 public:
  void push(M m) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      messages_.push_back(std::move(m));
    }
    Window::wake();
  }
  std::vector<M> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(messages_, {});
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }

 private:
  std::mutex mutex_;
  std::vector<M> messages_;
  bool closed_ = false;
};

// Clamps the application's scale factor to what the interface supports.
double clamp_scale(double scale);

inline constexpr auto kCloseGrace = std::chrono::seconds(3);

}  // namespace detail

// Returns when the window has closed (success) or with the reason start-up failed.
template <Application A>
std::expected<void, StartError> run(Settings<typename A::Flags> settings) {
  using M = typename A::Message;
  auto runtime = Runtime::create({.threads = settings.threads});
  if (!runtime) return std::unexpected(StartError{StartError::Kind::Runtime, runtime.error()});
  Runtime& rt = **runtime;

  auto queue = std::make_shared<detail::MessageQueue<M>>();
  auto deliver = [queue](M m) { queue->push(std::move(m)); };
  auto start = [&](Command<M> command) {
    for (auto& task : command.take()) task(rt, deliver);
  };

  auto [app, first] = A::create(std::move(settings.flags));
  start(std::move(first));
  EventBus bus;
  SubscriptionTracker<M> subscriptions({rt, bus}, deliver);
  subscriptions.update(app.subscription());

  std::string title = app.title();
  Mode mode = app.mode();
  double scale = detail::clamp_scale(app.scale_factor());
  auto window = Window::create(settings.window, title, mode);
  if (!window) return std::unexpected(window.error());
  auto backend = gl::Backend::create();
  if (!backend) return std::unexpected(StartError{StartError::Kind::Graphics, backend.error()});
  typeset::Engine text;
  for (const auto& f : settings.fonts)
    if (!text.register_font(f.font.name, f.bytes))
      return std::unexpected(StartError{StartError::Kind::Graphics,
                                        "cannot load the font \"" + std::string(f.font.name) + "\""});

  DisplayList list;
  Defaults defaults{settings.default_text_color};
  Point cursor{-1, -1};  // in the view's coordinates
  MouseInteraction interaction = MouseInteraction::Idle;
  std::optional<UserInterface<M>> ui;
  auto view_size = [&] {
    Size logical = (*window)->logical_size();
    return Size{logical.width / static_cast<float>(scale), logical.height / static_cast<float>(scale)};
  };
  auto rebuild = [&] {
    ui.reset();
    list.clear();
    Renderer renderer(text, list);
    ui.emplace(app.view(), view_size(), renderer);
    interaction = ui->draw(renderer, defaults, cursor);
  };
  auto render = [&] {
    float physical = (*window)->content_scale() * static_cast<float>(scale);
    (*backend)->draw(list, text, (*window)->framebuffer_size(), physical, app.background_color());
    (*window)->swap_buffers();
    (*window)->set_cursor(interaction);
    text.end_frame();
  };

  rebuild();
  render();
  std::optional<std::chrono::steady_clock::time_point> closing;
  while (true) {
    std::optional<std::chrono::milliseconds> timeout;
    if (closing) timeout = std::chrono::milliseconds(20);
    std::vector<Event> events = (*window)->wait(timeout);

    // Window events in view coordinates (the application's scale taken off).
    Point cursor_before = cursor;
    for (auto& e : events) {
      if (auto* m = std::get_if<mouse::Event>(&e)) {
        if (auto* moved = std::get_if<mouse::CursorMoved>(m)) {
          moved->position = {moved->position.x / static_cast<float>(scale),
                             moved->position.y / static_cast<float>(scale)};
          cursor = moved->position;
        } else if (std::holds_alternative<mouse::CursorLeft>(*m)) {
          cursor = {-1, -1};
        }
      }
      if (auto* w = std::get_if<window::Event>(&e))
        if (std::holds_alternative<window::CloseRequested>(*w) && !closing)
          closing = std::chrono::steady_clock::now() + detail::kCloseGrace;
    }

    std::vector<M> messages;
    if (!events.empty()) {
      // Once closing, input no longer reaches the widgets.
      std::vector<Status> statuses(events.size(), Status::Ignored);
      if (!closing) {
        DisplayList scratch;
        Renderer renderer(text, scratch);
        statuses = ui->update(events, cursor_before, renderer, (*window)->clipboard(), messages);
      }
      for (std::size_t i = 0; i < events.size(); ++i) bus.publish(events[i], statuses[i]);
    }
    for (auto& m : queue->take()) messages.push_back(std::move(m));

    if (!messages.empty()) {
      for (auto& m : messages) start(app.update(std::move(m)));
      subscriptions.update(app.subscription());
      if (auto t = app.title(); t != title) (*window)->set_title(title = std::move(t));
      if (auto md = app.mode(); md != mode) (*window)->set_mode(mode = md);
      scale = detail::clamp_scale(app.scale_factor());
    }

    if (closing) {
      bool finished;
      if constexpr (HasShouldExit<A>)
        finished = app.should_exit();
      else
        finished = rt.tasks_in_flight() == 0;
      if (finished || std::chrono::steady_clock::now() >= *closing) break;
    }
    if (events.empty() && messages.empty()) continue;
    rebuild();
    render();
  }

  queue->close();
  ui.reset();
  subscriptions.clear();
  bus.close();
  rt.shutdown();
  return {};
}

}  // namespace ui
