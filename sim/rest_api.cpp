/*
 * Answers GET requests under "/v2/" by writing the state of the markets as JSON. The router peels
 * the path from the left, through prefix, market id and endpoint, and hands the market it finds to
 * a payload builder whose text is then wrapped in an envelope. Levels, trades and candles are
 * appended straight to a string, while smaller nested payloads go through a JSON object. Prices,
 * amounts and volumes are written as quoted decimals, so a client that reads JSON numbers as
 * doubles loses no digits.
 */
#include "sim/rest_api.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "sim/prices.hpp"

namespace sim {
namespace {

void append_quoted_fixed(std::string& out, std::int64_t value, int decimals) {
  out.push_back('"');
  append_fixed(out, value, decimals);
  out.push_back('"');
}

// Does no JSON escaping, so the text must hold no quotes, backslashes or control characters. The
// callers here pass interval keys that matched the table and decimal numbers.
void append_quoted(std::string& out, std::string_view text) {
  out.push_back('"');
  out.append(text);
  out.push_back('"');
}

std::string envelope(const std::string& payload) {
  std::string out;
  // The wrapper adds 11 characters, so the text is built without a second allocation.
  out.reserve(payload.size() + 12);
  out.append("{\"result\":").append(payload).push_back('}');
  return out;
}

// Works for both sides of the book, whatever their container type, as long as iteration gives
// price and amount pairs. Levels come out in the container's own order, and a limit above the
// number of levels writes them all.
template <typename Side>
void append_levels(std::string& out, const Side& side, std::size_t limit, const MarketInfo& info) {
  out.push_back('[');
  std::size_t n = 0;
  for (auto it = side.begin(); it != side.end() && n < limit; ++it, ++n) {
    if (n) out.push_back(',');
    out.push_back('[');
    append_quoted_fixed(out, it->first, info.price_decimals);
    out.push_back(',');
    append_quoted_fixed(out, it->second, info.amount_decimals);
    out.push_back(']');
  }
  out.push_back(']');
}

std::optional<std::uint64_t> parse_id(std::string_view text) {
  // Plain decimal only: no sign, no leading zeros.
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  // Rejects trailing text and numbers over 64 bits. With the check above, a market has one
  // spelling of its id: "7" is read, "07" and "+7" are not.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return id;
}

HttpResponse not_found() { return HttpResponse::json(404, R"({"error":"not found"})"); }

}  // namespace

std::string markets_json(const Universe& universe) {
  nlohmann::json list = nlohmann::json::array();
  for (const Market& market : universe.markets()) {
    const MarketInfo& info = market.info();
    // The double braces matter: a list of key and value pairs becomes an object, while a single
    // `{"name", x}` would become an array of two strings.
    list.push_back(
        {{"id", info.id},
         {"slug", info.slug},
         {"exchange", {{"name", info.exchange}}},
         {"instrument", {{"base", {{"symbol", info.base}}}, {"quote", {{"symbol", info.quote}}}}},
         {"active", info.active}});
  }
  return list.dump();
}

std::string ranking_json(const Universe& universe) {
  return nlohmann::json(universe.ranking()).dump();
}

std::string order_book_json(const Market& market, std::size_t limit) {
  std::string out;
  // The limit is capped for this estimate, so a caller that passes a huge limit does not reserve a
  // huge buffer.
  out.reserve(64 + std::min<std::size_t>(limit, Market::kBookDepth) * 2 * 40);
  out.append("{\"asks\":");
  append_levels(out, market.asks(), limit, market.info());
  out.append(",\"bids\":");
  append_levels(out, market.bids(), limit, market.info());
  // In the format string `{}` takes the number and the doubled brace after it writes the one that
  // closes the object.
  fmt::format_to(std::back_inserter(out), ",\"seqNum\":{}}}", market.seq_num());
  return out;
}

std::string trades_json(const Market& market, std::size_t limit) {
  const auto& trades = market.trades();
  const std::size_t count = std::min(limit, trades.size());
  std::string out = "[";
  out.reserve(count * 80);
  // Starts count entries before the end, so a limit keeps the tail of the history in stored order:
  // with 100 trades and a limit of 3, those at positions 97, 98 and 99.
  for (auto it = trades.end() - static_cast<std::ptrdiff_t>(count); it != trades.end(); ++it) {
    // The text starts as a lone bracket, so a size above 1 means that a trade is already written.
    if (out.size() > 1) out.push_back(',');
    fmt::format_to(std::back_inserter(out), "{{\"t\":{},\"p\":", it->time_ns);
    append_quoted_fixed(out, it->price, market.info().price_decimals);
    out.append(",\"a\":");
    append_quoted_fixed(out, it->amount, market.info().amount_decimals);
    out.append(it->buy ? ",\"s\":\"b\"}" : ",\"s\":\"s\"}");
  }
  out.push_back(']');
  return out;
}

std::string candles_json(const Market& market, std::string_view keys) {
  const MarketInfo& info = market.info();
  std::string out = "{";
  bool first_key = true;
  while (!keys.empty()) {
    auto comma = keys.find(',');
    std::string_view key = keys.substr(0, comma);
    // The rest is cut off before the key is looked up, so the `continue` below still moves on.
    // Unknown and empty keys are skipped without an error: "1m,,zz" gives the same as "1m" if the
    // table has no "zz".
    keys = comma == std::string_view::npos ? std::string_view{} : keys.substr(comma + 1);
    auto interval = std::find_if(kIntervals.begin(), kIntervals.end(),
                                 [&](const IntervalInfo& i) { return i.key == key; });
    if (interval == kIntervals.end()) continue;
    if (!first_key) out.push_back(',');
    first_key = false;
    append_quoted(out, key);
    out.append(":[");
    // The position in the interval table is also the index of the candle series, so both must keep
    // the same order.
    const auto& candles = market.candles(static_cast<std::size_t>(interval - kIntervals.begin()));
    bool first = true;
    for (const Candle& c : candles) {
      if (!first) out.push_back(',');
      first = false;
      fmt::format_to(std::back_inserter(out), "[{},{},", c.open_time, c.close_time);
      // Each price brings its own trailing comma, which is why the volume follows without one.
      for (std::int64_t price : {c.open, c.high, c.low, c.close}) {
        append_quoted_fixed(out, price, info.price_decimals);
        out.push_back(',');
      }
      append_quoted(out, decimal_text(c.volume_base, info.amount_decimals));
      out.push_back(',');
      append_quoted(out, decimal_text(c.volume_quote, 2));
      out.push_back(']');
    }
    out.push_back(']');
  }
  out.push_back('}');
  return out;
}

std::string summary_json(const Market& market) {
  const MarketInfo& info = market.info();
  const Summary s = market.summary();
  // A fraction, not multiplied by 100: open 200 and last 210 give 0.05, written as "0.050000". An
  // open of zero gives no change instead of a division by zero.
  const double change =
      s.open == 0 ? 0.0 : static_cast<double>(s.last - s.open) / static_cast<double>(s.open);
  nlohmann::json body = {{"price",
                          {{"last", fixed_text(s.last, info.price_decimals)},
                           {"low", fixed_text(s.low, info.price_decimals)},
                           {"high", fixed_text(s.high, info.price_decimals)},
                           {"change",
                            {{"percentage", decimal_text(change, 6)},
                             {"absolute", fixed_text(s.last - s.open, info.price_decimals)}}}}},
                         {"volumeBase", decimal_text(s.volume_base, info.amount_decimals)},
                         {"volumeQuote", decimal_text(s.volume_quote, 2)}};
  return body.dump();
}

std::string liquidity_json(const Market& market) {
  const Liquidity liquidity = market.liquidity();
  // Takes either side of the book. Entry d of the depths belongs to entry d of the basis point
  // table, whose number becomes the key.
  auto side = [&](const auto& depths) {
    nlohmann::json base = nlohmann::json::object(), quote = nlohmann::json::object();
    for (std::size_t d = 0; d < kLiquidityDepthsBp.size(); ++d) {
      const std::string key = std::to_string(kLiquidityDepthsBp[d]);
      base[key] = decimal_text(depths[d].base, market.info().amount_decimals);
      quote[key] = decimal_text(depths[d].quote, 2);
    }
    return nlohmann::json{{"base", base}, {"quote", quote}};
  };
  return nlohmann::json{{"bid", side(liquidity.bid)}, {"ask", side(liquidity.ask)}}.dump();
}

std::optional<HttpResponse> handle_api(Universe& universe, const HttpRequest& request) {
  std::string_view path = request.path();
  // An empty result means that the path lies outside "/v2/" and is left to the caller. Unknown
  // paths below the prefix are answered here with 404.
  if (!path.starts_with("/v2/")) return std::nullopt;
  // Removes "/v2" and keeps the slash, so "/v2/markets/12/trades" goes on as "/markets/12/trades".
  // Below, the id is cut out as "12" and the rest is "/trades".
  path.remove_prefix(3);
  if (request.method != "GET") return HttpResponse::json(405, R"({"error":"method not allowed"})");
  if (path == "/markets") return HttpResponse::json(200, envelope(markets_json(universe)));
  if (path == "/vtix/series-search-rankings")
    return HttpResponse::json(200, envelope(ranking_json(universe)));
  if (!path.starts_with("/markets/")) return not_found();
  path.remove_prefix(9);
  auto slash = path.find('/');
  if (slash == std::string_view::npos) return not_found();
  auto id = parse_id(path.substr(0, slash));
  std::string_view rest = path.substr(slash);
  // A malformed id and an unknown one both end as a null market, and so in the same 404.
  Market* market = id ? universe.find(*id) : nullptr;
  if (!market) return not_found();

  // A missing limit gives the fallback and one that is too large is lowered to the most allowed.
  // Zero, trailing text or a number too big for the type gives nullopt, which the endpoints turn
  // into a 400.
  auto limit_param = [&](std::size_t fallback, std::size_t most) -> std::optional<std::size_t> {
    auto text = request.query_param("limit");
    if (!text) return fallback;
    std::size_t limit = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), limit);
    if (ec != std::errc{} || end != text->data() + text->size() || limit == 0) return std::nullopt;
    return std::min(limit, most);
  };
  auto bad_limit = [] { return HttpResponse::json(400, R"({"error":"invalid limit"})"); };

  if (rest == "/orderbook") {
    auto limit = limit_param(Market::kBookDepth, Market::kBookDepth);
    if (!limit) return bad_limit();
    return HttpResponse::json(200, envelope(order_book_json(*market, *limit)));
  }
  if (rest == "/trades") {
    auto limit = limit_param(Market::kTradeHistory, Market::kTradeHistory);
    if (!limit) return bad_limit();
    return HttpResponse::json(200, envelope(trades_json(*market, *limit)));
  }
  // The remainder is the comma-separated key list; an empty list gives an empty object.
  if (rest.starts_with("/ohlc/"))
    return HttpResponse::json(200, envelope(candles_json(*market, rest.substr(6))));
  if (rest == "/summary/24h") return HttpResponse::json(200, envelope(summary_json(*market)));
  if (rest == "/book/liquidity") return HttpResponse::json(200, envelope(liquidity_json(*market)));
  return not_found();
}

}  // namespace sim
