#pragma once
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "ui/pane_grid/node.hpp"

namespace ui::pane_grid {

// The tree an application builds a grid from: splits whose leaves hold the panes' states.
template <typename T>
struct Configuration {
  struct Split {
    Axis axis = Axis::Horizontal;
    float ratio = 0.5F;
    std::unique_ptr<Configuration> a;
    std::unique_ptr<Configuration> b;
  };
  struct Pane {
    T state;
  };
  std::variant<Split, Pane> value;

  static Configuration pane(T state) { return Configuration{Pane{std::move(state)}}; }
  static Configuration split(Axis axis, float ratio, Configuration a, Configuration b) {
    return Configuration{Split{axis, ratio, std::make_unique<Configuration>(std::move(a)),
                               std::make_unique<Configuration>(std::move(b))}};
  }
};

// What the grid is doing with the pointer; each state remembers the focused pane.
struct Action {
  struct Idle {
    std::optional<Pane> focus;
  };
  struct Dragging {
    Pane pane;
    std::optional<Pane> focus;
  };
  struct Resizing {
    Split split;
    Axis axis = Axis::Horizontal;
    std::optional<Pane> focus;
  };
  std::variant<Idle, Dragging, Resizing> value;

  std::optional<Pane> focus() const;
};

// The part of a grid's state that does not depend on the pane type.
class Internal {
 public:
  explicit Internal(Node layout, std::uint64_t last_id);

  const Node& layout() const { return layout_; }
  Node& layout_mut() { return layout_; }
  const Action& action() const { return action_; }
  void set_action(Action action) { action_ = action; }

  // The focused pane, whatever the grid is doing.
  std::optional<Pane> active() const { return action_.focus(); }
  // The focused pane only while the grid is idle.
  std::optional<Pane> idle_focus() const;
  void focus(Pane pane) { action_ = Action{Action::Idle{pane}}; }
  void unfocus() { action_ = Action{Action::Idle{}}; }

  Pane next_pane() { return Pane{++last_id_}; }
  Split next_split() { return Split{++last_id_}; }
  std::uint64_t last_id() const { return last_id_; }

  // Replaces the leaf of `pane` by a split of it and `fresh`; false when `pane` is absent.
  bool split(Axis axis, Pane pane, Pane fresh);
  // Removes the leaf of `pane` and returns the first pane of its sibling subtree.
  std::optional<Pane> close(Pane pane);
  void swap(Pane a, Pane b);
  void resize(Split split, float ratio);
  std::vector<Split> splits() const;
  // The pane just beyond `pane`'s edge in `direction`, found on a 4096 x 4096 layout.
  std::optional<Pane> adjacent(Pane pane, Direction direction) const;

 private:
  Node layout_;
  std::uint64_t last_id_;
  Action action_{Action::Idle{}};
};

// A pane grid's state, owned by the application and lent to the widget for one view pass.
template <typename T>
class State {
 public:
  // A grid of one pane.
  explicit State(T first) : internal_(Node::pane(Pane{0}), 0) {
    panes_.emplace(Pane{0}, std::move(first));
  }

  // Hands out pane and split ids in tree order, first children first.
  explicit State(Configuration<T> config) : internal_(Node::pane(Pane{0}), 0) {
    std::uint64_t next = 0;
    Node root = build(std::move(config), next);
    internal_ = Internal(std::move(root), next == 0 ? 0 : next - 1);
  }

  std::size_t len() const { return panes_.size(); }
  // Panes by id; ids grow with age, so older panes come first.
  const std::map<Pane, T>& panes() const { return panes_; }
  std::map<Pane, T>& panes() { return panes_; }
  T* get(Pane pane) {
    auto it = panes_.find(pane);
    return it == panes_.end() ? nullptr : &it->second;
  }
  const T* get(Pane pane) const {
    auto it = panes_.find(pane);
    return it == panes_.end() ? nullptr : &it->second;
  }

  const Node& layout() const { return internal_.layout(); }
  Node& layout_mut() { return internal_.layout_mut(); }
  const Action& action() const { return internal_.action(); }
  std::optional<Pane> active() const { return internal_.active(); }
  std::optional<Pane> idle_focus() const { return internal_.idle_focus(); }
  void focus(Pane pane) { internal_.focus(pane); }
  void unfocus() { internal_.unfocus(); }
  Internal& internal() { return internal_; }
  const Internal& internal() const { return internal_; }

  // Splits `pane` in two along `axis` at 0.5: the old pane first, a new one holding `state`
  // second. The new pane takes the focus. None when `pane` is not in the grid.
  std::optional<Pane> split(Axis axis, Pane pane, T state) {
    if (!panes_.contains(pane)) return std::nullopt;
    Pane fresh = internal_.next_pane();
    if (!internal_.split(axis, pane, fresh)) return std::nullopt;
    panes_.emplace(fresh, std::move(state));
    internal_.focus(fresh);
    return fresh;
  }

  // Closes `pane` unless it is the last one; the focus moves to the first pane of its sibling
  // subtree. Returns the closed pane's state.
  std::optional<T> close(Pane pane) {
    auto it = panes_.find(pane);
    if (it == panes_.end()) return std::nullopt;
    auto sibling = internal_.close(pane);
    if (!sibling) return std::nullopt;
    internal_.focus(*sibling);
    T removed = std::move(it->second);
    panes_.erase(it);
    return removed;
  }

  void swap(Pane a, Pane b) { internal_.swap(a, b); }  // NOLINT(bugprone-exception-escape)
  void resize(Split split, float ratio) { internal_.resize(split, ratio); }
  std::vector<Split> splits() const { return internal_.splits(); }
  std::optional<Pane> adjacent(Pane pane, Direction direction) const {
    return internal_.adjacent(pane, direction);
  }

 private:
  Node build(Configuration<T>&& config, std::uint64_t& next) {
    if (auto* leaf = std::get_if<typename Configuration<T>::Pane>(&config.value)) {
      Pane id{next++};
      panes_.emplace(id, std::move(leaf->state));
      return Node::pane(id);
    }
    auto& s = std::get<typename Configuration<T>::Split>(config.value);
    Split id{next++};
    Node a = build(std::move(*s.a), next);
    Node b = build(std::move(*s.b), next);
    return Node::split(id, s.axis, s.ratio, std::move(a), std::move(b));
  }

  std::map<Pane, T> panes_;
  Internal internal_;
};

}  // namespace ui::pane_grid
