/*
 * Turns a pane's configuration into the JSON value that is saved. serialize visits the variant
 * with Writer, which builds the settings through Object and puts them under the kind's name with
 * wrap; Empty is written as a bare name and Unknown as the value it was read with. The output has
 * to stay within what the module reader accepts: enumerations go out as names, decimals as
 * strings, and single-precision settings as finite numbers.
 */
#include "data/dashboard/module.hpp"

#include <cmath>

namespace dashboard {
namespace {

using nlohmann::json;

template <typename E>
json name_of(E value) {
  return std::string(json_name(value));
}

// A single-precision setting goes out as the equal double, so it reads back bit for bit. A value
// that is not finite would be written as null, which the reader refuses and which would lose the
// pane, so the setting's default is written instead.
json f32_or(float value, float fallback) {
  // Widening float to double is exact: 0.1f is stored as 0.10000000149011612, and reading narrows
  // that back to the same float. An infinite scale, which the reader produces for a number such as
  // 1e39, is replaced by the fallback here.
  return static_cast<double>(std::isfinite(value) ? value : fallback);
}

// Builds an object member by member: an initializer list would copy every value it holds.
class Object {
 public:
  // Callable only on a temporary, as is the conversion below, so a chain is built and handed over
  // in one expression. The returned reference points to that temporary and must not be kept past
  // the statement.
  Object&& set(const char* key, json value) && {
    out_[key] = std::move(value);
    return std::move(*this);
  }
  operator json() && { return std::move(out_); }

 private:
  json out_ = json::object();
};

json market_values(const std::vector<MarketId>& markets) {
  // Starting from an array makes an empty list come out as [] rather than null, which the watch
  // list reader refuses for markets.
  json out = json::array();
  for (MarketId id : markets) out.push_back(id.value);
  return out;
}

json serialize_text(const Text& text) {
  return Object()
      .set("content", text.content)
      .set("scale", f32_or(text.scale, 1.0f))
      .set("hide_background", text.hide_background);
}

json serialize_watch_list(const WatchList& list) {
  const Visibility& v = list.visibility;
  // Without a sorting the key is still written, as null, which read_watch_list takes as none.
  json sorting = nullptr;
  if (list.sorting)
    sorting = Object()
                  .set("kind", name_of(list.sorting->kind))
                  .set("order", name_of(list.sorting->order));
  // read_visibility needs all nine flags, so a flag dropped here would make the saved watch list
  // read back as Unknown.
  return Object()
      .set("label", list.label)
      .set("markets", market_values(list.markets))
      .set("sorting", std::move(sorting))
      .set("visibility", Object()
                             .set("venue", v.venue)
                             .set("instrument", v.instrument)
                             .set("last", v.last)
                             .set("low", v.low)
                             .set("high", v.high)
                             .set("change_relative", v.change_relative)
                             .set("change_absolute", v.change_absolute)
                             .set("volume_base", v.volume_base)
                             .set("volume_quote", v.volume_quote));
}

// A kind with settings: an object whose one key is the kind's name.
template <class Kind>
json wrap(json payload) {
  // A Summary of market 7 becomes {"Summary":{"market":7}}. The reader demands exactly one
  // distinct key, so nothing else may be put beside it.
  json object = json::object();
  object[std::string(ModuleName<Kind>::value)] = std::move(payload);
  return object;
}

}  // namespace

// A string reaches Float::from_str unchanged when read back, while a number would first pass
// through a double.
json float_to_json(const Float& value) { return value.to_string(); }

void serialize_float_field(json& object, std::string_view key, const Float& value) {
  object[std::string(key)] = float_to_json(value);
}

void serialize_color_mode_field(json& object, std::string_view key, ColorMode value) {
  object[std::string(key)] = name_of(value);
}

json Module::serialize() const {
  struct Writer {
    json operator()(const Empty&) const { return std::string(ModuleName<Empty>::value); }
    json operator()(const Chart& m) const {
      json o = Object()
                   .set("market", m.market.value)
                   .set("interval_width", f32_or(m.interval_width, 8.0f))
                   .set("interval", name_of(m.interval))
                   .set("variant", name_of(m.variant))
                   .set("scale_type", name_of(m.scale_type))
                   .set("reject_outliers", m.reject_outliers)
                   .set("heikin_ashi", m.heikin_ashi);
      serialize_color_mode_field(o, "four_color", m.four_color);
      return wrap<Chart>(std::move(o));
    }
    json operator()(const OrderBook& m) const {
      return wrap<OrderBook>(
          Object()
              .set("market", m.market.value)
              .set("grouping", m.grouping ? float_to_json(*m.grouping) : json(nullptr))
              .set("bar_mode", name_of(m.bar_mode))
              .set("orientation", name_of(m.orientation))
              .set("amount_in_quote_units", m.amount_in_quote_units));
    }
    json operator()(const TickChart& m) const {
      return wrap<TickChart>(Object()
                                 .set("market", m.market.value)
                                 .set("draw_mode", name_of(m.draw_mode))
                                 .set("spacing", m.spacing)
                                 .set("spread_mode", name_of(m.spread_mode)));
    }
    json operator()(const Ticker& m) const {
      return wrap<Ticker>(Object()
                              .set("market", m.market.value)
                              .set("scale", f32_or(m.scale, 1.0f))
                              .set("show_spread", m.show_spread));
    }
    json operator()(const Summary& m) const {
      return wrap<Summary>(Object().set("market", m.market.value));
    }
    json operator()(const TimeSales& m) const {
      json o = Object()
                   .set("market", m.market.value)
                   .set("accumulate_at_price", m.accumulate_at_price)
                   .set("amount_in_quote_units", m.amount_in_quote_units)
                   .set("highlight", m.highlight);
      serialize_float_field(o, "minimum_amount_value", m.minimum_amount_value);
      serialize_float_field(o, "highlight_threshold", m.highlight_threshold);
      serialize_color_mode_field(o, "color_mode", m.color_mode);
      return wrap<TimeSales>(std::move(o));
    }
    json operator()(const Text& m) const { return wrap<Text>(serialize_text(m)); }
    json operator()(const WatchList& m) const { return wrap<WatchList>(serialize_watch_list(m)); }
    // The kept value is the whole module as it was read, with its name if it had one, so wrapping
    // it would change it.
    json operator()(const Unknown& m) const { return m.value; }
  };
  return std::visit(Writer{}, value);
}

}  // namespace dashboard
