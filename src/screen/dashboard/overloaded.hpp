#pragma once
// A visitor made of one lambda per alternative. Arms name their alternative's type, never `auto`,
// so a variant that gains an alternative fails to compile until it is given an arm.
namespace dashboard {

template <class... Arms>
struct Overloaded : Arms... {
  using Arms::operator()...;
};

}  // namespace dashboard
