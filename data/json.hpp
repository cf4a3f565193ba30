#pragma once
// Strict, typed JSON reading: a reply or a file is read straight into the program's records, and
// anything that does not fit gives an error value (never an exception, never a crash).
//
// Rules, the same for every record:
// - a record is a JSON object whose keys are matched exactly (after escapes are resolved), or a
//   JSON array holding the field values in declared order;
// - unknown keys are skipped (their values must still be well-formed JSON); a repeated key is an
//   error ("duplicate field `k`"); a missing key is an error naming the first missing field in
//   declared order ("missing field `k`") unless the field was declared with a default;
// - in the array form, fewer elements than fields is an error ("invalid length n, expected
//   struct X with m elements") unless the missing trailing fields have defaults, and more
//   elements is an error ("trailing characters");
// - nesting deeper than 127 levels, invalid UTF-8, and anything but white space after the
//   document are errors. Messages end with " at line L column C".
//
// Mapping your own record:
//
//   struct Asset { std::string symbol; };
//   template <> struct data::json::Record<Asset> {
//     static constexpr std::string_view name = "Asset";            // "struct Asset" in messages
//     static constexpr std::array fields = {json::field<&Asset::symbol>("symbol")};
//   };
//   auto asset = data::json::read<Asset>(R"({"symbol":"btc"})");  // std::expected<Asset, Error>
//
// Field readers: by default a member is read by `read_value` for its type (bool, integers with
// range checks, double from a JSON number, std::string, Secret, Float from a string without
// escapes, MarketId, std::vector, std::optional (null = none), nested records). A second template
// argument picks another reader (a type with `static bool read(Cursor&, Member&)`), for example
// `json::field<&Order::amount, json::FloatNumberOrString>("a")`. `json::optional_field` keeps the
// member's default value when the key is missing. A type of your own can also get a reader by
// declaring `bool read_value(json::Cursor&, MyType&)` in its namespace.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/fast_decimal.hpp"
#include "data/float.hpp"
#include "data/market_id.hpp"
#include "data/secret.hpp"

namespace data::json {

struct Error {
  std::string message;
  friend bool operator==(const Error&, const Error&) = default;
};

enum class Kind : std::uint8_t { Array, Object, Number, String, Boolean, Null };

class Cursor;

// Where a document's readers set values aside to be read later in one pass over their text (the
// dashboard's pane configurations). Handed in with the document; readers reach it through their
// cursor.
class ValueBatch {
 public:
  // Consumes the value at the cursor and keeps it; `index` is its place in the batch.
  virtual bool add(Cursor& cursor, std::size_t& index) = 0;

 protected:
  ~ValueBatch() = default;
};

// Reads a value of a common shape from its first byte straight into `out`, exactly as the general
// path would, without the parser: gives the address just past the value, or nullptr for any other
// shape (or anything the general path would refuse), which is then read by the general path.
// `depth` is how many arrays and objects enclose the value. Scans read a few bytes beyond a
// value's end, which the document's padding allows.
using Scan = const char* (*)(const char* text, void* out, std::size_t depth);

// One field of a record: its key, how to read it into the record, and whether it may be missing.
struct FieldSpec {
  std::string_view key;
  bool (*read)(Cursor&, void* record);
  bool has_default;
  // The scan of the member's common shapes (see Scan), when its reader has one.
  Scan shortcut = nullptr;
  // Whether it has one. Kept apart because a function's address is no constant to compare with
  // null where the compiler keeps null checks (the sanitizer build), and records ask it as one.
  bool scanned = false;
};

// A key as its bytes stand in the document when written without escapes, followed by the closing
// quote, in two little-endian words with the mask of the bytes that count: a record key is told
// from the document's key by two loads and compares. Keys of 16 bytes or more, and keys holding a
// quote or a backslash, are not `packed` and are compared byte by byte.
struct KeyPattern {
  std::uint64_t word[2];
  std::uint64_t mask[2];
  bool packed;
};

struct RecordSpec {
  std::string_view name;  // without "struct "
  const FieldSpec* fields;
  std::size_t count;
  const KeyPattern* keys;  // one per field
  std::uint64_t required;  // a bit per field declared without a default
  bool scannable;          // every field has a scan: the whole record can be scanned
};

// Specialize with `name` and `fields` (an array of field(...) / optional_field(...)).
template <class T>
struct Record;

template <class T>
concept IsRecord = requires {
  Record<T>::name;
  Record<T>::fields;
};

// The reader's position at one JSON value. Every read consumes the value (or fails); a failure
// records the error once and every caller returns false up to `read`.
class Cursor {
 public:
  Kind kind();

  bool read_bool(bool& out);
  bool read_i64(std::int64_t& out);              // a JSON integer within range
  bool read_u64(std::uint64_t& out);             // a JSON integer from 0 up
  bool read_f64(double& out);                    // any JSON number, to the nearest double
  bool read_string(std::string& out);            // escapes resolved
  bool read_string_view(std::string_view& out);  // escapes resolved; valid while reading
  bool read_unescaped(std::string_view& out);    // a string written without any backslash
  bool read_null();                              // true when the value was null (and consumed)
  // A string of the common decimal shape "[sign]digits[.digits]" without escapes, read in one
  // pass; false (nothing consumed) for any other value, which the caller reads by the general
  // path of Float::from_str.
  bool quoted_decimal(Float& out);

  // Calls `fn` for every element (array) or member (object), the cursor standing on it.
  bool for_each_element(void* context, bool (*fn)(Cursor&, void* context));
  bool for_each_member(void* context, bool (*fn)(Cursor&, void* context, std::string_view key));
  bool read_record(const RecordSpec& spec, void* record);
  // Reads the value by `scan` when it has a common shape (true), leaving the parser to step over
  // it; false when it has another, or inside no array or object, for the general path to read.
  bool scan(Scan scan, void* out);

  // Consumes the value, checking that it is well-formed.
  bool skip();
  // Consumes the value and writes it as compact JSON text.
  bool compact(std::string& out);
  // Consumes the value and gives its text as it stands in the document (valid while reading),
  // checking only its structure: for values handed whole to another parser, which checks the
  // rest.
  bool raw(std::string_view& out);
  // How many arrays and objects enclose the current value.
  std::size_t depth() const;
  // The batch handed in with the document; none when none was.
  ValueBatch* batch() const;

  // Failures at this value; all return false.
  bool fail(std::string_view message);
  bool invalid_type(std::string_view expected);  // "invalid type: <found>, expected <expected>"
  bool invalid_value(std::string_view found, std::string_view expected);
  bool invalid_length(std::size_t length, std::string_view expected);

  struct Impl;
  explicit Cursor(Impl& impl) : impl_(&impl) {}

 private:
  Impl* impl_;
};

// Reads one whole document with `fn`; only white space may follow it. `batch` is what the readers
// find as their cursor's batch.
std::optional<Error> read_document(std::string_view text, bool (*fn)(Cursor&, void*), void* out,
                                   ValueBatch* batch = nullptr);
// The same without a copy, when `text` has at least 64 spare bytes of capacity.
std::optional<Error> read_document_in_place(const std::string& text, bool (*fn)(Cursor&, void*),
                                            void* out, ValueBatch* batch = nullptr);

// Leaf readers.
bool read_value(Cursor&, bool&);
bool read_value(Cursor&, std::int64_t&);
bool read_value(Cursor&, std::int32_t&);
bool read_value(Cursor&, std::uint64_t&);
bool read_value(Cursor&, std::uint32_t&);
bool read_value(Cursor&, std::uint16_t&);
bool read_value(Cursor&, std::uint8_t&);
bool read_value(Cursor&, double&);
bool read_value(Cursor&, std::string&);
bool read_value(Cursor&, Secret&);
bool read_value(Cursor&, MarketId&);
bool read_value(Cursor&, Float&);  // a string without escapes, read by Float::from_str

template <IsRecord T>
bool read_value(Cursor& c, T& out);
template <class T>
bool read_value(Cursor& c, std::vector<T>& out);
template <class T>
bool read_value(Cursor& c, std::optional<T>& out);

// Field readers for the number rules of the market-data payloads.
struct Default {
  template <class T>
  static bool read(Cursor& c, T& out) {
    return read_value(c, out);
  }
};
// A JSON number or a JSON string (escapes allowed) holding a decimal number.
struct FloatNumberOrString {
  static bool read(Cursor& c, Float& out);
  static const char* shortcut(const char* text, Float& out);
};
// A JSON string without escapes holding a decimal number, as a double.
struct F64String {
  static bool read(Cursor& c, double& out);
};
// A JSON string (escapes allowed) of exactly one character.
struct Char {
  static bool read(Cursor& c, std::string& out);
  static const char* shortcut(const char* text, std::string& out);
};
// A field reader of your own may also have a scan of the common shapes (see Scan):
// `static const char* shortcut(const char* text, Member& out)`.

template <IsRecord T>
const RecordSpec& record_spec();

namespace detail {
template <class>
struct member_of;
template <class C, class M>
struct member_of<M C::*> {
  using record = C;
  using type = M;
};

template <auto Member, class Reader>
bool read_member(Cursor& c, void* record) {
  using Traits = member_of<decltype(Member)>;
  return Reader::read(c, static_cast<typename Traits::record*>(record)->*Member);
}

// Deeper nesting is an error ("recursion limit exceeded").
inline constexpr std::size_t kMaxDepth = 127;

inline const char* skip_space(const char* p) {
  while (static_cast<unsigned char>(*p) <= ' ' &&
         (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
    ++p;
  return p;
}

// The scans of the leaf readers' common shapes (see Scan), from a value's first byte.
const char* shortcut(const char* text, bool& out);
const char* shortcut(const char* text, std::int64_t& out);
const char* shortcut(const char* text, std::int32_t& out);
const char* shortcut(const char* text, std::uint64_t& out);
const char* shortcut(const char* text, std::uint32_t& out);
const char* shortcut(const char* text, std::uint16_t& out);
const char* shortcut(const char* text, std::uint8_t& out);
const char* shortcut(const char* text, std::string& out);
const char* shortcut(const char* text, MarketId& out);
// A decimal string, also for FloatNumberOrString; inline, as it is the hottest of all.
inline const char* shortcut(const char* text, Float& out) {
  if (*text != '"') return nullptr;
  const char* end = ::data::detail::quoted_decimal(text + 1, out.value, out.precision);
  return end ? end + 1 : nullptr;
}

// A whole record, in either form, when every field has a scan.
const char* scan_record(const RecordSpec& spec, const char* text, void* record, std::size_t depth);

template <class T>
struct list_of {
  static constexpr bool value = false;
};
template <class T>
struct list_of<std::vector<T>> {
  static constexpr bool value = true;
  using element = T;
};

// Whether values of type T (read by their default reader) have a scan. Asked once per type, as a
// record's fields are declared: a record type still being declared (one that holds a list of
// itself) has none.
template <class T>
constexpr bool has_scan() {
  if constexpr (requires { Record<T>::fields; }) {
    return true;
  } else if constexpr (list_of<T>::value) {
    using E = typename list_of<T>::element;
    return !std::is_same_v<E, bool> && has_scan<E>();
  } else {
    return requires(const char* text, T& out) {
      { shortcut(text, out) } -> std::same_as<const char*>;
    };
  }
}

template <class T>
const char* scan_value(const char* text, T& out, std::size_t depth);

template <class T>
const char* scan_list(const char* p, std::vector<T>& out, std::size_t depth) {
  // Records with a field that has no scan are left to the general path before the list is touched.
  if constexpr (requires { Record<T>::fields; }) {
    if (!record_spec<T>().scannable) return nullptr;
  }
  if (*p != '[' || depth >= kMaxDepth) return nullptr;
  out.clear();
  p = skip_space(p + 1);
  if (*p == ']') return p + 1;
  for (;;) {
    p = scan_value(p, out.emplace_back(), depth + 1);
    if (!p) return nullptr;
    p = skip_space(p);
    if (*p == ']') return p + 1;
    if (*p != ',') return nullptr;
    p = skip_space(p + 1);
  }
}

template <class T>
const char* scan_value(const char* text, T& out, std::size_t depth) {
  if constexpr (requires { Record<T>::fields; }) {
    return scan_record(record_spec<T>(), text, &out, depth);
  } else if constexpr (list_of<T>::value) {
    return scan_list(text, out, depth);
  } else {
    return shortcut(text, out);
  }
}

template <class Reader, class M>
concept ReaderScan = requires(const char* text, M& out) {
  { Reader::shortcut(text, out) } -> std::same_as<const char*>;
};

template <auto Member, class Reader>
const char* shortcut_member(const char* text, void* record, std::size_t depth) {
  using Traits = member_of<decltype(Member)>;
  auto& member = static_cast<typename Traits::record*>(record)->*Member;
  if constexpr (ReaderScan<Reader, typename Traits::type>) {
    return Reader::shortcut(text, member);
  } else {
    return scan_value(text, member, depth);
  }
}

template <auto Member, class Reader>
constexpr bool scans() {
  using M = typename member_of<decltype(Member)>::type;
  return ReaderScan<Reader, M> || (std::is_same_v<Reader, Default> && has_scan<M>());
}

template <auto Member, class Reader>
constexpr Scan shortcut_of() {
  if constexpr (scans<Member, Reader>()) {
    return &shortcut_member<Member, Reader>;
  } else {
    return nullptr;
  }
}

std::string record_name(std::string_view name);

constexpr KeyPattern key_pattern(std::string_view key) {
  KeyPattern pattern{};
  if (key.size() >= 16 || key.find_first_of("\"\\") != std::string_view::npos) return pattern;
  pattern.packed = true;
  for (std::size_t i = 0; i <= key.size(); ++i) {
    auto byte =
        static_cast<std::uint64_t>(static_cast<unsigned char>(i < key.size() ? key[i] : '"'));
    pattern.word[i / 8] |= byte << (8 * (i % 8));
    pattern.mask[i / 8] |= std::uint64_t{0xFF} << (8 * (i % 8));
  }
  return pattern;
}

template <std::size_t N>
constexpr std::array<KeyPattern, N> key_patterns(const std::array<FieldSpec, N>& fields) {
  std::array<KeyPattern, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = key_pattern(fields[i].key);
  return out;
}

template <std::size_t N>
constexpr std::uint64_t required_fields(const std::array<FieldSpec, N>& fields) {
  std::uint64_t out = 0;
  for (std::size_t i = 0; i < N; ++i)
    if (!fields[i].has_default) out |= std::uint64_t{1} << i;
  return out;
}

template <std::size_t N>
constexpr bool all_scanned(const std::array<FieldSpec, N>& fields) {
  for (const FieldSpec& f : fields)
    if (!f.scanned) return false;
  return N > 0;
}

// Set by the differential fuzz target only: every value is then read by the general path, never
// by the scans of the common shapes, so the two can be compared on the same documents.
extern bool general_path_only;
}  // namespace detail

inline const char* FloatNumberOrString::shortcut(const char* text, Float& out) {
  return detail::shortcut(text, out);
}

template <auto Member, class Reader = Default>
constexpr FieldSpec field(std::string_view key) {
  return FieldSpec{key, &detail::read_member<Member, Reader>, false,
                   detail::shortcut_of<Member, Reader>(), detail::scans<Member, Reader>()};
}

template <auto Member, class Reader = Default>
constexpr FieldSpec optional_field(std::string_view key) {
  return FieldSpec{key, &detail::read_member<Member, Reader>, true,
                   detail::shortcut_of<Member, Reader>(), detail::scans<Member, Reader>()};
}

template <IsRecord T>
const RecordSpec& record_spec() {
  static_assert(Record<T>::fields.size() <= 64, "a record has at most 64 fields");
  static constexpr auto keys = detail::key_patterns(Record<T>::fields);
  static constexpr RecordSpec spec{Record<T>::name,
                                   Record<T>::fields.data(),
                                   Record<T>::fields.size(),
                                   keys.data(),
                                   detail::required_fields(Record<T>::fields),
                                   detail::all_scanned(Record<T>::fields)};
  return spec;
}

template <IsRecord T>
bool read_value(Cursor& c, T& out) {
  return c.read_record(record_spec<T>(), &out);
}

template <class T>
bool read_value(Cursor& c, std::vector<T>& out) {
  if constexpr (detail::has_scan<std::vector<T>>()) {
    auto scan = [](const char* text, void* list, std::size_t depth) {
      return detail::scan_list(text, *static_cast<std::vector<T>*>(list), depth);
    };
    if (c.scan(scan, &out)) return true;
  }
  out.clear();
  return c.for_each_element(&out, [](Cursor& c, void* context) {
    auto& list = *static_cast<std::vector<T>*>(context);
    list.emplace_back();
    return read_value(c, list.back());
  });
}

template <class T>
bool read_value(Cursor& c, std::optional<T>& out) {
  if (c.read_null()) {
    out.reset();
    return true;
  }
  out.emplace();
  return read_value(c, *out);
}

// Reads a document of type T.
template <class T>
std::expected<T, Error> read(std::string_view text) {
  T out{};
  auto error = read_document(
      text, [](Cursor& c, void* o) { return read_value(c, *static_cast<T*>(o)); }, &out);
  if (error) return std::unexpected(std::move(*error));
  return out;
}

// The same without copying, when `text` was prepared with reserve_padding.
template <class T>
std::expected<T, Error> read_in_place(const std::string& text) {
  T out{};
  auto error = read_document_in_place(
      text, [](Cursor& c, void* o) { return read_value(c, *static_cast<T*>(o)); }, &out);
  if (error) return std::unexpected(std::move(*error));
  return out;
}

// The spare bytes after a text that reading it in place needs.
inline constexpr std::size_t kPaddingBytes = 64;
// Reserves the spare capacity that lets `read` parse `text` in place.
void reserve_padding(std::string& text);

}  // namespace data::json
