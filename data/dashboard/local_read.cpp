#include <simdjson.h>

#include <limits>

#include "data/dashboard/local.hpp"

namespace dashboard {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

std::optional<std::uint32_t> read_u32(element e) {
  std::uint64_t value = 0;
  if (e.type() == element_type::INT64) {
    std::int64_t v = 0;
    if (e.get_int64().get(v) || v < 0) return std::nullopt;
    value = static_cast<std::uint64_t>(v);
  } else if (e.type() == element_type::UINT64) {
    if (e.get_uint64().get(value)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<WindowSize> read_size(element e) {
  simdjson::dom::array items;
  if (e.get_array().get(items) || items.size() != 2) return std::nullopt;
  auto item = items.begin();
  auto width = read_u32(*item);
  auto height = read_u32(*++item);
  if (!width || !height) return std::nullopt;
  return WindowSize{*width, *height};
}

std::optional<bool> read_bool(element e) {
  bool value = false;
  if (e.get_bool().get(value)) return std::nullopt;
  return value;
}

// None inside: the value is null. Outer none: the value is not an i64 or null.
std::optional<std::optional<std::int64_t>> read_time(element e) {
  if (e.type() == element_type::NULL_VALUE) return std::optional<std::int64_t>{};
  if (e.type() != element_type::INT64) return std::nullopt;
  return std::optional<std::int64_t>{e.get_int64().value_unsafe()};
}

}  // namespace

std::optional<Local> Local::parse(std::string_view text) {
  simdjson::dom::parser parser;
  if (parser.allocate(text.size(), 127)) return std::nullopt;
  element root;
  if (parser.parse(text.data(), text.size()).get(root)) return std::nullopt;

  std::optional<element> size, fullscreen, time;
  if (root.type() == element_type::OBJECT) {
    simdjson::dom::object members;
    if (root.get_object().get(members)) return std::nullopt;
    for (auto member : members) {
      std::optional<element>* slot = member.key == "window_size"  ? &size
                                     : member.key == "fullscreen" ? &fullscreen
                                     : member.key == "logged_in_at" ? &time
                                                                    : nullptr;
      if (slot == nullptr) continue;
      if (*slot) return std::nullopt;  // a key given twice
      *slot = member.value;
    }
  } else if (root.type() == element_type::ARRAY) {
    simdjson::dom::array items;
    if (root.get_array().get(items) || items.size() != 3) return std::nullopt;
    auto item = items.begin();
    size = *item;
    fullscreen = *++item;
    time = *++item;
  } else {
    return std::nullopt;
  }
  if (!size || !fullscreen) return std::nullopt;
  Local local;
  auto window_size = read_size(*size);
  auto flag = read_bool(*fullscreen);
  if (!window_size || !flag) return std::nullopt;
  local.window_size = *window_size;
  local.fullscreen = *flag;
  if (time) {
    auto at = read_time(*time);
    if (!at) return std::nullopt;
    local.logged_in_at = *at;
  }
  return local;
}

}  // namespace dashboard
