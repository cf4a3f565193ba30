// Fault switches for tests: per-route reply overrides and stream misbehaviour.
#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/http_types.hpp"

namespace sim {

struct RouteFault {
  std::string path;    // exact path; a trailing '*' matches a prefix; with '?' the query counts too
  std::string method;  // empty: any
  std::optional<int> status;
  std::optional<std::string> body;
  // The body repeated (spaces without one) to this many bytes, and sent gzip-encoded with
  // Content-Encoding: gzip; set while reading, `body` then holds the bytes sent.
  std::uint64_t body_bytes = 0;
  bool gzip = false;
  bool chunked = false;  // the reply's size is not declared: it comes in chunks
  std::vector<std::pair<std::string, std::string>> headers;
  int delay_ms = 0;
  bool stall = false;
  Delivery delivery = Delivery::Normal;
  int redirect_hops = 0;
  int redirect_status = 302;
  std::string redirect_host;  // another host name for the first hop ("localhost")
  int times = -1;             // how often it applies; -1 = until reset

  bool matches(const HttpRequest& request) const;
};

enum class Malformed { None, Truncated, WrongWireType, BadUtf8, Group, Text, Ping, Pong, Garbage };

struct StreamFaults {
  std::int64_t drop_after = -1;  // close the connection after this many messages
  bool close_after_auth = false;
  std::optional<int> auth_status = 1;  // nullopt: no authentication reply at all
  Malformed malformed = Malformed::None;
  std::int64_t malformed_after = 0;  // messages before the malformed one
  bool silent = false;  // no messages, no heartbeats (on every open connection while set)
  bool paused = false;  // the markets publish nothing to any open session (answers go on)
  bool refuse = false;  // refuse the websocket upgrade
  // Messages a real service may send that carry nothing for the client, each once after this
  // many messages (-1: never): a market update with the unsupported payload, one message of
  // each other_* member, and an authentication result saying the token expired.
  std::int64_t unsupported_after = -1;
  std::int64_t others_after = -1;
  std::int64_t token_expired_after = -1;
  // Right after the authentication result, this many spread messages in one burst, naming in turn
  // `flood_markets` market ids that the service does not list; with 0 they all name the first
  // market subscribed to.
  std::int64_t flood_messages = 0;
  std::int64_t flood_markets = 0;
};

struct Faults {
  std::vector<RouteFault> routes;
  StreamFaults stream;
  bool refuse_version = false;
};

// Reads the control JSON (see the service's usage text); unknown keys are errors so typos show.
std::expected<Faults, std::string> faults_from_json(const nlohmann::json& json);

}  // namespace sim
