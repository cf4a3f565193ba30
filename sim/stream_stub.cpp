// Without the stream's message definitions the service still serves REST and the web endpoints,
// and it steps the markets on its own timer.
#include <chrono>

#include "sim/stream_session.hpp"

namespace sim {

class StreamHub {
 public:
  StreamHub(asio::io_context& io, Service& service) : timer_(io), service_(service) { tick(); }

 private:
  void tick() {
    std::lock_guard lock(service_.universe_mutex());
    for (Market& market : service_.universe().markets()) market.step(Service::now_nanoseconds());
    timer_.expires_after(std::chrono::milliseconds(service_.options().tick_ms));
    timer_.async_wait([this](beast::error_code ec) {
      if (!ec) tick();
    });
  }
  asio::steady_timer timer_;
  Service& service_;
};

std::unique_ptr<StreamHub, void (*)(StreamHub*)> make_stream_hub(asio::io_context& io,
                                                                 Service& service) {
  return {new StreamHub(io, service), [](StreamHub* hub) { delete hub; }};
}

asio::awaitable<void> serve_stream(websocket::stream<PlainStream>, HttpHead, StreamHub&,
                                   ConnectionSlot&) {
  co_return;
}
asio::awaitable<void> serve_stream(websocket::stream<TlsStream>, HttpHead, StreamHub&,
                                   ConnectionSlot&) {
  co_return;
}

}  // namespace sim
