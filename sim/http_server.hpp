// The HTTP(S) listener: every connection reads requests, asks the service and writes replies;
// a websocket upgrade on "/connect" hands the connection to the stream.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "sim/beast.hpp"
#include "sim/connection_table.hpp"
#include "sim/service.hpp"

namespace sim {

class StreamHub;

struct ServerContext {
  Service& service;
  ssl::context* tls = nullptr;  // null: plain HTTP
  StreamHub* hub = nullptr;     // null: the stream is not built
  ConnectionTable connections;  // open now (the main thread's table)
};

// Listens on 127.0.0.1:port (0 = any free port) and returns the port it got.
std::expected<std::uint16_t, std::string> start_server(asio::io_context& io, ServerContext& context,
                                                       std::uint16_t port);

}  // namespace sim
