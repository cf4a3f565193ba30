#pragma once
// A part that asks the scrollable list around it to scroll it into view, once: the list answers
// on its next layout after `RevealState::ask`. An error line that just appeared under a form the
// window shows only in part so comes into sight; a text input asks by itself when it is given the
// focus from outside (`TextInputState::focus`, as Tab does). Where several parts ask at once, the
// list shows the last one whole and as much of the others as fits.
#include <utility>

#include "ui/widget/wrapper.hpp"

namespace ui {

struct RevealState {
  bool asked = false;
  void ask() { asked = true; }
};

template <class M>
class Reveal final : public Wrapper<M> {
 public:
  Reveal(RevealState& state, Element<M> content) : Wrapper<M>(std::move(content)), state_(&state) {}

  Node layout(Renderer& renderer, const Limits& limits) override {
    Node node = Wrapper<M>::layout(renderer, limits);
    if (state_->asked) node.reveal = &state_->asked;
    return node;
  }

 private:
  RevealState* state_;
};

template <class M>
Reveal<M> reveal(RevealState& state, Element<M> content) {
  return Reveal<M>(state, std::move(content));
}

}  // namespace ui
