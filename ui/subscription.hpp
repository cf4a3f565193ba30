#pragma once
// Subscription<M>: the streams an application wants running, as a list of recipes. Each recipe
// has a 64-bit identity; after every update the runner keeps recipes whose identity is still
// declared (with their state), starts new ones and stops vanished ones.
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include "ui/event.hpp"
#include "ui/hasher.hpp"
#include "ui/runtime/runtime.hpp"

namespace ui {

// Window events with their capture status, broadcast to every running recipe on the main
// thread. Closing it (the window is gone) ends the recipes that depend on it.
class EventBus {
 public:
  using Handler = std::function<void(const Event&, Status)>;
  class Connection {
   public:
    Connection(EventBus& bus, std::size_t id) : bus_(&bus), id_(id) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { bus_->remove(id_); }

   private:
    EventBus* bus_;
    std::size_t id_;
  };

  std::unique_ptr<Connection> subscribe(Handler handler, std::function<void()> on_close = {});
  // `text_input_focused`: a text input of the view held the keyboard focus when the event
  // arrived (its keys are the field's).
  void publish(const Event& event, Status status, bool text_input_focused = false);
  void close();
  bool closed() const { return closed_; }
  // While a handler runs: what `publish` was told for the event being handed out.
  bool text_input_focused() const { return text_input_focused_; }

 private:
  void remove(std::size_t id);
  struct Entry {
    std::size_t id;
    Handler handler;
    std::function<void()> on_close;
  };
  std::vector<Entry> entries_;
  std::size_t next_id_ = 0;
  bool closed_ = false;
  bool text_input_focused_ = false;
};

// What a starting recipe may use: the run time and the window's events.
struct RecipeContext {
  Runtime& runtime;
  EventBus& events;
};

// A started recipe; destroying it stops the stream (no message is delivered afterwards).
class RunningRecipe {
 public:
  virtual ~RunningRecipe() = default;
};

template <class M>
class Recipe {
 public:
  virtual ~Recipe() = default;
  // Feeds the identity: a tag for the recipe's type plus the parameters that make it distinct.
  virtual void hash(Hasher& hasher) const = 0;
  // Starts the stream; `emit` may be called from any thread.
  virtual std::unique_ptr<RunningRecipe> start(RecipeContext& context,
                                               std::function<void(M)> emit) = 0;

  std::uint64_t identity() const {
    Hasher h;
    hash(h);
    return h.finish();
  }
};

namespace detail {
template <class A, class B, class F>
class MappedRecipe final : public Recipe<B> {
 public:
  MappedRecipe(std::shared_ptr<Recipe<A>> inner, std::shared_ptr<F> f)
      : inner_(std::move(inner)), f_(std::move(f)) {}
  // The identity is the target type's tag and the inner identity: the mapper itself is not part
  // of it, so a mapper that captures data keeps the stream running.
  void hash(Hasher& h) const override {
    h.write(typeid(B).hash_code());
    inner_->hash(h);
  }
  std::unique_ptr<RunningRecipe> start(RecipeContext& c, std::function<void(B)> emit) override {
    return inner_->start(c, [f = f_, emit = std::move(emit)](A a) { emit((*f)(std::move(a))); });
  }

 private:
  std::shared_ptr<Recipe<A>> inner_;
  std::shared_ptr<F> f_;
};
}  // namespace detail

template <class M>
class Subscription {
 public:
  Subscription() = default;
  static Subscription none() { return {}; }
  static Subscription from_recipe(std::shared_ptr<Recipe<M>> recipe) {
    Subscription s;
    s.recipes_.push_back(std::move(recipe));
    return s;
  }
  static Subscription batch(std::vector<Subscription> subscriptions) {
    Subscription all;
    for (auto& s : subscriptions)
      for (auto& r : s.recipes_) all.recipes_.push_back(std::move(r));
    return all;
  }
  template <class F>
  Subscription<std::invoke_result_t<F&, M>> map(F f) && {
    using N = std::invoke_result_t<F&, M>;
    auto shared = std::make_shared<F>(std::move(f));
    std::vector<Subscription<N>> out;
    out.reserve(recipes_.size());
    for (auto& r : recipes_)
      out.push_back(Subscription<N>::from_recipe(
          std::make_shared<detail::MappedRecipe<M, N, F>>(std::move(r), shared)));
    return Subscription<N>::batch(std::move(out));
  }

  const std::vector<std::shared_ptr<Recipe<M>>>& recipes() const { return recipes_; }
  // The declared identities, in order (tests compare them).
  std::vector<std::uint64_t> identities() const {
    std::vector<std::uint64_t> ids;
    ids.reserve(recipes_.size());
    for (auto& r : recipes_) ids.push_back(r->identity());
    return ids;
  }

 private:
  std::vector<std::shared_ptr<Recipe<M>>> recipes_;
};

// Ticks every `period`, the first one period after start; each item is the tick's instant on
// the run time's clock. Overdue ticks follow the fixed grid.
Subscription<Instant> every(std::chrono::nanoseconds period);

namespace detail {
// A recipe that hands window events (with their status) to a callback on the main thread.
class EventRecipeBase {
 public:
  static std::unique_ptr<RunningRecipe> listen(RecipeContext& context, EventBus::Handler handler);
};

// Which keyboard events a keyboard filter sees.
enum class KeysSeen : std::uint8_t {
  Window,  // those not typed into a focused text input
  All,     // all of them
};

template <class M, class E, class Filter>
class FilterRecipe final : public Recipe<M> {
 public:
  FilterRecipe(std::uint64_t tag, Filter filter, KeysSeen keys = KeysSeen::All)
      : tag_(tag), filter_(filter), keys_(keys) {}
  void hash(Hasher& h) const override {
    h.write(tag_);
    h.write(reinterpret_cast<std::uintptr_t>(filter_));
  }
  std::unique_ptr<RunningRecipe> start(RecipeContext& c, std::function<void(M)> emit) override;

 private:
  std::uint64_t tag_;
  Filter filter_;
  KeysSeen keys_;
};
}  // namespace detail

// The window's key bindings: every keyboard event (key pressed/released, character, modifiers
// changed) whatever a widget did with it, except while a text input holds the keyboard focus
// (those keys are the field's), through `filter`; present results become messages. The filter's
// address is part of the identity.
template <class M>
Subscription<M> keyboard_subscription(std::optional<M> (*filter)(const keyboard::Event&)) {
  return Subscription<M>::from_recipe(
      std::make_shared<detail::FilterRecipe<M, keyboard::Event, decltype(filter)>>(
          0x6b657973, filter, detail::KeysSeen::Window));
}

// A form's own keys (Tab to the next field, Enter to send): every keyboard event, also those
// typed into its focused fields.
template <class M>
Subscription<M> form_keyboard_subscription(std::optional<M> (*filter)(const keyboard::Event&)) {
  return Subscription<M>::from_recipe(
      std::make_shared<detail::FilterRecipe<M, keyboard::Event, decltype(filter)>>(
          0x666f726d, filter, detail::KeysSeen::All));
}

// Every mouse event with the modifiers held at the time (all released at start).
template <class M>
Subscription<M> mouse_subscription(std::optional<M> (*filter)(const mouse::Event&, Modifiers)) {
  return Subscription<M>::from_recipe(
      std::make_shared<detail::FilterRecipe<M, mouse::Event, decltype(filter)>>(0x6d6f7573,
                                                                                filter));
}

namespace detail {
template <class M, class E, class Filter>
std::unique_ptr<RunningRecipe> FilterRecipe<M, E, Filter>::start(RecipeContext& c,
                                                                 std::function<void(M)> emit) {
  auto modifiers = std::make_shared<Modifiers>();
  const EventBus* bus = &c.events;
  return EventRecipeBase::listen(c, [filter = filter_, keys = keys_, bus, emit = std::move(emit),
                                     modifiers](const Event& event, Status) {
    if (const auto* k = std::get_if<keyboard::Event>(&event)) {
      if (const auto* m = std::get_if<keyboard::ModifiersChanged>(k)) *modifiers = m->modifiers;
      if constexpr (std::is_same_v<E, keyboard::Event>) {
        const bool seen = keys == KeysSeen::All || !bus->text_input_focused();
        if (seen)
          if (auto message = filter(*k)) emit(std::move(*message));
      }
    }
    if constexpr (std::is_same_v<E, mouse::Event>) {
      if (const auto* m = std::get_if<mouse::Event>(&event))
        if (auto message = filter(*m, *modifiers)) emit(std::move(*message));
    }
  });
}
}  // namespace detail

}  // namespace ui

#include <unordered_map>

namespace ui {

// Keeps the running recipes in step with what the application declares.
template <class M>
class SubscriptionTracker {
 public:
  SubscriptionTracker(RecipeContext context, std::function<void(M)> emit)
      : context_(context), emit_(std::move(emit)) {}
  ~SubscriptionTracker() { clear(); }

  void update(const Subscription<M>& subscription) {
    std::unordered_map<std::uint64_t, std::unique_ptr<RunningRecipe>> next;
    for (const auto& recipe : subscription.recipes()) {
      auto id = recipe->identity();
      if (next.contains(id)) continue;
      if (auto it = running_.find(id); it != running_.end()) {
        next.emplace(id, std::move(it->second));
        running_.erase(it);
      } else {
        next.emplace(id, recipe->start(context_, emit_));
      }
    }
    running_.clear();  // what is left has vanished: stop it
    running_ = std::move(next);
  }
  void clear() { running_.clear(); }

  std::vector<std::uint64_t> running() const {
    std::vector<std::uint64_t> ids;
    ids.reserve(running_.size());
    for (const auto& [id, r] : running_) ids.push_back(id);
    return ids;
  }

 private:
  RecipeContext context_;
  std::function<void(M)> emit_;
  std::unordered_map<std::uint64_t, std::unique_ptr<RunningRecipe>> running_;
};

}  // namespace ui
