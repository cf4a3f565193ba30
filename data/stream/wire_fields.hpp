#pragma once
// Server messages read by their field tables: each message type declares its fields once, by field
// number and member, and one reader stores them. The reader starts from the type's defaults,
// stores a defined field only when it carries its own wire type, reads every singular or oneof
// message afresh (the last one wins whole), appends repeated fields in wire order and skips fields
// the type does not define.
//
//   template <> struct stream::wire::Message<Level> {
//     static constexpr const char* name = "Level";  // names the message in read errors
//     static constexpr std::tuple fields{field<3, &Level::price>(), field<4, &Level::amount>()};
//   };
//   wire::read_all(reader, level);  // false once the read has failed
//
// The kind of a member follows from its type: std::string_view (UTF-8 checked), bool,
// std::uint64_t, std::int64_t, std::int32_t, std::uint32_t (varints), a list (repeated strings
// or messages) or another message with a table. `field<N, &T::m, Fixed64>` reads a fixed64 and
// `field<N, &T::m, ClosedEnum<Last>>` an enum whose values above `Last` (or below 0) leave the
// member as it was. `oneof<&T::v, N1, N2, ...>` maps the fields N1, N2, ... to the members 1, 2,
// ... of the variant `v` (member 0 means "none"); `numbered<First, &T::a>` maps the fields First,
// First + 1, ... to the messages of the array `a`.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "data/stream/wire_reader.hpp"

namespace stream::wire {

// Specialize with `name` and `fields` (a std::tuple of field(...), oneof(...), numbered(...)).
template <class T>
struct Message;

template <class T>
bool read_all(Reader& r, T& m);

// Kinds given where the member's type does not tell.
struct Deduced {};
struct Fixed64 {};
template <int Last>
struct ClosedEnum {};

namespace detail {

template <class T>
concept List = requires(T list) {
  typename T::value_type;
  list.emplace_back();
};
template <class T>
concept StringList = List<T> && std::is_same_v<typename T::value_type, std::string_view>;

// A singular message field: reset, then read from this occurrence only.
template <class T>
void read_message(Reader& r, T& into) {
  into = T{};
  r.message(Message<T>::name, [&](Reader& inner) { read_all(inner, into); });
}

// One occurrence of a repeated message field. Each occurrence takes at least two bytes, so the
// rest of the body bounds the count: growing towards it (capped) spares most regrowth.
template <List L>
void append(Reader& r, L& list) {
  using T = typename L::value_type;
  if (list.size() == list.capacity()) {
    const std::size_t bound = list.size() + std::min<std::size_t>(r.remaining() / 2 + 1, 64);
    list.reserve(std::max(list.capacity() * 2, bound));
  }
  r.message(Message<T>::name, [&](Reader& inner) { read_all(inner, list.emplace_back()); });
}

template <class M>
void read_value(Reader& r, M& out, Deduced) {
  if constexpr (std::is_same_v<M, std::string_view>) {
    out = r.string();
  } else if constexpr (std::is_same_v<M, bool>) {
    out = r.boolean();
  } else if constexpr (std::is_same_v<M, std::uint64_t>) {
    out = r.uint64();
  } else if constexpr (std::is_same_v<M, std::int64_t>) {
    out = r.int64();
  } else if constexpr (std::is_same_v<M, std::int32_t>) {
    out = r.int32();
  } else if constexpr (std::is_same_v<M, std::uint32_t>) {
    out = r.uint32();
  } else if constexpr (StringList<M>) {
    out.push_back(r.string());
  } else if constexpr (List<M>) {
    append(r, out);
  } else {
    read_message(r, out);
  }
}

inline void read_value(Reader& r, std::uint64_t& out, Fixed64) { out = r.fixed64(); }

template <class E, int Last>
void read_value(Reader& r, E& out, ClosedEnum<Last>) {
  const std::int32_t value = r.int32();
  if (value >= 0 && value <= Last) out = static_cast<E>(value);
}

template <std::uint32_t Number, auto Member, class Kind>
struct Field {
  template <class T>
  static bool read(Reader& r, T& m) {
    if (r.field() != Number) return false;
    read_value(r, m.*Member, Kind{});
    return true;
  }
};

template <auto Member, std::uint32_t... Numbers>
struct OneOf {
  template <class T>
  static bool read(Reader& r, T& m) {
    using Variant = std::remove_reference_t<decltype(m.*Member)>;
    static_assert(std::variant_size_v<Variant> == sizeof...(Numbers) + 1,
                  "one field number per member");
    return read_member(r, m.*Member, std::make_index_sequence<sizeof...(Numbers)>{});
  }

  template <class Variant, std::size_t... I>
  static bool read_member(Reader& r, Variant& oneof, std::index_sequence<I...>) {
    const std::uint32_t field = r.field();
    return ((field == Numbers && (emplace<I + 1>(r, oneof), true)) || ...);
  }

  // A fresh value replaces whatever member was set.
  template <std::size_t I, class Variant>
  static void emplace(Reader& r, Variant& oneof) {
    auto& member = oneof.template emplace<I>();
    using T = std::remove_reference_t<decltype(member)>;
    r.message(Message<T>::name, [&](Reader& inner) { read_all(inner, member); });
  }
};

template <std::uint32_t First, auto Member>
struct Numbered {
  template <class T>
  static bool read(Reader& r, T& m) {
    auto& array = m.*Member;
    const std::uint32_t field = r.field();
    if (field < First || field - First >= std::size(array)) return false;
    read_message(r, array[field - First]);
    return true;
  }
};

}  // namespace detail

template <std::uint32_t Number, auto Member, class Kind = Deduced>
constexpr detail::Field<Number, Member, Kind> field() {
  return {};
}

template <auto Member, std::uint32_t... Numbers>
constexpr detail::OneOf<Member, Numbers...> oneof() {
  return {};
}

template <std::uint32_t First, auto Member>
constexpr detail::Numbered<First, Member> numbered() {
  return {};
}

// Reads the fields of one body into `m`; false once the read has failed.
template <class T>
bool read_all(Reader& r, T& m) {
  while (r.next()) {
    const bool defined =
        std::apply([&](auto... field) { return (decltype(field)::read(r, m) || ... || false); },
                   Message<T>::fields);
    if (!defined) r.skip();
  }
  return !r.failed();
}

}  // namespace stream::wire
