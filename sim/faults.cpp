/*
 * Turns the JSON of a fault command into a Faults value and decides whether a route fault applies
 * to a request. faults_from_json walks the top-level keys and hands each route to route_from and
 * the stream part to stream_from; both read numbers through whole_number, so that none is rounded
 * or wrapped. Mistakes found by the code's own checks travel back as error text, while exceptions
 * from the JSON library are caught in one place, faults_from_json, so the readers have to be
 * called from inside its try block. A Faults value is returned only once all of the JSON was read.
 */
#include "sim/faults.hpp"

#include <cstdint>
#include <limits>

#include "sim/gzip.hpp"

namespace sim {
namespace {

// What a sized body may unpack to: the plain one is held whole by the service.
constexpr std::uint64_t kPlainBodyLimit = std::uint64_t{1} << 30;
// Applies to the unpacked size; the service holds only the encoded bytes.
constexpr std::uint64_t kGzipBodyLimit = std::uint64_t{16} << 30;

// A number from the control: a whole number from `lowest` up that `Int` holds. A fraction or a
// number out of range is refused rather than converted.
template <class Int>
std::optional<Int> whole_number(const nlohmann::json& value, Int lowest) {
  constexpr auto kMost = std::numeric_limits<Int>::max();
  // This refuses 1.0 as well, since the library stores it as floating point whatever its value.
  if (!value.is_number_integer()) return std::nullopt;
  // Unsigned first: past the signed range it would read back negative.
  if (value.is_number_unsigned()) {
    // The parser stores a number without a minus sign as unsigned, so 5 takes this branch and -1
    // the signed one below.
    const auto n = value.get<std::uint64_t>();
    // With int as `Int`, 3000000000 stops here because it is above 2147483647.
    if (n > static_cast<std::uint64_t>(kMost)) return std::nullopt;
    // Only a positive minimum needs a comparison. A minimum of -1 cast to unsigned would become
    // the largest value and refuse nearly everything.
    if (lowest > 0 && n < static_cast<std::uint64_t>(lowest)) return std::nullopt;
    return static_cast<Int>(n);
  }
  const auto n = value.get<std::int64_t>();
  // An unsigned `Int` has no negative values, and the cast at the end would wrap one into a large
  // number.
  if (n < 0 && !std::numeric_limits<Int>::is_signed) return std::nullopt;
  if (n < static_cast<std::int64_t>(lowest)) return std::nullopt;
  // Testing n > 0 first means that only positive values are converted to unsigned. Such a value
  // gets here when the JSON was built in code from a signed integer instead of being parsed.
  if (n > 0 && static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(kMost))
    return std::nullopt;
  return static_cast<Int>(n);
}

// Reads such a number into `out` (an `Int` or an optional one), or says what the key takes.
template <class Int, class Out>
std::optional<std::string> read_whole(const nlohmann::json& value, std::string_view key, Int lowest,
                                      Out& out) {
  // The return value is the error, not the number: nullopt means success. On failure `out` keeps
  // what it held.
  const auto n = whole_number<Int>(value, lowest);
  if (!n) return std::string(key) + ": a whole number from " + std::to_string(lowest) + " up";
  // `out` may be an optional itself, and `n` is known to hold a value here.
  out = *n;  // NOLINT(bugprone-optional-value-conversion)
  return std::nullopt;
}

// Names match exactly, case included, and are not always the enumerator's own: "wire_type" selects
// WrongWireType. A new enumerator needs a line here before the control can select it.
std::expected<Malformed, std::string> malformed_from(const std::string& name) {
  if (name == "none") return Malformed::None;
  if (name == "truncated") return Malformed::Truncated;
  if (name == "wire_type") return Malformed::WrongWireType;
  if (name == "utf8") return Malformed::BadUtf8;
  if (name == "group") return Malformed::Group;
  if (name == "text") return Malformed::Text;
  if (name == "ping") return Malformed::Ping;
  if (name == "pong") return Malformed::Pong;
  if (name == "garbage") return Malformed::Garbage;
  return std::unexpected("unknown malformed kind: " + name);
}

// The keys may come in any order, because the checks and the body building that depend on several
// of them wait until the loop is done. Keys left out keep the defaults of RouteFault.
std::expected<RouteFault, std::string> route_from(const nlohmann::json& json) {
  if (!json.is_object()) return std::unexpected("a route fault is an object");
  RouteFault fault;
  for (const auto& [key, value] : json.items()) {
    if (key == "path")
      fault.path = value.get<std::string>();
    else if (key == "method")
      fault.method = value.get<std::string>();
    else if (key == "status") {
      if (auto wrong = read_whole(value, key, 0, fault.status)) return std::unexpected(*wrong);
    } else if (key == "body")
      fault.body = value.is_string() ? value.get<std::string>() : value.dump();
    else if (key == "body_bytes") {
      if (auto wrong = read_whole(value, key, std::uint64_t{0}, fault.body_bytes))
        return std::unexpected(*wrong);
    } else if (key == "gzip")
      fault.gzip = value.get<bool>();
    else if (key == "chunked")
      fault.chunked = value.get<bool>();
    else if (key == "headers") {
      // Headers are an array of [name, value] pairs rather than an object, which keeps their order
      // and allows one name twice, as with Set-Cookie.
      for (const auto& pair : value)
        fault.headers.emplace_back(pair.at(0).get<std::string>(), pair.at(1).get<std::string>());
    } else if (key == "delay_ms") {
      if (auto wrong = read_whole(value, key, 0, fault.delay_ms)) return std::unexpected(*wrong);
    } else if (key == "stall")
      fault.stall = value.get<bool>();
    else if (key == "drop") {
      const auto how = value.get<std::string>();
      if (how == "after_head")
        fault.delivery = Delivery::DropAfterHead;
      else if (how == "mid_body")
        fault.delivery = Delivery::DropMidBody;
      else
        return std::unexpected("drop: after_head or mid_body");
    } else if (key == "redirect_hops") {
      if (auto wrong = read_whole(value, key, 0, fault.redirect_hops))
        return std::unexpected(*wrong);
    } else if (key == "redirect_status") {
      if (auto wrong = read_whole(value, key, 0, fault.redirect_status))
        return std::unexpected(*wrong);
    } else if (key == "redirect_host")
      fault.redirect_host = value.get<std::string>();
    else if (key == "times") {
      // The literal -1 makes this an int. Zero is accepted too and gives a fault that matches no
      // request.
      const auto times = whole_number(value, -1);
      if (!times) return std::unexpected("times: a whole number, -1 (until reset) or more");
      fault.times = *times;
    } else
      return std::unexpected("unknown route fault key: " + key);
  }
  // Tested after the loop, so that it catches an absent path as well as an empty one.
  if (fault.path.empty()) return std::unexpected("a route fault needs a path");
  // Made once here rather than per reply: a large encoded body takes seconds to make.
  if (fault.body_bytes > 0 || fault.gzip) {
    // With body "abc" and body_bytes 10 the text becomes "abcabcabca". With gzip alone the body is
    // encoded once at its own length, and without a body the unit is a single space.
    const std::string unit = fault.body.value_or(" ");
    const std::uint64_t total = fault.body_bytes > 0 ? fault.body_bytes : unit.size();
    if (total > (fault.gzip ? kGzipBodyLimit : kPlainBodyLimit))
      return std::unexpected("body_bytes: too large to make");
    // From here on `body` holds the bytes to send, no longer the text from the JSON.
    fault.body = fault.gzip ? gzip_repeated(unit, total) : repeated(unit, total);
  }
  return fault;
}

// Keys left out keep the defaults of StreamFaults. The settings that accept -1 are switched off by
// it; the other counts start from 0.
std::expected<StreamFaults, std::string> stream_from(const nlohmann::json& json) {
  if (!json.is_object()) return std::unexpected("stream faults are an object");
  StreamFaults faults;
  for (const auto& [key, value] : json.items()) {
    if (key == "drop_after") {
      // The type of the minimum chooses the type that is read: with std::int64_t a count such as
      // 5000000000 is accepted, which a plain -1 would refuse.
      if (auto wrong = read_whole(value, key, std::int64_t{-1}, faults.drop_after))
        return std::unexpected(*wrong);
    } else if (key == "close_after_auth")
      faults.close_after_auth = value.get<bool>();
    else if (key == "auth_status") {
      // null: the service never answers the authentication.
      if (value.is_null())
        faults.auth_status.reset();
      else if (auto wrong = read_whole(value, key, 0, faults.auth_status))
        return std::unexpected(*wrong);
    } else if (key == "malformed") {
      auto kind = malformed_from(value.get<std::string>());
      if (!kind) return std::unexpected(kind.error());
      faults.malformed = *kind;
    } else if (key == "malformed_after") {
      if (auto wrong = read_whole(value, key, std::int64_t{0}, faults.malformed_after))
        return std::unexpected(*wrong);
    } else if (key == "silent")
      faults.silent = value.get<bool>();
    else if (key == "paused")
      faults.paused = value.get<bool>();
    else if (key == "refuse")
      faults.refuse = value.get<bool>();
    else if (key == "unsupported_after") {
      if (auto wrong = read_whole(value, key, std::int64_t{-1}, faults.unsupported_after))
        return std::unexpected(*wrong);
    } else if (key == "others_after") {
      if (auto wrong = read_whole(value, key, std::int64_t{-1}, faults.others_after))
        return std::unexpected(*wrong);
    } else if (key == "token_expired_after") {
      if (auto wrong = read_whole(value, key, std::int64_t{-1}, faults.token_expired_after))
        return std::unexpected(*wrong);
    } else if (key == "flood_messages") {
      if (auto wrong = read_whole(value, key, std::int64_t{0}, faults.flood_messages))
        return std::unexpected(*wrong);
    } else if (key == "flood_markets") {
      if (auto wrong = read_whole(value, key, std::int64_t{0}, faults.flood_markets))
        return std::unexpected(*wrong);
    } else
      return std::unexpected("unknown stream fault key: " + key);
  }
  return faults;
}

}  // namespace

// Uses left, method and path must all agree. Being const, this does not count `times` down, so
// asking does not use up the fault.
bool RouteFault::matches(const HttpRequest& request) const {
  if (times == 0) return false;
  if (!method.empty() && method != request.method) return false;
  // A '?' in the fault's path makes the whole target count: "/a?x=1" then does not match a request
  // for "/a?x=2".
  const std::string_view subject =
      path.find('?') != std::string::npos ? std::string_view(request.target) : request.path();
  if (!path.empty() && path.back() == '*')
    return subject.starts_with(std::string_view(path).substr(0, path.size() - 1));
  return subject == path;
}

std::expected<Faults, std::string> faults_from_json(const nlohmann::json& json) {
  try {
    if (!json.is_object()) return std::unexpected("faults are a JSON object");
    Faults faults;
    for (const auto& [key, value] : json.items()) {
      if (key == "routes") {
        for (const auto& item : value) {
          auto route = route_from(item);
          if (!route) return std::unexpected(route.error());
          faults.routes.push_back(std::move(*route));
        }
      } else if (key == "stream") {
        auto stream = stream_from(value);
        if (!stream) return std::unexpected(stream.error());
        faults.stream = *stream;
      } else if (key == "refuse_version") {
        faults.refuse_version = value.get<bool>();
      } else {
        return std::unexpected("unknown fault key: " + key);
      }
    }
    return faults;
  } catch (const nlohmann::json::exception& e) {
    // A wrong type, such as "gzip": "yes", or a header pair with one element ends up here.
    return std::unexpected(std::string("faults: ") + e.what());
  }
}

}  // namespace sim
