/*
 * Reads saved panes from JSON into Module values. ModuleBatch::add collects the text of each
 * value, and read_all parses the whole batch in one go and passes each element to read_module.
 * There read_known finds the kind by name and read_named picks its reader, which gathers the
 * wanted members and fills a default-made struct from them. A failure in those readers carries no
 * message: the element is then kept whole as Module::Unknown. A ReadError is left for text that
 * cannot be parsed. deserialize runs the same path for one value, first quickly and then, if that
 * fails, carefully.
 */
#include "data/dashboard/module_read.hpp"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace dashboard::detail {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// Views of an element whose type the caller has checked.
simdjson::dom::array array_of(element e) {
  simdjson::dom::array out;
  if (e.get_array().get(out)) return {};
  return out;
}
object object_of(element e) {
  object out;
  if (e.get_object().get(out)) return {};
  return out;
}
// The view points into the parser's own buffers, so it may not outlive the parser; read_string
// copies it for that reason.
std::string_view string_of(element e) {
  std::string_view out;
  if (e.get_string().get(out)) return {};
  return out;
}

// A failed read of one key; the module then stays Unknown.
struct Fail {};
// Keeps a failed read apart from an optional setting that was read as none:
// Read<std::optional<Float>> can hold std::nullopt as a success.
template <typename T>
using Read = std::expected<T, Fail>;
constexpr auto fail = std::unexpected(Fail{});

// The last member of an object that has exactly one distinct key: a key given twice counts
// once, its last value winning.
std::optional<simdjson::dom::key_value_pair> single_member(object members) {
  std::optional<simdjson::dom::key_value_pair> last;
  for (auto member : members) {
    // Comparing with the last key is enough, as all before it were equal: {"Chart":1,"Chart":2}
    // gives the member with 2, while two different names give none. An empty object also gives
    // none.
    if (last && last->key != member.key) return std::nullopt;
    last = member;
  }
  return last;
}

// The values of the listed keys, the last occurrence of each; other keys are ignored.
template <std::size_t N>
std::array<std::optional<element>, N> pick(object members,
                                           const std::array<std::string_view, N>& keys) {
  // Entries stay empty for keys the object lacks. Position i belongs to keys[i], and the callers
  // index the result by those numbers, so reordering a key list means renumbering its uses.
  std::array<std::optional<element>, N> found;
  for (auto member : members)
    for (std::size_t i = 0; i < N; ++i)
      if (member.key == keys[i]) found[i] = member.value;
  return found;
}

Read<std::uint64_t> read_u64(element e);

Read<MarketId> read_market(element e) {
  auto id = read_u64(e);
  if (!id) return fail;
  return MarketId{*id};
}

Read<std::uint64_t> read_u64(element e) {
  if (e.type() == element_type::UINT64) return e.get_uint64().value_unsafe();
  // simdjson reports integers up to 9223372036854775807 as INT64 and only larger ones as UINT64,
  // so both types must be taken. A negative value fails, and so does 7.0, which is a DOUBLE.
  if (e.type() == element_type::INT64) {
    std::int64_t v = e.get_int64().value_unsafe();
    if (v >= 0) return static_cast<std::uint64_t>(v);
  }
  return fail;
}

// Integers beyond 2^53 may be rounded here: 9007199254740993 becomes 9007199254740992. Market ids
// go through read_u64 instead, which keeps them exact.
std::optional<double> number_of(element e) {
  switch (e.type()) {
    case element_type::INT64:
      return static_cast<double>(e.get_int64().value_unsafe());
    case element_type::UINT64:
      return static_cast<double>(e.get_uint64().value_unsafe());
    case element_type::DOUBLE:
      return e.get_double().value_unsafe();
    default:
      return std::nullopt;
  }
}

Read<float> read_f32(element e) {
  auto number = number_of(e);
  if (!number) return fail;
  return narrow_to_f32(*number);
}

Read<bool> read_bool(element e) {
  if (e.type() != element_type::BOOL) return fail;
  return e.get_bool().value_unsafe();
}

Read<std::string> read_string(element e) {
  if (e.type() != element_type::STRING) return fail;
  return std::string(string_of(e));
}

// An enumeration: its name as a string, or an object whose single key is the name and whose
// value is null.
template <typename E>
Read<E> read_enum(element e) {
  std::string_view name;
  if (e.type() == element_type::STRING) {
    name = string_of(e);
  } else if (e.type() == element_type::OBJECT) {
    auto member = single_member(object_of(e));
    if (!member || member->value.type() != element_type::NULL_VALUE) return fail;
    name = member->key;
  } else {
    return fail;
  }
  if (auto value = from_json_name<E>(name)) return *value;
  return fail;
}

// A decimal from a string, or from a number through its shortest fixed-notation text, so that
// the number 0.50 reads with one decimal.
Read<Float> read_float(element e) {
  if (e.type() == element_type::STRING) {
    auto parsed = Float::from_str(string_of(e));
    if (!parsed) return fail;
    return *parsed;
  }
  auto number = number_of(e);
  if (!number) return fail;
  char text[512];
  // Gives the shortest text that reads back as the same double, without an exponent. 512
  // characters are enough for the longest cases: 309 digits for 1e308 and under 350 characters for
  // the tiniest values.
  auto [end, ec] = std::to_chars(text, text + sizeof text, *number, std::chars_format::fixed);
  if (ec != std::errc()) return fail;
  auto parsed = Float::from_str(std::string_view(text, end - text));
  if (!parsed) return fail;
  return *parsed;
}

template <typename T, typename F>
bool assign(const std::optional<element>& value, T& target, F reader) {
  // An absent key is a success and leaves the target at its default. A present but unreadable one
  // returns false, which makes the caller give up the whole module instead of quietly replacing
  // the stored setting with a default. null counts as present, so it fails unless the reader takes
  // it.
  if (!value) return true;
  auto read = reader(*value);
  if (!read) return false;
  target = std::move(*read);
  return true;
}

Read<Module::Chart> read_chart(object members) {
  static constexpr std::array<std::string_view, 9> keys{
      "market",     "interval_width", "bar_width",       "interval",   "variant",
      "four_color", "scale_type",     "reject_outliers", "heikin_ashi"};
  auto v = pick(members, keys);
  // market is the one required key. interval_width and bar_width fill the same setting, so an
  // object with both is ambiguous and is refused.
  if (!v[0] || (v[1] && v[2])) return fail;
  Module::Chart m;
  const auto& width = v[1] ? v[1] : v[2];
  bool ok = assign(v[0], m.market, read_market) &&
            assign(width, m.interval_width,
                   [](element e) -> Read<float> {
                     auto w = read_f32(e);
                     if (!w) return w;
                     // Zoom steps are 0.05 wide between 1 and 49; the default is taken as is.
                     float limited = std::fmin(std::fmax(*w, 1.0f), 49.0f);
                     // For example 8.03 gives 160.6 twentieths, rounded to 161, and so 8.05.
                     // Numbers out of range are pulled in rather than refused: 0.2 becomes 1, and
                     // 1e39, infinite as a float, becomes 49.
                     return std::round(limited * 20.0f) / 20.0f;
                   }) &&
            assign(v[3], m.interval, read_enum<Interval>) &&
            assign(v[4], m.variant, read_enum<ChartStyle>) &&
            assign(v[5], m.four_color, read_enum<ColorMode>) &&
            assign(v[6], m.scale_type, read_enum<ScaleType>) &&
            assign(v[7], m.reject_outliers, read_bool) && assign(v[8], m.heikin_ashi, read_bool);
  if (!ok) return fail;
  return m;
}

Read<Module::OrderBook> read_order_book(object members) {
  static constexpr std::array<std::string_view, 5> keys{"market", "grouping", "bar_mode",
                                                        "orientation", "amount_in_quote_units"};
  auto v = pick(members, keys);
  if (!v[0]) return fail;
  Module::OrderBook m;
  bool ok = assign(v[0], m.market, read_market) &&
            assign(v[1], m.grouping,
                   [](element e) -> Read<std::optional<Float>> {
                     // null is a successful read of no grouping, which assign stores; returning
                     // fail instead would turn the whole pane into Unknown.
                     if (e.type() == element_type::NULL_VALUE) return std::nullopt;
                     auto step = read_float(e);
                     // A step of zero or less cannot group; NaN passes this check.
                     if (!step || step->value <= 0) return fail;
                     return *step;
                   }) &&
            assign(v[2], m.bar_mode, read_enum<BarMode>) &&
            assign(v[3], m.orientation, read_enum<Orientation>) &&
            assign(v[4], m.amount_in_quote_units, read_bool);
  if (!ok) return fail;
  return m;
}

Read<Module::TickChart> read_tick_chart(object members) {
  static constexpr std::array<std::string_view, 4> keys{"market", "draw_mode", "spacing",
                                                        "spread_mode"};
  auto v = pick(members, keys);
  if (!v[0]) return fail;
  Module::TickChart m;
  bool ok = assign(v[0], m.market, read_market) && assign(v[1], m.draw_mode, read_enum<DrawMode>) &&
            assign(v[2], m.spacing,
                   [](element e) -> Read<std::uint8_t> {
                     auto n = read_u64(e);
                     // The range of a byte is a check and the limit of 9 is a clamp: 200 is read
                     // as 9, while 256 fails and leaves the pane Unknown. Zero is kept.
                     if (!n || *n > 255) return fail;
                     return static_cast<std::uint8_t>(std::min<std::uint64_t>(*n, 9));
                   }) &&
            assign(v[3], m.spread_mode, read_enum<SpreadMode>);
  if (!ok) return fail;
  return m;
}

Read<Module::Ticker> read_ticker(object members) {
  static constexpr std::array<std::string_view, 3> keys{"market", "scale", "show_spread"};
  auto v = pick(members, keys);
  if (!v[0]) return fail;
  Module::Ticker m;
  if (!(assign(v[0], m.market, read_market) && assign(v[1], m.scale, read_f32) &&
        assign(v[2], m.show_spread, read_bool)))
    return fail;
  return m;
}

Read<Module::Summary> read_summary(object members) {
  static constexpr std::array<std::string_view, 1> keys{"market"};
  auto v = pick(members, keys);
  if (!v[0]) return fail;
  Module::Summary m;
  if (!assign(v[0], m.market, read_market)) return fail;
  return m;
}

Read<Module::TimeSales> read_time_sales(object members) {
  static constexpr std::array<std::string_view, 7> keys{
      "market",     "accumulate_at_price", "amount_in_quote_units", "minimum_amount_value",
      "color_mode", "highlight",           "highlight_threshold"};
  auto v = pick(members, keys);
  if (!v[0]) return fail;
  Module::TimeSales m;
  // The chain stops at the first failed key and the half-filled m is dropped, so no caller sees a
  // partly read module.
  bool ok = assign(v[0], m.market, read_market) && assign(v[1], m.accumulate_at_price, read_bool) &&
            assign(v[2], m.amount_in_quote_units, read_bool) &&
            assign(v[3], m.minimum_amount_value, read_float) &&
            assign(v[4], m.color_mode, read_enum<ColorMode>) &&
            assign(v[5], m.highlight, read_bool) && assign(v[6], m.highlight_threshold, read_float);
  if (!ok) return fail;
  return m;
}

Read<Text> read_text(element payload) {
  std::array<std::optional<element>, 3> v;
  if (payload.type() == element_type::OBJECT) {
    static constexpr std::array<std::string_view, 3> keys{"content", "scale", "hide_background"};
    v = pick(object_of(payload), keys);
  } else if (payload.type() == element_type::ARRAY) {
    std::size_t i = 0;
    for (element item : array_of(payload)) {
      // A list may stop early, since assign leaves the missing trailing fields at their defaults:
      // ["note"] sets only the content. A fourth item fails, which also keeps the index inside v.
      if (i == v.size()) return fail;
      v[i++] = item;
    }
  } else {
    return fail;
  }
  Text text;
  if (!(assign(v[0], text.content, read_string) && assign(v[1], text.scale, read_f32) &&
        assign(v[2], text.hide_background, read_bool)))
    return fail;
  return text;
}

Read<Sorting> read_sorting(element e) {
  std::optional<element> kind, order;
  if (e.type() == element_type::OBJECT) {
    static constexpr std::array<std::string_view, 2> keys{"kind", "order"};
    auto v = pick(object_of(e), keys);
    kind = v[0];
    order = v[1];
  } else if (e.type() == element_type::ARRAY) {
    auto items = array_of(e);
    // The size is checked before the iterator moves, so both reads stay inside the list. The order
    // is kind first, then order, and neither may be left out.
    if (items.size() != 2) return fail;
    auto item = items.begin();
    kind = *item;
    order = *++item;
  }
  if (!kind || !order) return fail;
  auto k = read_enum<Column>(*kind);
  auto o = read_enum<SortOrder>(*order);
  if (!k || !o) return fail;
  return Sorting{*k, *o};
}

Read<Visibility> read_visibility(element e) {
  std::array<std::optional<element>, 9> v;
  if (e.type() == element_type::OBJECT) {
    static constexpr std::array<std::string_view, 9> keys{
        "venue",           "instrument",      "last",        "low",         "high",
        "change_relative", "change_absolute", "volume_base", "volume_quote"};
    v = pick(object_of(e), keys);
  } else if (e.type() == element_type::ARRAY) {
    auto items = array_of(e);
    if (items.size() != v.size()) return fail;
    std::size_t i = 0;
    for (element item : items) v[i++] = item;
  } else {
    return fail;
  }
  std::array<bool, 9> flags{};
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto& item = v[i];
    // A missing flag fails here instead of keeping a default as assign would: visibility is read
    // whole or not at all.
    if (!item) return fail;
    auto flag = read_bool(*item);
    if (!flag) return fail;
    flags[i] = *flag;
  }
  // The flags follow the order of keys above, which is also the order of the list form; all three
  // must change together.
  return Visibility{flags[0], flags[1], flags[2], flags[3], flags[4],
                    flags[5], flags[6], flags[7], flags[8]};
}

Read<WatchList> read_watch_list(object members) {
  static constexpr std::array<std::string_view, 4> keys{"markets", "label", "sorting",
                                                        "visibility"};
  auto v = pick(members, keys);
  // No key is required: an empty object gives a default watch list.
  WatchList list;
  bool ok = assign(v[0], list.markets,
                   [](element e) -> Read<std::vector<MarketId>> {
                     if (e.type() != element_type::ARRAY) return fail;
                     std::vector<MarketId> markets;
                     for (element item : array_of(e)) {
                       auto id = read_market(item);
                       // One unreadable id fails the whole list, so no market silently drops out
                       // of the saved pane.
                       if (!id) return fail;
                       markets.push_back(*id);
                     }
                     return markets;
                   }) &&
            assign(v[1], list.label, read_string) &&
            assign(v[2], list.sorting,
                   [](element e) -> Read<std::optional<Sorting>> {
                     if (e.type() == element_type::NULL_VALUE) return std::nullopt;
                     return read_sorting(e);
                   }) &&
            assign(v[3], list.visibility, read_visibility);
  if (!ok) return fail;
  return list;
}

template <typename T>
Read<Module> as_module(Read<T> read) {
  if (!read) return fail;
  return Module{std::move(*read)};
}

// The settings of most kinds: an object of named values.
template <class T>
Read<T> from_members(element payload, Read<T> (*read)(object)) {
  // The check has to come first, because object_of does not report a wrong type to its caller.
  if (payload.type() != element_type::OBJECT) return fail;
  return read(object_of(payload));
}

// The settings of each kind that has them, from the value under the kind's name. One overload per
// kind: a kind added to Module without one fails to compile in read_named.
template <class Kind>
using KindTag = std::type_identity<Kind>;
Read<Module::Chart> read_payload(KindTag<Module::Chart>, element payload) {
  return from_members(payload, read_chart);
}
Read<Module::OrderBook> read_payload(KindTag<Module::OrderBook>, element payload) {
  return from_members(payload, read_order_book);
}
Read<Module::TickChart> read_payload(KindTag<Module::TickChart>, element payload) {
  return from_members(payload, read_tick_chart);
}
Read<Module::Ticker> read_payload(KindTag<Module::Ticker>, element payload) {
  return from_members(payload, read_ticker);
}
Read<Module::Summary> read_payload(KindTag<Module::Summary>, element payload) {
  return from_members(payload, read_summary);
}
Read<Module::TimeSales> read_payload(KindTag<Module::TimeSales>, element payload) {
  return from_members(payload, read_time_sales);
}
Read<WatchList> read_payload(KindTag<WatchList>, element payload) {
  return from_members(payload, read_watch_list);
}
// A text's settings may also be a list in field order.
Read<Text> read_payload(KindTag<Text>, element payload) { return read_text(payload); }

// The kind saved under `name`, read from its settings. Empty is read before (it may have no
// settings) and Unknown is what is left, so neither is looked up by name.
template <std::size_t... I>
Read<Module> read_named(std::string_view name, element payload, std::index_sequence<I...>) {
  Read<Module> out = fail;
  // Returns whether the name matched, not whether the read succeeded, so the fold below stops at
  // the matching kind even if its settings are unreadable; out then holds a failure. When no kind
  // matches, out keeps its initial failure.
  auto attempt = [&]<class Kind>(KindTag<Kind>) {
    if constexpr (std::is_same_v<Kind, Module::Empty> || std::is_same_v<Kind, Module::Unknown>) {
      return false;
    } else {
      if (name != ModuleName<Kind>::value) return false;
      out = as_module(read_payload(KindTag<Kind>{}, payload));
      return true;
    }
  };
  (attempt(KindTag<std::variant_alternative_t<I, decltype(Module::value)>>{}) || ...);
  return out;
}

// A known module, or a failure that leaves the value to Module::Unknown.
Read<Module> read_known(element e) {
  std::string_view name;
  std::optional<element> payload;
  if (e.type() == element_type::STRING) {
    name = string_of(e);
  } else if (e.type() == element_type::OBJECT) {
    auto member = single_member(object_of(e));
    if (!member) return fail;
    name = member->key;
    payload = member->value;
  } else {
    return fail;
  }
  if (name == ModuleName<Module::Empty>::value) {
    // Empty is accepted as "Empty" and as {"Empty":null}. With any other payload the value goes to
    // Unknown, so that the payload is not lost.
    if (payload && payload->type() != element_type::NULL_VALUE) return fail;
    return Module{Module::Empty{}};
  }
  // A bare name such as "Chart" brings no settings to read, so it goes to Unknown too.
  if (!payload) return fail;
  return read_named(name, *payload,
                    std::make_index_sequence<std::variant_size_v<decltype(Module::value)>>{});
}

}  // namespace

float narrow_to_f32(double value) {
  // Halfway between the largest float and the next power of two rounds up to infinity.
  constexpr double overflow = static_cast<double>(FLT_MAX) + 0x1p103;
  // Only values that round to a finite float are left for the cast below: 1e39 becomes infinity
  // here, while 3.4e38 passes on.
  if (value >= overflow) return INFINITY;
  if (value <= -overflow) return -INFINITY;
  return static_cast<float>(value);
}

// Recurses once per nesting level, which the depth limit given to the parser in read_all bounds.
// Strings are copied, so the result can outlive the parser.
nlohmann::json to_generic(element e) {
  switch (e.type()) {
    case element_type::OBJECT: {
      nlohmann::json out = nlohmann::json::object();
      for (auto member : object_of(e)) out[std::string(member.key)] = to_generic(member.value);
      return out;
    }
    case element_type::ARRAY: {
      nlohmann::json out = nlohmann::json::array();
      for (element item : array_of(e)) out.push_back(to_generic(item));
      return out;
    }
    case element_type::INT64: {
      std::int64_t v = e.get_int64().value_unsafe();
      if (v >= 0) return static_cast<std::uint64_t>(v);
      return v;
    }
    case element_type::UINT64:
      return e.get_uint64().value_unsafe();
    case element_type::DOUBLE:
      return e.get_double().value_unsafe();
    case element_type::STRING:
      return std::string(string_of(e));
    case element_type::BOOL:
      return e.get_bool().value_unsafe();
    case element_type::NULL_VALUE:
      return nullptr;
  }
  return nullptr;
}

// Keys that a known kind does not list are ignored by its reader and so are gone at the next save;
// only an Unknown keeps the members it came with.
Module read_module(element e) {
  if (auto known = read_known(e)) return std::move(*known);
  return Module{Module::Unknown{to_generic(e)}};
}

}  // namespace dashboard::detail

namespace dashboard {
namespace {

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Integers beyond 64 bits are numbers like any other, read to the nearest double; the fast
// parser refuses them, so they are given a fraction before a second attempt.
std::string widen_big_integers(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 64);
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    // Strings are copied whole so that digits inside them are left alone. A backslash skips the
    // next character as well, so an escaped quote does not end the string.
    if (c == '"') {
      std::size_t end = i + 1;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      // For an unclosed string end may lie past the text; substr cuts the length to what is there,
      // and the outer loop then ends.
      out.append(text.substr(i, end + 1 - i));
      i = end + 1;
      continue;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t end = i;
      while (end < text.size() && is_number_char(text[end])) ++end;
      std::string_view token = text.substr(i, end - i);
      out.append(token);
      if (token.find_first_of(".eE") == std::string_view::npos) {
        bool fits;
        if (token[0] == '-') {
          std::int64_t v;
          fits = std::from_chars(token.data(), token.data() + token.size(), v).ec == std::errc();
        } else {
          std::uint64_t v;
          fits = std::from_chars(token.data(), token.data() + token.size(), v).ec == std::errc();
        }
        // 18446744073709551615 still fits and stays an integer, while 18446744073709551616 goes
        // out as 18446744073709551616.0. For negative numbers the last one that fits is
        // -9223372036854775808.
        if (!fits) out.append(".0");
      }
      i = end;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

}  // namespace

namespace detail {

bool ModuleBatch::add(data::json::Cursor& cursor, std::size_t& index) {
  if (count_ > 0) text_.push_back(',');
  // The index is the value's place in the list read_all returns. It is handed out before the value
  // is read, so after a failed add the batch must be given up, as read_module_text does.
  index = count_++;
  if (careful_) return cursor.compact(text_);
  std::string_view text;
  if (!cursor.raw(text)) return false;
  // The value may nest as deep as the levels left under the document's limit; the batch is
  // parsed with the smallest of these allowances.
  allowed_depth_ = std::min(allowed_depth_, kMaxDepth - std::min(cursor.depth(), kMaxDepth));
  text_.append(text);
  return true;
}

std::expected<std::vector<Module>, ReadError> ModuleBatch::read_all() {
  std::vector<Module> modules;
  if (count_ == 0) return modules;
  // Closes the list around the values, so read_all can be called only once per batch.
  text_.push_back(']');
  // The batch adds its own array around the values.
  const std::size_t kBatchDepth = std::max<std::size_t>(allowed_depth_, 1) + 1;
  // Must live until the last read_module call, since root and its elements point into it.
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  // At least one level is granted to the values and one more to the list, so an allowance of 0
  // still gives a limit of 2. The limit goes in through allocate because the parse call takes only
  // the text.
  auto error = parser.allocate(text_.size() + 64, kBatchDepth);
  if (!error) error = parser.parse(text_).get(root);
  // Only a number error starts the second attempt; other errors are reported at once. The widened
  // text may be longer, so the parser is sized anew.
  if (error == simdjson::NUMBER_ERROR) {
    text_ = widen_big_integers(text_);
    error = parser.allocate(text_.size() + 64, kBatchDepth);
    if (!error) error = parser.parse(text_).get(root);
  }
  if (error) return std::unexpected(ReadError{simdjson::error_message(error)});
  simdjson::dom::array items;
  if (root.get_array().get(items)) return std::unexpected(ReadError{"expected a list"});
  modules.reserve(count_);
  for (element item : items) modules.push_back(read_module(item));
  return modules;
}

}  // namespace detail

std::expected<Module, ReadError> Module::deserialize(std::string_view text) {
  // The careful pass runs only after the quick one has failed, and its result is returned either
  // way, so an error the caller sees comes from the careful pass.
  for (bool careful : {false, true}) {
    auto module = detail::read_module_text(text, careful);
    if (module || careful) return module;
  }
  return std::unexpected(ReadError{});
}

namespace detail {

std::expected<Module, ReadError> read_module_text(std::string_view text, bool careful) {
  ModuleBatch batch(careful);
  std::size_t index = 0;
  struct Context {
    ModuleBatch* batch;
    std::size_t* index;
  } context{&batch, &index};
  if (auto error = data::json::read_document(
          text,
          [](data::json::Cursor& c, void* p) {
            auto& ctx = *static_cast<Context*>(p);
            return ctx.batch->add(c, *ctx.index);
          },
          &context))
    return std::unexpected(std::move(*error));
  auto modules = batch.read_all();
  if (!modules) return std::unexpected(std::move(modules.error()));
  // front() needs an element: once read_document has succeeded, the batch holds the value its
  // callback added, and read_all returns one module per value, even for a kind it cannot read.
  return std::move(modules->front());
}

}  // namespace detail
}  // namespace dashboard
