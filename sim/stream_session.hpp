// The market-data stream: one websocket per client, fed by the hub that moves the markets.
#pragma once

#include <memory>

#include "sim/beast.hpp"
#include "sim/connection_table.hpp"
#include "sim/service.hpp"

namespace sim {

class StreamHub;

// Makes the hub that steps the markets every tick and publishes to the stream sessions; null
// when this build has no stream.
std::unique_ptr<StreamHub, void (*)(StreamHub*)> make_stream_hub(asio::io_context& io,
                                                                 Service& service);

// Serves one stream connection; `slot` is its place among the listener's connections (each
// message from the peer counts as activity) while this runs.
asio::awaitable<void> serve_stream(websocket::stream<PlainStream> ws, HttpHead head, StreamHub& hub,
                                   ConnectionSlot& slot);
asio::awaitable<void> serve_stream(websocket::stream<TlsStream> ws, HttpHead head, StreamHub& hub,
                                   ConnectionSlot& slot);

}  // namespace sim
