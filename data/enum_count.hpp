#pragma once
// How many enumerators an enumeration has, counted by the compiler: tables read by an
// enumeration's number check their length against it, so a new enumerator without its entry does
// not compile instead of reading past the table.
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace data {

namespace detail {

// Whether V is a declared enumerator: the compiler writes a declared one by its name and any other
// value as a cast of a number, "(E)4", in the function's signature.
template <auto V>
constexpr bool names_an_enumerator() {
  const std::string_view signature = __PRETTY_FUNCTION__;
  const auto cast_end = signature.rfind(')');
  const auto end = signature.rfind(']');
  if (cast_end == std::string_view::npos || end == std::string_view::npos || cast_end > end)
    return true;
  for (auto i = cast_end + 1; i < end; ++i)
    if ((signature[i] < '0' || signature[i] > '9') && signature[i] != '-') return true;
  return false;
}

}  // namespace detail

// The number of enumerators of E, numbered from 0 without gaps (as the tables read them). E is a
// scoped enumeration: its underlying type is fixed, so every number tried is a value of E.
template <class E, std::size_t I = 0>
constexpr std::size_t enumerator_count() {
  static_assert(std::is_scoped_enum_v<E>);
  if constexpr (I < 256 && detail::names_an_enumerator<static_cast<E>(I)>())
    return enumerator_count<E, I + 1>();
  else
    return I;
}

}  // namespace data
