/*
 * Turns the JSON text of the window settings into a Local, taking either an object or a list of
 * the three values. parse hands the text to read_document, whose callback read_local walks the
 * object or list and passes each known value to read_field by its field number. A failed step
 * returns false, and parse then returns none instead of a half-filled record.
 */
#include <array>
#include <vector>

#include "data/dashboard/local.hpp"
#include "data/json.hpp"

namespace dashboard {
namespace {

using data::json::Cursor;
using data::json::Kind;

// Takes exactly two numbers, width first: [800, 600] gives 800 by 600, and [800] is refused. A
// size under kMinWindowSize is passed on as stored.
bool read_size(Cursor& c, WindowSize& out) {
  std::vector<std::uint32_t> size;
  if (!data::json::read_value(c, size)) return false;
  if (size.size() != 2) return c.invalid_length(size.size(), "an array of 2 elements");
  out = WindowSize{size[0], size[1]};
  return true;
}

// The fields in declaration order; the array form needs all three.
bool read_field(Cursor& c, Local& local, std::size_t field) {
  switch (field) {
    case 0:
      return read_size(c, local.window_size);
    case 1:
      return data::json::read_value(c, local.fullscreen);
    default:
      return data::json::read_value(c, local.logged_in_at);
  }
}

// A key's position here is the field number read_field switches on, so both must keep the same
// order.
constexpr std::array<std::string_view, 3> kKeys{"window_size", "fullscreen", "logged_in_at"};

bool read_local(Cursor& c, Local& local) {
  struct Context {
    Local* local;
    std::size_t count = 0;
    std::array<bool, 3> seen{};
  } context{&local};
  if (c.kind() == Kind::Array) {
    bool ok = c.for_each_element(&context, [](Cursor& c, void* p) {
      auto& ctx = *static_cast<Context*>(p);
      // A fourth element is refused before read_field, whose default case would take it for
      // another sign-in time.
      if (ctx.count == kKeys.size()) return c.fail("trailing characters");
      return read_field(c, *ctx.local, ctx.count++);
    });
    if (ok && context.count < kKeys.size())
      return c.invalid_length(context.count, "struct Local with 3 elements");
    return ok;
  }
  if (c.kind() != Kind::Object) return c.invalid_type("struct Local");
  bool ok = c.for_each_member(&context, [](Cursor& c, void* p, std::string_view key) {
    auto& ctx = *static_cast<Context*>(p);
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      if (key != kKeys[i]) continue;
      if (ctx.seen[i]) return c.fail("duplicate field `" + std::string(key) + "`");
      ctx.seen[i] = true;
      return read_field(c, *ctx.local, i);
    }
    return c.skip();
  });
  if (!ok) return false;
  // A missing sign-in time is none; the size and the full-screen flag must be there.
  for (std::size_t i = 0; i < 2; ++i)
    if (!context.seen[i]) return c.fail("missing field `" + std::string(kKeys[i]) + "`");
  return true;
}

}  // namespace

std::optional<Local> Local::parse(std::string_view text) {
  Local local;
  auto error = data::json::read_document(
      text, [](Cursor& c, void* out) { return read_local(c, *static_cast<Local*>(out)); }, &local);
  if (error) return std::nullopt;
  return local;
}

}  // namespace dashboard
