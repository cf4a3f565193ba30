#pragma once
// A value that is still loading, loaded, or whose last load failed.
#include <variant>

namespace data {

template <class T>
struct Loadable {
  struct Loading {};
  struct Loaded {
    T value;
  };
  struct Failed {};
  std::variant<Loading, Loaded, Failed> state;

  bool loading() const { return std::holds_alternative<Loading>(state); }
  bool failed() const { return std::holds_alternative<Failed>(state); }
  const T* loaded() const {
    auto* l = std::get_if<Loaded>(&state);
    return l ? &l->value : nullptr;
  }
  T* loaded() {
    auto* l = std::get_if<Loaded>(&state);
    return l ? &l->value : nullptr;
  }
};

}  // namespace data
