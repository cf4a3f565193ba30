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
#include "ui/frame_times.hpp"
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

// Clamps the application's scale factor to what the interface supports (kMinScaleFactor to
// kMaxScaleFactor; anything not finite counts as 1).
double clamp_scale(double scale);

// Ends the process after `limit` unless it ended before: the bound on what stopping the workers
// may take once the window has closed.
void end_process_after(std::chrono::milliseconds limit);

// One application in its window. The loop's steps, one concern each: translate the window's
// events, route them to the widgets and subscriptions, update, follow the application's window
// properties, rebuild and draw; and the close grace period around them.
template <Application A>
class Runner {
 public:
  using M = typename A::Message;

  // Starts the application inside the run time, with its first command and subscriptions.
  Runner(Runtime& runtime, typename A::Flags flags)
      : Runner(runtime, A::create(std::move(flags))) {}

  // Opens the window and the graphics, and loads the fonts.
  std::expected<void, StartError> open(const Settings<typename A::Flags>& settings) {
    auto window = Window::create(settings.window, title_, mode_);
    if (!window) return std::unexpected(window.error());
    window_ = std::move(*window);
    auto backend = gl::Backend::create({.samples = settings.samples,
                                        .window_shows_parts = window_->can_show_parts(),
                                        .software = std::nullopt});
    if (!backend) return std::unexpected(StartError{StartError::Kind::Graphics, backend.error()});
    backend_ = std::move(*backend);
    text_.emplace();
    for (const auto& f : settings.fonts)
      if (!text_->register_font(f.font.name, f.bytes))
        return std::unexpected(
            StartError{StartError::Kind::Graphics,
                       "cannot load the font \"" + std::string(f.font.name) + "\""});
    defaults_ = Defaults{settings.default_text_color};
    times_ = FrameTimes(settings.frame_times);
    return {};
  }

  // Runs until the window has closed and the application finished (or the grace period ended).
  void loop() {
    rebuild();
    render();
    while (true) {
      std::optional<std::chrono::milliseconds> timeout;
      if (closing_) timeout = std::chrono::milliseconds(20);
      std::vector<Event> events = window_->wait(timeout);
      const Point cursor_before = translate(events);
      std::vector<M> messages = route(events, cursor_before);
      for (auto& m : queue_->take()) messages.push_back(std::move(m));
      const bool updated = !messages.empty();
      if (updated) {
        update(std::move(messages));
        follow_application();
      }
      if (closing_ && finished()) break;
      if (events.empty() && !updated) continue;
      rebuild();
      render();
    }
  }

  // Stops input and messages, then every subscription and task.
  void close() {
    queue_->close();
    ui_.reset();
    subscriptions_.clear();
    bus_.close();
    runtime_.shutdown();
  }

 private:
  Runner(Runtime& runtime, std::pair<A, Command<M>> created)
      : runtime_(runtime),
        queue_(std::make_shared<MessageQueue<M>>()),
        app_(std::move(created.first)),
        subscriptions_({runtime, bus_}, [queue = queue_](M m) { queue->push(std::move(m)); }) {
    start(std::move(created.second));
    subscriptions_.update(app_.subscription());
    title_ = app_.title();
    mode_ = app_.mode();
    scale_ = clamp_scale(app_.scale_factor());
  }

  void start(Command<M> command) {
    for (auto& task : command.take())
      task(runtime_, [queue = queue_](M m) { queue->push(std::move(m)); });
  }

  // Takes the application's scale off the pointer positions, follows the cursor and notices a
  // close request; returns where the cursor was before these events.
  Point translate(std::vector<Event>& events) {
    const Point before = cursor_;
    const float scale = static_cast<float>(scale_);
    for (auto& e : events) {
      if (auto* m = std::get_if<mouse::Event>(&e))
        if (auto* moved = std::get_if<mouse::CursorMoved>(m))
          moved->position = {moved->position.x / scale, moved->position.y / scale};
      track_cursor(cursor_, e);
      if (auto* w = std::get_if<window::Event>(&e))
        if (std::holds_alternative<window::CloseRequested>(*w) && !closing_)
          closing_ = std::chrono::steady_clock::now() + kCloseGrace;
    }
    return before;
  }

  // The widgets see each event first (not any more once closing), then the subscriptions see it
  // with the widgets' capture status and whether a text input had the keys. Returns the widgets'
  // messages.
  std::vector<M> route(const std::vector<Event>& events, Point cursor_before) {
    std::vector<M> messages;
    if (events.empty()) return messages;
    const auto timing = times_.measure(FrameTimes::Step::Update);
    std::vector<Routed> routed(events.size());
    if (!closing_) {
      DisplayList scratch;
      Renderer renderer(*text_, scratch);
      routed = ui_->update(events, cursor_before, renderer, window_->clipboard(), messages);
    }
    for (std::size_t i = 0; i < events.size(); ++i)
      bus_.publish(events[i], routed[i].status, routed[i].text_input_focused);
    return messages;
  }

  // Updates in arrival order, starts the commands, and keeps the subscriptions in step.
  void update(std::vector<M> messages) {
    const auto timing = times_.measure(FrameTimes::Step::Update);
    for (auto& m : messages) start(app_.update(std::move(m)));
    subscriptions_.update(app_.subscription());
  }

  // Title, mode and scale as the application now says.
  void follow_application() {
    if (auto t = app_.title(); t != title_) window_->set_title(title_ = std::move(t));
    if (auto md = app_.mode(); md != mode_) window_->set_mode(mode_ = md);
    scale_ = clamp_scale(app_.scale_factor());
  }

  // After a close request: whether the application's last work is done or the grace has passed.
  bool finished() const {
    bool done;
    if constexpr (HasShouldExit<A>)
      done = app_.should_exit();
    else
      done = runtime_.tasks_in_flight() == 0;
    return done || std::chrono::steady_clock::now() >= *closing_;
  }

  Size view_size() const {
    const Size logical = window_->logical_size();
    return {logical.width / static_cast<float>(scale_),
            logical.height / static_cast<float>(scale_)};
  }

  void rebuild() {
    const auto timing = times_.measure(FrameTimes::Step::View);
    ui_.reset();
    list_.clear();
    Renderer renderer(*text_, list_);
    ui_.emplace(app_.view(), view_size(), renderer);
    interaction_ = ui_->draw(renderer, defaults_, cursor_);
  }

  void render() {
    {
      const auto timing = times_.measure(FrameTimes::Step::Draw);
      const float physical = window_->content_scale() * static_cast<float>(scale_);
      backend_->draw(list_, *text_, window_->framebuffer_size(), physical, app_.background_color());
      if (backend_->shows_parts())
        window_->show_parts(backend_->redrawn());
      else
        window_->swap_buffers();
    }
    window_->set_cursor(interaction_);
    text_->end_frame();
    times_.end_frame();
  }

  Runtime& runtime_;
  std::shared_ptr<MessageQueue<M>> queue_;
  A app_;
  EventBus bus_;
  SubscriptionTracker<M> subscriptions_;
  std::string title_;
  Mode mode_ = Mode::Windowed;
  double scale_ = 1;
  std::unique_ptr<Window> window_;
  std::unique_ptr<gl::Backend> backend_;
  std::optional<typeset::Engine> text_;
  DisplayList list_;
  Defaults defaults_;
  FrameTimes times_;
  Point cursor_ = kNoCursor;  // in the view's coordinates
  MouseInteraction interaction_ = MouseInteraction::Idle;
  std::optional<UserInterface<M>> ui_;
  std::optional<std::chrono::steady_clock::time_point> closing_;
};

}  // namespace detail

// Returns when the window has closed (success) or with the reason start-up failed.
template <Application A>
std::expected<void, StartError> run(Settings<typename A::Flags> settings) {
  auto runtime = Runtime::create({.threads = settings.threads});
  if (!runtime) return std::unexpected(StartError{StartError::Kind::Runtime, runtime.error()});
  detail::Runner<A> runner(**runtime, std::move(settings.flags));
  if (auto opened = runner.open(settings); !opened) return std::unexpected(opened.error());
  runner.loop();
  if (settings.exit_within) detail::end_process_after(*settings.exit_within);
  runner.close();
  return {};
}

}  // namespace ui
