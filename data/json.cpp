#include "data/json.hpp"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "data/debug.hpp"
#include "data/fast_decimal.hpp"
#include "data/json_quote.hpp"

namespace data::json {

namespace od = simdjson::ondemand;

namespace {

using detail::kMaxDepth;
constexpr std::size_t kPadding = simdjson::SIMDJSON_PADDING;
static_assert(kPadding == kPaddingBytes);

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Tokens are short: a plain loop beats a library call.
bool has_backslash(std::string_view s) {
  for (char c : s)
    if (c == '\\') return true;
  return false;
}

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// The JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
// Sets `integer` when there is neither a fraction nor an exponent.
bool valid_number(std::string_view s, bool& integer) {
  std::size_t i = 0, n = s.size();
  auto digits = [&] {
    std::size_t start = i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
    return i > start;
  };
  if (i < n && s[i] == '-') ++i;
  if (i < n && s[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  integer = true;
  if (i < n && s[i] == '.') {
    ++i;
    integer = false;
    if (!digits()) return false;
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    integer = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == n;
}

void append_escaped(std::string& out, std::string_view text) { append_json_escaped(out, text); }

std::string_view describe_error(simdjson::error_code code) {
  switch (code) {
    case simdjson::EMPTY:
      return "EOF while parsing a value";
    case simdjson::DEPTH_ERROR:
      return "recursion limit exceeded";
    case simdjson::UTF8_ERROR:
      return "invalid unicode code point";
    case simdjson::UNESCAPED_CHARS:
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case simdjson::UNCLOSED_STRING:
      return "EOF while parsing a string";
    case simdjson::STRING_ERROR:
      return "invalid escape";
    case simdjson::NUMBER_ERROR:
      return "invalid number";
    case simdjson::TAPE_ERROR:
    case simdjson::INCOMPLETE_ARRAY_OR_OBJECT:
      return "EOF while parsing a list or an object";
    case simdjson::CAPACITY:
      return "document too large";
    default:
      return "expected value";
  }
}

// The shortcuts below: the common shapes of values read in one pass over their bytes, giving
// exactly what the general path gives them; any other shape takes the general path. They read a
// few bytes past a value's end, which the document's padding allows.
static_assert(std::endian::native == std::endian::little, "the key patterns are little-endian");

bool shortcuts() { return !detail::general_path_only; }

std::uint64_t load64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The first quote or backslash from `p` on, eight bytes at a time (a string's content: stage one
// has checked that it is closed).
const char* quote_or_backslash(const char* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  for (;; p += 8) {
    std::uint64_t v = load64(p);
    std::uint64_t quote = v ^ 0x2222222222222222ull, backslash = v ^ 0x5C5C5C5C5C5C5C5Cull;
    // Zero bytes; the lowest flagged byte is always a true one.
    std::uint64_t hits = (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash)) & kHighs;
    if (hits) return p + (std::countr_zero(hits) >> 3);
  }
}

// The content of a string written without escapes, from its opening quote; the address past its
// closing quote, or nullptr.
const char* plain_string(const char* p, std::string_view& out) {
  if (*p != '"') return nullptr;
  const char* end = quote_or_backslash(p + 1);
  if (*end != '"') return nullptr;
  out = std::string_view(p + 1, static_cast<std::size_t>(end - p - 1));
  return end + 1;
}

// A fresh string moved in: the general assignment's checks for overlap cost more than the copy
// of a short string.
void assign(std::string& out, std::string_view text) { out = std::string(text); }

// What may follow a number inside a document.
bool ends_number(char c) { return c == ',' || c == ']' || c == '}' || is_space(c); }

// A JSON integer of at most 19 digits that fits `Int`; the address past it, or nullptr.
template <class Int>
const char* plain_integer(const char* p, Int& out) {
  bool negative = *p == '-';
  if (negative) {
    if constexpr (std::is_unsigned_v<Int>) return nullptr;
    ++p;
  }
  if (!::data::detail::is_digit(*p) || (*p == '0' && ::data::detail::is_digit(p[1])))
    return nullptr;
  const char* start = p;
  std::uint64_t value = 0;
  while (::data::detail::is_digit(*p)) value = value * 10 + std::uint64_t(*p++ - '0');
  if (p - start > 19 || !ends_number(*p)) return nullptr;
  if constexpr (std::is_unsigned_v<Int>) {
    if (value > std::numeric_limits<Int>::max()) return nullptr;
    out = static_cast<Int>(value);
  } else {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<Int>::max());
    if (value > kMax + (negative ? 1 : 0)) return nullptr;
    out = static_cast<Int>(negative ? 0 - value : value);
  }
  return p;
}

// Whether the document's key (its bytes from after the opening quote) is `key`, a packed one.
bool packed_match(const KeyPattern& key, const char* raw) {
  return (((load64(raw) ^ key.word[0]) & key.mask[0]) |
          ((load64(raw + 8) ^ key.word[1]) & key.mask[1])) == 0;
}

// The index of the field whose key the document's key (its bytes from after the opening quote)
// spells without escapes, `first` tried ahead of the others; `spec.count` when none does.
std::size_t search_key(const RecordSpec& spec, const char* raw, std::size_t first) {
  auto matches = [&](std::size_t i) {
    if (spec.keys[i].packed) return packed_match(spec.keys[i], raw);
    std::string_view key = spec.fields[i].key;
    if (key.find_first_of("\"\\") != std::string_view::npos) return false;
    for (std::size_t j = 0; j < key.size(); ++j)
      if (raw[j] != key[j]) return false;  // stops at the closing quote at the latest
    return raw[key.size()] == '"';
  };
  if (first < spec.count && matches(first)) return first;
  for (std::size_t i = 0; i < spec.count; ++i)
    if (i != first && matches(i)) return i;
  return spec.count;
}

// As search_key. Keys mostly come in declared order, so `first` is the field after the last one
// read: when its key is packed it is told here, small enough to be inlined into the readers.
inline std::size_t match_key(const RecordSpec& spec, const char* raw, std::size_t first) {
  if (first < spec.count && spec.keys[first].packed && packed_match(spec.keys[first], raw))
    return first;
  return search_key(spec, raw, first);
}

}  // namespace

namespace detail {
bool general_path_only = false;
}  // namespace detail

struct Cursor::Impl {
  od::value* value = nullptr;
  const char* base = nullptr;
  std::size_t length = 0;
  std::size_t depth = 0;
  ValueBatch* batch = nullptr;
  std::optional<Error> error;
  // The value whose scan failed last: the general path reads it without scanning it again.
  const char* tried = nullptr;
  // The document's value was read whole by a scan: the parser never stepped into it.
  bool scanned = false;

  // Where the current value starts, for messages.
  const char* position() {
    if (value) {
      std::string_view token;
      token = value->raw_json_token();
      if (token.data() >= base && token.data() <= base + length) return token.data();
    }
    return base;
  }

  bool fail_at(const char* where, std::string_view message) {
    if (error) return false;  // the first failure is the one reported
    std::size_t line = 1, column = 1;
    for (const char* p = base; p < where && p < base + length; ++p) {
      if (*p == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    error = Error{std::string(message) + " at line " + std::to_string(line) + " column " +
                  std::to_string(column)};
    return false;
  }

  bool fail(std::string_view message) { return fail_at(position(), message); }
  bool fail(simdjson::error_code code) { return fail(describe_error(code)); }

  // Where the current value's text starts.
  const char* start() { return value->raw_json_token().data(); }

  // The raw token of a scalar, without trailing white space.
  bool token(std::string_view& out) {
    out = trim_right(value->raw_json_token());
    if (out.empty()) return fail("expected value");
    return true;
  }
};

namespace {

// Describes the value for "invalid type" messages: string "x", integer `5`, floating point `1.5`,
// boolean `true`, null, sequence, map.
std::string found(Cursor::Impl& impl) {
  od::json_type type;
  if (impl.value->type().get(type)) return "value";
  std::string_view token;
  switch (type) {
    case od::json_type::array:
      return "sequence";
    case od::json_type::object:
      return "map";
    case od::json_type::null:
      return "null";
    case od::json_type::boolean:
      token = impl.value->raw_json_token();
      return "boolean `" + std::string(trim_right(token)) + "`";
    case od::json_type::number: {
      token = trim_right(impl.value->raw_json_token());
      bool integer = false;
      valid_number(token, integer);
      return std::string(integer ? "integer `" : "floating point `") +
             std::string(shown_prefix(token)) + "`";
    }
    case od::json_type::string: {
      std::string_view text;
      if (impl.value->get_string().get(text)) return "string";
      std::string out = "string \"";
      append_escaped(out, shown_prefix(text));
      return out + "\"";
    }
  }
  return "value";
}

}  // namespace

Kind Cursor::kind() {
  od::json_type type;
  if (impl_->value->type().get(type)) return Kind::Null;
  switch (type) {
    case od::json_type::array:
      return Kind::Array;
    case od::json_type::object:
      return Kind::Object;
    case od::json_type::number:
      return Kind::Number;
    case od::json_type::string:
      return Kind::String;
    case od::json_type::boolean:
      return Kind::Boolean;
    case od::json_type::null:
      return Kind::Null;
  }
  return Kind::Null;
}

bool Cursor::fail(std::string_view message) { return impl_->fail(message); }

bool Cursor::invalid_type(std::string_view expected) {
  if (impl_->error) return false;
  return impl_->fail("invalid type: " + found(*impl_) + ", expected " + std::string(expected));
}

bool Cursor::invalid_value(std::string_view what, std::string_view expected) {
  return impl_->fail("invalid value: " + std::string(what) + ", expected " + std::string(expected));
}

bool Cursor::invalid_length(std::size_t length, std::string_view expected) {
  return impl_->fail("invalid length " + std::to_string(length) + ", expected " +
                     std::string(expected));
}

bool Cursor::read_null() { return trim_right(impl_->value->raw_json_token()) == "null"; }

bool Cursor::read_bool(bool& out) {
  if (shortcuts() && detail::shortcut(impl_->start(), out)) return true;
  std::string_view token;
  if (!impl_->token(token)) return false;
  if (token == "true") {
    out = true;
    return true;
  }
  if (token == "false") {
    out = false;
    return true;
  }
  if (token[0] == 't' || token[0] == 'f' || token[0] == 'n') {
    if (token != "null") return impl_->fail("expected value");
  }
  return invalid_type("a boolean");
}

namespace {

// Reads an integer token: kind and grammar checks, then an exact range-checked conversion.
template <class Int>
bool read_integer(Cursor& c, Cursor::Impl& impl, Int& out, std::string_view expected) {
  if (shortcuts() && plain_integer(impl.start(), out)) return true;
  std::string_view token;
  if (!impl.token(token)) return false;
  char first = token[0];
  if (first != '-' && (first < '0' || first > '9')) {
    if (first == '"' || first == '[' || first == '{' || token == "true" || token == "false" ||
        token == "null")
      return c.invalid_type(expected);
    return impl.fail("expected value");
  }
  bool integer = false;
  if (!valid_number(token, integer)) return impl.fail("invalid number");
  if (!integer) return c.invalid_type(expected);
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
  if (ec != std::errc{} || end != token.data() + token.size())
    return c.invalid_value("integer `" + std::string(shown_prefix(token)) + "`", expected);
  return true;
}

}  // namespace

bool Cursor::read_i64(std::int64_t& out) { return read_integer(*this, *impl_, out, "i64"); }
bool Cursor::read_u64(std::uint64_t& out) { return read_integer(*this, *impl_, out, "u64"); }

bool Cursor::read_f64(double& out) {
  std::string_view token;
  if (!impl_->token(token)) return false;
  char first = token[0];
  if (first != '-' && (first < '0' || first > '9')) {
    if (first == '"' || first == '[' || first == '{' || token == "true" || token == "false" ||
        token == "null")
      return invalid_type("f64");
    return impl_->fail("expected value");
  }
  bool integer = false;
  if (!valid_number(token, integer)) return impl_->fail("invalid number");
  auto value = parse_f64(token);
  if (!value) return impl_->fail("invalid number");
  if (std::isinf(*value)) return impl_->fail("number out of range");
  out = *value;
  return true;
}

bool Cursor::read_string_view(std::string_view& out) {
  if (shortcuts() && plain_string(impl_->start(), out)) return true;
  std::string_view token;
  if (!impl_->token(token)) return false;
  if (token[0] != '"') return invalid_type("a string");
  if (token.size() >= 2 && token.back() == '"' && !has_backslash(token)) {
    out = token.substr(1, token.size() - 2);
    return true;
  }
  if (auto e = impl_->value->get_string().get(out)) return impl_->fail(e);
  return true;
}

bool Cursor::read_string(std::string& out) {
  std::string_view view;
  if (!read_string_view(view)) return false;
  out.assign(view);
  return true;
}

bool Cursor::read_unescaped(std::string_view& out) {
  if (shortcuts() && plain_string(impl_->start(), out)) return true;
  std::string_view token;
  if (!impl_->token(token)) return false;
  if (token[0] != '"') return invalid_type("a string without escapes");
  if (has_backslash(token)) {
    // Still check that it is a well-formed string before naming the problem.
    std::string_view text;
    if (auto e = impl_->value->get_string().get(text)) return impl_->fail(e);
    return invalid_type("a string without escapes");
  }
  if (token.size() < 2 || token.back() != '"') return impl_->fail("EOF while parsing a string");
  out = token.substr(1, token.size() - 2);
  return true;
}

bool Cursor::quoted_decimal(Float& out) {
  return shortcuts() && detail::shortcut(impl_->start(), out) != nullptr;
}

bool Cursor::for_each_element(void* context, bool (*fn)(Cursor&, void*)) {
  Impl& impl = *impl_;
  od::array array;
  od::json_type type;
  if (impl.value->type().get(type) == simdjson::SUCCESS && type != od::json_type::array)
    return invalid_type("a sequence");
  if (auto e = impl.value->get_array().get(array)) return impl.fail(e);
  if (++impl.depth > kMaxDepth) return impl.fail("recursion limit exceeded");
  od::value* outer = impl.value;
  for (auto element : array) {
    if (auto e = element.error()) {
      impl.value = outer;
      return impl.fail(e);
    }
    // Referred to, not copied: a copy of the freshly built value costs a stalled load.
    od::value& value = element.value_unsafe();
    impl.value = &value;
    bool ok = fn(*this, context);
    impl.value = outer;
    if (!ok) return false;
  }
  --impl.depth;
  return true;
}

bool Cursor::for_each_member(void* context, bool (*fn)(Cursor&, void*, std::string_view key)) {
  Impl& impl = *impl_;
  od::json_type type;
  if (impl.value->type().get(type) == simdjson::SUCCESS && type != od::json_type::object)
    return invalid_type("a map");
  od::object object;
  if (auto e = impl.value->get_object().get(object)) return impl.fail(e);
  if (++impl.depth > kMaxDepth) return impl.fail("recursion limit exceeded");
  od::value* outer = impl.value;
  for (auto member : object) {
    if (auto e = member.error()) return impl.fail(e);
    od::field& field = member.value_unsafe();
    std::string_view key;
    if (auto e = field.unescaped_key().get(key)) return impl.fail(e);
    od::value& value = field.value();
    impl.value = &value;
    bool ok = fn(*this, context, key);
    impl.value = outer;
    if (!ok) return false;
  }
  --impl.depth;
  return true;
}

namespace {
bool read_field(Cursor& c, Cursor::Impl& impl, const FieldSpec& field, od::value& value,
                void* record) {
  if (field.shortcut && shortcuts()) {
    const char* start = value.raw_json_token().data();
    if (field.shortcut(start, record, impl.depth)) return true;
    impl.tried = start;
  }
  return field.read(c, record);
}
}  // namespace

bool Cursor::scan(Scan scan, void* out) {
  Impl& impl = *impl_;
  if (!shortcuts()) return false;
  const char* start = impl.start();
  if (start == impl.tried) return false;
  // The parser steps over a value left unread when it moves on to the next element or member;
  // the document's value counts as read when only white space follows it.
  if (const char* end = scan(start, out, impl.depth)) {
    if (impl.depth > 0) return true;
    if (detail::skip_space(end) == impl.base + impl.length) return impl.scanned = true;
  }
  impl.tried = start;
  return false;
}

bool Cursor::read_record(const RecordSpec& spec, void* record) {
  Impl& impl = *impl_;
  if (spec.scannable) {
    struct Target {
      const RecordSpec* spec;
      void* record;
    } target{&spec, record};
    auto scan = [](const char* text, void* p, std::size_t depth) {
      auto& t = *static_cast<Target*>(p);
      return detail::scan_record(*t.spec, text, t.record, depth);
    };
    if (this->scan(scan, &target)) return true;
  }
  // The first byte tells a container's kind without the general type switch.
  char first = *impl.start();
  od::json_type type = first == '[' ? od::json_type::array : od::json_type::object;
  if (first != '[' && first != '{') {
    if (auto e = impl.value->type().get(type)) return impl.fail(e);
  }
  if (++impl.depth > kMaxDepth) return impl.fail("recursion limit exceeded");
  od::value* outer = impl.value;

  if (type == od::json_type::array) {
    od::array array;
    if (auto e = impl.value->get_array().get(array)) return impl.fail(e);
    std::size_t index = 0;
    for (auto element : array) {
      if (auto e = element.error()) return impl.fail(e);
      od::value& value = element.value_unsafe();
      if (index == spec.count) {
        impl.value = &value;
        impl.fail("trailing characters");
        impl.value = outer;
        return false;
      }
      impl.value = &value;
      bool ok = read_field(*this, impl, spec.fields[index], value, record);
      impl.value = outer;
      if (!ok) return false;
      ++index;
    }
    for (std::size_t i = index; i < spec.count; ++i) {
      if (!spec.fields[i].has_default) {
        std::string text = detail::record_name(spec.name) + " with " + std::to_string(spec.count) +
                           (spec.count == 1 ? " element" : " elements");
        return invalid_length(index, text);
      }
    }
    --impl.depth;
    return true;
  }

  if (type != od::json_type::object) {
    --impl.depth;
    return invalid_type(detail::record_name(spec.name));
  }
  od::object object;
  if (auto e = impl.value->get_object().get(object)) return impl.fail(e);
  std::uint64_t seen = 0;  // records have at most 64 fields
  std::size_t next = 0;    // the field expected next
  bool fast = shortcuts();
  for (auto member : object) {
    if (auto e = member.error()) return impl.fail(e);
    od::field& field = member.value_unsafe();
    std::size_t i = spec.count;
    std::string_view key;
    const char* raw = field.key().raw();
    if (fast) i = match_key(spec, raw, next);
    if (i < spec.count) {
      key = spec.fields[i].key;
    } else if (!fast || *quote_or_backslash(raw) == '\\') {
      // Escapes may spell a known key.
      if (auto e = field.unescaped_key().get(key)) return impl.fail(e);
      i = 0;
      while (i < spec.count && spec.fields[i].key != key) ++i;
    }
    next = i + 1;
    od::value& value = field.value();
    impl.value = &value;
    bool ok;
    if (i == spec.count) {
      ok = skip();
    } else if (seen & (std::uint64_t{1} << i)) {
      ok = impl.fail("duplicate field `" + std::string(key) + "`");
    } else {
      seen |= std::uint64_t{1} << i;
      ok = read_field(*this, impl, spec.fields[i], value, record);
    }
    impl.value = outer;
    if (!ok) return false;
  }
  if (std::uint64_t missing = spec.required & ~seen) {
    // The first missing field in declared order.
    std::string_view key = spec.fields[std::countr_zero(missing)].key;
    return impl.fail("missing field `" + std::string(key) + "`");
  }
  --impl.depth;
  return true;
}

bool Cursor::compact(std::string& out) {
  Impl& impl = *impl_;
  od::json_type type;
  if (auto e = impl.value->type().get(type)) return impl.fail(e);
  switch (type) {
    case od::json_type::array: {
      out += '[';
      struct Context {
        std::string* out;
        bool first = true;
      } context{&out};
      bool ok = for_each_element(&context, [](Cursor& c, void* p) {
        auto& ctx = *static_cast<Context*>(p);
        if (!ctx.first) *ctx.out += ',';
        ctx.first = false;
        return c.compact(*ctx.out);
      });
      out += ']';
      return ok;
    }
    case od::json_type::object: {
      out += '{';
      struct Context {
        std::string* out;
        bool first = true;
      } context{&out};
      bool ok = for_each_member(&context, [](Cursor& c, void* p, std::string_view key) {
        auto& ctx = *static_cast<Context*>(p);
        if (!ctx.first) *ctx.out += ',';
        ctx.first = false;
        *ctx.out += '"';
        append_escaped(*ctx.out, key);
        *ctx.out += "\":";
        return c.compact(*ctx.out);
      });
      out += '}';
      return ok;
    }
    case od::json_type::string: {
      std::string_view text;
      if (!read_string_view(text)) return false;
      out += '"';
      append_escaped(out, text);
      out += '"';
      return true;
    }
    case od::json_type::number: {
      double ignored;
      std::string_view token;
      if (!read_f64(ignored) || !impl.token(token)) return false;
      out += token;
      return true;
    }
    case od::json_type::boolean: {
      bool value;
      if (!read_bool(value)) return false;
      out += value ? "true" : "false";
      return true;
    }
    case od::json_type::null: {
      std::string_view token;
      if (!impl.token(token)) return false;
      if (token != "null") return impl.fail("expected value");
      out += "null";
      return true;
    }
  }
  return impl.fail("expected value");
}

std::size_t Cursor::depth() const { return impl_->depth; }

ValueBatch* Cursor::batch() const { return impl_->batch; }

bool Cursor::raw(std::string_view& out) {
  Impl& impl = *impl_;
  od::json_type type;
  if (auto e = impl.value->type().get(type)) return impl.fail(e);
  if (type == od::json_type::array) {
    od::array array;
    if (auto e = impl.value->get_array().get(array)) return impl.fail(e);
    if (auto e = array.raw_json().get(out)) return impl.fail(e);
    return true;
  }
  if (type == od::json_type::object) {
    od::object object;
    if (auto e = impl.value->get_object().get(object)) return impl.fail(e);
    if (auto e = object.raw_json().get(out)) return impl.fail(e);
    return true;
  }
  return impl.token(out);
}

bool Cursor::skip() {
  // Checking costs about as much as skipping, and a reply with a broken unknown member is broken.
  std::string ignored;
  return compact(ignored);
}

namespace detail {
std::string record_name(std::string_view name) { return "struct " + std::string(name); }
}  // namespace detail

namespace {

// The parser's buffers grow to the largest document read on their thread (about six bytes per
// byte of text). Past this size they are given back after the read: the market list is read once,
// and every worker thread would otherwise keep megabytes for it. Order-book snapshots, read
// whenever a pane subscribes, stay below it and keep their buffers warm.
constexpr std::size_t kStartCapacity = std::size_t{64} * 1024;
constexpr std::size_t kKeptCapacity = std::size_t{512} * 1024;

// On failure the parser allocates on first use, with the default depth. The cursor counts depth
// and refuses past kMaxDepth; the parser's own limit sits above it (the document is one level
// more) so that the cursor, not a checked build's assertion, reports deep input.
void allocate_start_capacity(od::parser& parser) {
  if (parser.allocate(kStartCapacity, kMaxDepth + 2) != simdjson::SUCCESS) parser = od::parser{};
}

od::parser& thread_parser() {
  thread_local od::parser parser = [] {
    od::parser p;
    allocate_start_capacity(p);
    return p;
  }();
  return parser;
}

// The copy of texts that lack the parser's padding, reused between reads on a thread.
std::string& thread_buffer() {
  thread_local std::string buffer;
  return buffer;
}

void release_large_buffers() {
  if (od::parser& parser = thread_parser(); parser.capacity() > kKeptCapacity)
    allocate_start_capacity(parser);
  if (std::string& buffer = thread_buffer(); buffer.capacity() > kKeptCapacity)
    std::string().swap(buffer);
}

std::optional<Error> read_padded(const char* data, std::size_t length, std::size_t capacity,
                                 bool (*fn)(Cursor&, void*), void* out, ValueBatch* batch) {
  Cursor::Impl impl;
  impl.base = data;
  impl.length = length;
  impl.batch = batch;
  Cursor cursor(impl);
  od::document document;
  if (auto e = thread_parser().iterate(data, length, capacity).get(document)) {
    impl.fail_at(data + length, describe_error(e));
    return impl.error;
  }
  od::value root;
  auto e = document.get_value().get(root);
  if (e == simdjson::SCALAR_DOCUMENT_AS_VALUE) {
    // A lone scalar cannot stand as a value on its own; read it as the element of a one-element
    // array instead (rare: every payload is a record or a list).
    std::string wrapped;
    wrapped.reserve(length + 2 + kPadding);
    wrapped += '[';
    wrapped.append(data, length);
    wrapped += ']';
    struct Wrapped {
      bool (*fn)(Cursor&, void*);
      void* out;
      bool done = false;
    } context{fn, out};
    auto error = read_padded(
        wrapped.data(), wrapped.size(), wrapped.capacity(),
        [](Cursor& c, void* p) {
          auto& ctx = *static_cast<Wrapped*>(p);
          return c.for_each_element(&ctx, [](Cursor& c, void* p) {
            auto& ctx = *static_cast<Wrapped*>(p);
            if (ctx.done) return c.fail("trailing characters");
            ctx.done = true;
            return ctx.fn(c, ctx.out);
          });
        },
        &context, batch);
    if (error) {
      // Positions in the wrapped text are one column to the right on the first line.
      return error;
    }
    return std::nullopt;
  }
  if (e) {
    impl.fail_at(data, describe_error(e));
    return impl.error;
  }
  impl.value = &root;
  if (!fn(cursor, out)) {
    if (!impl.error) impl.fail("invalid document");
    return impl.error;
  }
  // Anything but white space after the document is an error.
  const char* location = nullptr;
  if (!impl.scanned && document.current_location().get(location) != simdjson::OUT_OF_BOUNDS) {
    impl.fail_at(location ? location : data + length, "trailing characters");
    return impl.error;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Error> read_document(std::string_view text, bool (*fn)(Cursor&, void*), void* out,
                                   ValueBatch* batch) {
  std::string& buffer = thread_buffer();
  buffer.assign(text);
  reserve_padding(buffer);
  // The buffer is reused, so nested reads (none are made) would clash; copy out before returning.
  auto error = read_padded(buffer.data(), buffer.size(), buffer.capacity(), fn, out, batch);
  release_large_buffers();
  return error;
}

std::optional<Error> read_document_in_place(const std::string& text, bool (*fn)(Cursor&, void*),
                                            void* out, ValueBatch* batch) {
  if (text.capacity() < text.size() + kPadding)
    return read_document(std::string_view(text), fn, out, batch);
  auto error = read_padded(text.data(), text.size(), text.capacity(), fn, out, batch);
  release_large_buffers();
  return error;
}

void reserve_padding(std::string& text) { text.reserve(text.size() + kPadding); }

// ---- leaf readers

bool read_value(Cursor& c, bool& out) { return c.read_bool(out); }
bool read_value(Cursor& c, std::int64_t& out) { return c.read_i64(out); }
bool read_value(Cursor& c, std::uint64_t& out) { return c.read_u64(out); }
bool read_value(Cursor& c, double& out) { return c.read_f64(out); }
bool read_value(Cursor& c, std::string& out) { return c.read_string(out); }
bool read_value(Cursor& c, MarketId& out) { return c.read_u64(out.value); }

namespace {
template <class Small, class Wide>
bool read_narrow(Cursor& c, Small& out, bool (Cursor::*read)(Wide&), std::string_view expected) {
  Wide wide{};
  if (!(c.*read)(wide)) return false;
  if (wide < static_cast<Wide>(std::numeric_limits<Small>::min()) ||
      wide > static_cast<Wide>(std::numeric_limits<Small>::max()))
    return c.invalid_value("integer `" + std::to_string(wide) + "`", expected);
  out = static_cast<Small>(wide);
  return true;
}
}  // namespace

bool read_value(Cursor& c, std::int32_t& out) {
  return read_narrow(c, out, &Cursor::read_i64, "i32");
}
bool read_value(Cursor& c, std::uint32_t& out) {
  return read_narrow(c, out, &Cursor::read_u64, "u32");
}
bool read_value(Cursor& c, std::uint16_t& out) {
  return read_narrow(c, out, &Cursor::read_u64, "u16");
}
bool read_value(Cursor& c, std::uint8_t& out) {
  return read_narrow(c, out, &Cursor::read_u64, "u8");
}

bool read_value(Cursor& c, Secret& out) {
  std::string_view view;
  if (!c.read_string_view(view)) return false;
  out = Secret(view);
  return true;
}

bool read_value(Cursor& c, Float& out) {
  if (c.quoted_decimal(out)) return true;
  std::string_view text;
  if (!c.read_unescaped(text)) return false;
  if (::data::detail::fast_float(text, out.value, out.precision)) return true;
  auto value = Float::from_str(text);
  if (!value) return c.fail(message(value.error()));
  out = *value;
  return true;
}

bool FloatNumberOrString::read(Cursor& c, Float& out) {
  if (c.quoted_decimal(out)) return true;
  Kind kind = c.kind();
  if (kind == Kind::String) {
    std::string_view text;
    if (!c.read_string_view(text)) return false;
    if (::data::detail::fast_float(text, out.value, out.precision)) return true;
    auto value = Float::from_str(text);
    if (!value) return c.fail("invalid string");
    out = *value;
    return true;
  }
  if (kind == Kind::Number) {
    double number;
    if (!c.read_f64(number)) return false;
    // The shortest text that reads back to the same double, in fixed notation: its decimals are
    // the precision (0.1 -> 1, 1e-9 -> 8, 100 -> 0).
    char buffer[400];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    if (ec != std::errc{}) return c.fail("invalid float");
    auto value = Float::from_str(std::string_view(buffer, end));
    if (!value) return c.fail("invalid string");
    out = *value;
    return true;
  }
  std::string text;
  if (!c.compact(text)) return false;
  return c.fail("unexpected value: " + text);
}

bool F64String::read(Cursor& c, double& out) {
  std::string_view text;
  if (!c.read_unescaped(text)) return false;
  auto value = parse_f64(text);
  if (!value) return c.fail(message(value.error()));
  out = *value;
  return true;
}

bool Char::read(Cursor& c, std::string& out) {
  if (c.kind() != Kind::String) return c.invalid_type("a character");
  std::string_view text;
  if (!c.read_string_view(text)) return false;
  // Exactly one UTF-8 encoded character (the text is valid UTF-8 already).
  std::size_t length = 0;
  if (!text.empty()) {
    auto lead = static_cast<unsigned char>(text[0]);
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }
  if (text.empty() || text.size() != length) {
    std::string shown = "string \"";
    append_escaped(shown, shown_prefix(text));
    return c.invalid_value(shown + "\"", "a character");
  }
  out.assign(text);
  return true;
}

const char* Char::shortcut(const char* text, std::string& out) {
  std::string_view view;
  const char* end = plain_string(text, view);
  if (!end || view.empty()) return nullptr;
  auto lead = static_cast<unsigned char>(view[0]);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (view.size() != length) return nullptr;
  assign(out, view);
  return end;
}

namespace detail {

const char* shortcut(const char* text, bool& out) {
  if (std::memcmp(text, "true", 4) == 0 && ends_number(text[4])) {
    out = true;
    return text + 4;
  }
  if (std::memcmp(text, "false", 5) == 0 && ends_number(text[5])) {
    out = false;
    return text + 5;
  }
  return nullptr;
}
const char* shortcut(const char* text, std::int64_t& out) { return plain_integer(text, out); }
const char* shortcut(const char* text, std::int32_t& out) { return plain_integer(text, out); }
const char* shortcut(const char* text, std::uint64_t& out) { return plain_integer(text, out); }
const char* shortcut(const char* text, std::uint32_t& out) { return plain_integer(text, out); }
const char* shortcut(const char* text, std::uint16_t& out) { return plain_integer(text, out); }
const char* shortcut(const char* text, std::uint8_t& out) { return plain_integer(text, out); }
const char* shortcut(const char* text, MarketId& out) { return plain_integer(text, out.value); }

const char* shortcut(const char* text, std::string& out) {
  std::string_view view;
  const char* end = plain_string(text, view);
  if (end) assign(out, view);
  return end;
}

// Anything unusual (an unknown, repeated, missing or escaped key, a value of another shape, too
// many or too few elements) leaves the record to the general path, which names the fault.
const char* scan_record(const RecordSpec& spec, const char* p, void* record, std::size_t depth) {
  if (!spec.scannable || depth >= kMaxDepth) return nullptr;
  const std::size_t inner = depth + 1;
  if (*p == '[') {
    p = skip_space(p + 1);
    for (std::size_t i = 0;;) {
      p = spec.fields[i].shortcut(p, record, inner);
      if (!p) return nullptr;
      p = skip_space(p);
      if (++i == spec.count) return *p == ']' ? p + 1 : nullptr;
      if (*p != ',') return nullptr;
      p = skip_space(p + 1);
    }
  }
  if (*p != '{') return nullptr;
  p = skip_space(p + 1);
  std::uint64_t seen = 0;
  std::size_t next = 0;
  for (;;) {
    if (*p != '"') return nullptr;
    std::size_t i = match_key(spec, p + 1, next);
    if (i == spec.count) return nullptr;
    std::uint64_t bit = std::uint64_t{1} << i;
    if (seen & bit) return nullptr;
    seen |= bit;
    next = i + 1;
    p = skip_space(p + 2 + spec.fields[i].key.size());
    if (*p != ':') return nullptr;
    p = spec.fields[i].shortcut(skip_space(p + 1), record, inner);
    if (!p) return nullptr;
    p = skip_space(p);
    if (*p == '}') return (spec.required & ~seen) ? nullptr : p + 1;
    if (*p != ',') return nullptr;
    p = skip_space(p + 1);
  }
}

}  // namespace detail

}  // namespace data::json
