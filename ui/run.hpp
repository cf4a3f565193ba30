#pragma once
// The runner: run time first, the application's start inside it, its command and subscriptions,
// then the window, GL context and renderer; then, per batch of window events: each event routed
// to the widgets and the subscriptions in turn, its messages updated in arrival order before the
// next event (commands started, subscriptions diffed, title/mode/scale followed, the view rebuilt
// when the next event needs it); then what tasks and streams sent, and the view laid out and drawn
// once. An idle window waits without spinning.
#include <chrono>
#include <expected>
#include <mutex>
#include <optional>

#include "ui/application.hpp"
#include "ui/frame_times.hpp"
#include "ui/gl/backend.hpp"
#include "ui/live_view.hpp"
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
// events, route them to the widgets and subscriptions one at a time (`LiveView::deliver`), update,
// follow the application's window properties, rebuild and draw; and the close grace period around
// them.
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
    view_.emplace(*text_, [this] { return app_.view(); });
    times_ = FrameTimes(settings.frame_times);
    return {};
  }

  // Runs until the window has closed and the application finished (or the grace period ended).
  // Each pass takes a batch of window events, routes it event by event, applies what tasks and
  // streams sent meanwhile, and draws once.
  void loop() {
    rebuild();
    render();
    while (true) {
      std::optional<std::chrono::milliseconds> timeout;
      if (closing_) timeout = std::chrono::milliseconds(20);
      std::vector<Event> events = window_->wait(timeout);
      bool updated;
      {
        // Views rebuilt between the events of a batch count as part of its update.
        const auto timing = times_.measure(FrameTimes::Step::Update);
        Steps steps{*this};
        updated = view_->deliver(events, window_->clipboard(), steps);
        updated |= update(queue_->take());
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
    view_.reset();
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

  // What the live view calls around each event of a batch.
  struct Steps {
    Runner& runner;
    bool admit(Event& event) { return runner.translate(event); }
    Size size() const { return runner.view_size(); }
    bool settle(const Event& event, Routed routed, std::vector<M>& messages) {
      return runner.settle(event, routed, messages);
    }
  };

  void start(Command<M> command) {
    for (auto& task : command.take())
      task(runtime_, [queue = queue_](M m) { queue->push(std::move(m)); });
  }

  // Takes the application's scale, as it is when the event comes, off a pointer position; follows
  // the window's size and notices a close request. Returns whether the widgets see the event: not
  // once the window is closing.
  bool translate(Event& event) {
    const float scale = static_cast<float>(scale_);
    if (auto* m = std::get_if<mouse::Event>(&event))
      if (auto* moved = std::get_if<mouse::CursorMoved>(m))
        moved->position = {moved->position.x / scale, moved->position.y / scale};
    if (auto* w = std::get_if<window::Event>(&event)) {
      // Events after a resize in the same batch meet the view laid out at the new size.
      if (const auto* resized = std::get_if<window::Resized>(w)) {
        window_size_ = {static_cast<float>(resized->width), static_cast<float>(resized->height)};
        view_->invalidate();
      }
      if (std::holds_alternative<window::CloseRequested>(*w) && !closing_)
        closing_ = std::chrono::steady_clock::now() + kCloseGrace;
    }
    return !closing_;
  }

  // The subscriptions see the event with the widgets' capture status and whether a text input
  // had the keys; then the widgets' messages are applied, followed by what the subscriptions,
  // tasks and streams queued meanwhile. Returns whether anything was applied.
  bool settle(const Event& event, Routed routed, std::vector<M>& messages) {
    bus_.publish(event, routed.status, routed.text_input_focused);
    for (auto& m : queue_->take()) messages.push_back(std::move(m));
    return update(std::move(messages));
  }

  // Updates in arrival order, starts the commands, keeps the subscriptions in step and follows
  // the application's window properties. Returns whether there was anything to update.
  bool update(std::vector<M> messages) {
    if (messages.empty()) return false;
    for (auto& m : messages) start(app_.update(std::move(m)));
    subscriptions_.update(app_.subscription());
    follow_application();
    return true;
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
    return {window_size_.width / static_cast<float>(scale_),
            window_size_.height / static_cast<float>(scale_)};
  }

  // Builds the view at the window's size and draws it into the display list.
  void rebuild() {
    const auto timing = times_.measure(FrameTimes::Step::View);
    window_size_ = window_->logical_size();
    view_->rebuild(view_size());
    list_.clear();
    interaction_ = view_->draw(list_, defaults_);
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
  Size window_size_;  // logical, as the last rebuild or resize event of a batch had it
  MouseInteraction interaction_ = MouseInteraction::Idle;
  std::optional<LiveView<M>> view_;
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
