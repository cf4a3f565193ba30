/*
 * Reads a saved dashboard from JSON text in two stages. The first walks the document and builds
 * the boards and their trees, putting each pane configuration into a batch and leaving its index
 * in the leaf. The second reads the batch and moves each configuration into the leaf that holds
 * its index. Small readers bring single values into their limits during the first stage, and the
 * records tie them to the fields. If the second stage fails, both run once more with a careful
 * batch to get a precise error.
 */
#include "data/dashboard/dashboard_read.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/dashboard/module_read.hpp"
#include "data/json.hpp"

namespace dashboard {

using data::json::Cursor;
using data::json::Kind;

namespace {

// Lists the names for an error message: two give `Horizontal` or `Vertical`, while three would be
// joined as `A`, `B`, or `C`.
template <typename E>
std::string variant_list() {
  const auto& names = EnumNames<E>::names;
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? (names.size() == 2 ? " or " : ", or ") : ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

template <typename E>
bool read_variant_name(Cursor& c, std::string_view name, E& out) {
  if (auto value = from_json_name<E>(name)) {
    out = *value;
    return true;
  }
  return c.fail("unknown variant `" + std::string(name) + "`, expected " + variant_list<E>());
}

// An object with exactly one member, which `read_member(cursor, key)` reads; `expected` names
// what was wanted when the value is anything else.
template <typename ReadMember>
bool read_single_key_object(Cursor& c, std::string_view expected, ReadMember read_member) {
  if (c.kind() != Kind::Object) return c.invalid_type(expected);
  // The callback captures nothing and gets a single untyped pointer, so the member reader and the
  // count travel together in this struct.
  struct Context {
    ReadMember* read_member;
    std::size_t count = 0;
  } context{&read_member};
  bool ok = c.for_each_member(&context, [](Cursor& c, void* p, std::string_view key) {
    auto& ctx = *static_cast<Context*>(p);
    // The count is tested before it is raised, so the first member passes and a second one fails
    // before its value is read.
    if (ctx.count++ > 0) return c.fail("invalid length 2, expected map containing 1 entry");
    return (*ctx.read_member)(c, key);
  });
  // An empty object never runs the callback; without this check it would succeed and leave the
  // caller's value unset.
  if (ok && context.count == 0) return c.invalid_type(expected);
  return ok;
}

// An enumeration without data: its name as a string, or an object whose single key is the name
// and whose value is null.
template <typename E>
struct UnitVariant {
  static bool read(Cursor& c, E& out) {
    if (c.kind() == Kind::String) {
      std::string_view name;
      return c.read_string_view(name) && read_variant_name(c, name, out);
    }
    return read_single_key_object(c, "variant identifier", [&](Cursor& c, std::string_view key) {
      if (!read_variant_name(c, key, out)) return false;
      if (!c.read_null()) return c.invalid_type("unit variant");
      return true;
    });
  }
};

struct RatioReader {
  static bool read(Cursor& c, float& out) {
    double value = 0;
    if (!c.read_f64(value)) return false;
    out = detail::narrow_to_f32(value);
    return true;
  }
};

// Never rejects a number for its size: 2.346 is kept as 2.35, 0.5 as 1 and 9 as 4.
struct ScaleFactorReader {
  static bool read(Cursor& c, double& out) {
    double value = 0;
    if (!c.read_f64(value)) return false;
    out = limit_scale_factor(value);
    return true;
  }
};

// Moves a rate outside the limits to the nearer one instead of failing: 0 becomes 1 and 500
// becomes 30.
struct UpdateRateReader {
  static bool read(Cursor& c, std::uint16_t& out) {
    std::uint16_t value = 0;
    if (!data::json::read_value(c, value)) return false;
    // The rate divides a second into delivery intervals: 0 must never reach the stream.
    out = std::clamp(value, Dashboard::kMinUpdateRate, Dashboard::kMaxUpdateRate);
    return true;
  }
};

struct UuidReader {
  static bool read(Cursor& c, Uuid& out) {
    std::string_view text;
    if (!c.read_string_view(text)) return false;
    auto id = Uuid::parse(text);
    // At most the first 64 bytes are quoted, which bounds the message however long the stored
    // string is.
    if (!id) return c.invalid_value("string \"" + std::string(text.substr(0, 64)) + "\"", "UUID");
    out = *id;
    return true;
  }
};

}  // namespace

// A layout node: an object with exactly one key, "Split" or "Module".
bool read_value(Cursor& c, Content& out);
// Closes the recursion: a split's record reads `a` and `b` through this overload, which leads back
// to the reader for Content. A new Box already holds a default leaf, so there is a value to read
// into.
bool read_value(Cursor& c, Box<Content>& out) { return read_value(c, *out); }

}  // namespace dashboard

template <>
struct data::json::Record<dashboard::Content::Split> {
  using Split = dashboard::Content::Split;
  static constexpr std::string_view name = "variant Content::Split";
  static constexpr std::array fields = {
      field<&Split::axis, dashboard::UnitVariant<dashboard::Axis>>("axis"),
      field<&Split::ratio, dashboard::RatioReader>("ratio"),
      field<&Split::a>("a"),
      field<&Split::b>("b"),
  };
};

template <>
struct data::json::Record<dashboard::Board> {
  using Board = dashboard::Board;
  static constexpr std::string_view name = "Board";
  static constexpr std::array fields = {
      field<&Board::id, dashboard::UuidReader>("id"),
      field<&Board::name>("name"),
      field<&Board::content>("content"),
  };
};

template <>
struct data::json::Record<dashboard::SelectList<dashboard::Board>> {
  using List = dashboard::SelectList<dashboard::Board>;
  static constexpr std::string_view name = "SelectList";
  static constexpr std::array fields = {
      field<&List::previous>("previous"),
      field<&List::selected>("selected"),
      field<&List::next>("next"),
  };
};

// Scale and rate go through their limiting readers here, so a dashboard read from text has a scale
// within 1 to 4 and a rate within 1 to 30.
template <>
struct data::json::Record<dashboard::Dashboard> {
  using Dashboard = dashboard::Dashboard;
  static constexpr std::string_view name = "Dashboard";
  static constexpr std::array fields = {
      field<&Dashboard::boards>("boards"),
      optional_field<&Dashboard::scale_factor, dashboard::ScaleFactorReader>("scale_factor"),
      optional_field<&Dashboard::update_rate, dashboard::UpdateRateReader>("update_rate"),
      optional_field<&Dashboard::time_zone, dashboard::UnitVariant<dashboard::TimeZone>>(
          "time_zone"),
  };
};

namespace dashboard {

bool read_value(Cursor& c, Content& out) {
  return read_single_key_object(c, "enum Content", [&](Cursor& c, std::string_view key) {
    if (key == "Split") {
      // Read into a local node first, so a failure inside the subtree leaves `out` as it was.
      Content::Split node;
      if (!data::json::read_value(c, node)) return false;
      out.value = std::move(node);
      return true;
    }
    if (key == "Module") {
      // The configuration is read once the whole document is known to be well-formed; until
      // then the leaf holds its place in the batch handed in with the document.
      data::json::ValueBatch* batch = c.batch();
      if (batch == nullptr) return c.fail("pane configurations need a batch to be read into");
      std::size_t index = 0;
      if (!batch->add(c, index)) return false;
      // The index is stored as the JSON value of an Unknown module, the form fill_leaves expects.
      // If the batch gives 2, the leaf holds 2 until modules[2] replaces it.
      out.value = Content::Module{Module{Module::Unknown{index}}};
      return true;
    }
    return c.fail("unknown variant `" + std::string(key) + "`, expected `Split` or `Module`");
  });
}

namespace {

// Puts each read configuration in the leaf that holds its place.
void fill_leaves(Content& node, std::vector<Module>& modules) {
  if (auto* s = std::get_if<Content::Split>(&node.value)) {
    fill_leaves(*s->a, modules);
    fill_leaves(*s->b, modules);
    return;
  }
  Module& leaf = std::get<Content::Module>(node.value).module;
  // The index is copied out before the leaf is overwritten. Run this once per tree: afterwards the
  // leaf holds a configuration instead of an index, and modules[index] has been moved from.
  auto index = std::get<Module::Unknown>(leaf.value).value.get<std::size_t>();
  leaf = std::move(modules[index]);
}

}  // namespace

namespace detail {

std::expected<std::optional<Dashboard>, ReadError> read_with_dashboard(std::string_view text,
                                                                       DashboardRoot root) {
  // The second pass starts over with a new batch and an empty result, because the indexes in the
  // leaves mean something only in the batch that gave them out.
  for (bool careful : {false, true}) {
    ModuleBatch batch(careful, text.size());
    struct Context {
      DashboardRoot root;
      std::optional<Dashboard> result;
    } context{root, std::nullopt};
    auto error = data::json::read_document(
        text,
        [](Cursor& c, void* p) {
          auto& ctx = *static_cast<Context*>(p);
          return ctx.root(c, ctx.result);
        },
        &context, &batch);
    // A fault in the document itself ends the read in either pass; only a failed configuration
    // leads to the careful one.
    if (error) return std::unexpected(std::move(*error));
    std::optional<Dashboard>& result = context.result;
    // A null dashboard is a success without a value, and it has no leaves to fill.
    if (!result) return result;
    auto modules = batch.read_all();
    if (!modules) {
      // The careful read names the fault and its place.
      if (careful) return std::unexpected(std::move(modules.error()));
      continue;
    }
    auto fill_board = [&](Board& board) { fill_leaves(board.content, *modules); };
    std::ranges::for_each(result->boards.previous, fill_board);
    fill_board(result->boards.selected);
    std::ranges::for_each(result->boards.next, fill_board);
    // `result` is a reference into the context, so returning it without the move would copy every
    // board.
    return std::move(result);
  }
  return std::unexpected(ReadError{"unreadable dashboard"});
}

// Null succeeds with `out` empty. Otherwise a default dashboard is created first for the record to
// fill, so after a failure `out` can hold a partly read one; read_with_dashboard returns the error
// before looking at it.
bool read_dashboard_value(Cursor& c, std::optional<Dashboard>& out) {
  out.reset();
  if (c.read_null()) return true;
  out.emplace();
  return data::json::read_value(c, *out);
}

}  // namespace detail

std::expected<std::optional<Dashboard>, ReadError> Dashboard::deserialize(std::string_view text) {
  return detail::read_with_dashboard(text, detail::read_dashboard_value);
}

}  // namespace dashboard
