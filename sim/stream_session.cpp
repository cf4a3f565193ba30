#include "sim/stream_session.hpp"

#include <chrono>
#include <deque>
#include <iostream>
#include <unordered_set>
#include <vector>

#include "proto/stream.pb.h"
#include "sim/stream_frames.hpp"

namespace sim {
namespace {

namespace wire = vantorra::wire;
using Frame = std::shared_ptr<const std::string>;

// A slow reader gets updates skipped rather than an ever-growing queue.
constexpr std::size_t kMaxQueued = 8192;
// Full snapshots go out this often (in ticks) besides the one at subscription.
constexpr std::int64_t kSnapshotEveryTicks = 50;

struct SubscriptionHash {
  std::size_t operator()(const Subscription& s) const {
    return std::hash<std::uint64_t>{}(s.market * kTopicCount + static_cast<std::uint64_t>(s.topic));
  }
};

}  // namespace

// One tick's frames, built on first use and shared by every session that wants them.
class TickFrames {
 public:
  TickFrames(Universe& universe, std::vector<StepResult>& steps, std::int64_t tick, std::int64_t now_ms)
      : universe_(universe), steps_(steps), tick_(tick), now_ms_(now_ms), cache_(universe.markets().size() * kTopicCount) {}

  Frame get(std::size_t index, Topic topic) {
    Frame& slot = cache_[index * kTopicCount + static_cast<std::size_t>(topic)];
    if (slot) return slot;
    const Market& market = universe_.markets()[index];
    const StepResult& step = steps_[index];
    std::string frame;
    switch (topic) {
      case Topic::Snapshots:
        if (tick_ % kSnapshotEveryTicks != 0) return nullptr;
        frame = snapshot_frame(market);
        break;
      case Topic::Deltas:
        if (step.delta.empty()) return nullptr;
        frame = delta_frame(market, step.delta);
        break;
      case Topic::Trades:
        if (step.trades.empty()) return nullptr;
        frame = trades_frame(market, step.trades);
        break;
      case Topic::Spread: frame = spread_frame(market, now_ms_); break;
      case Topic::Summary: frame = summary_frame(market); break;
      case Topic::Ohlc: frame = candles_frame(market); break;
      case Topic::Liquidity: frame = liquidity_frame(market); break;
    }
    slot = std::make_shared<const std::string>(std::move(frame));
    return slot;
  }

 private:
  Universe& universe_;
  std::vector<StepResult>& steps_;
  std::int64_t tick_;
  std::int64_t now_ms_;
  std::vector<Frame> cache_;
};

class StreamSessionBase {
 public:
  virtual ~StreamSessionBase() = default;
  virtual void on_tick(TickFrames& frames) = 0;
};

class StreamHub {
 public:
  StreamHub(asio::io_context& io, Service& service) : timer_(io), service_(service) {
    for (std::size_t i = 0; i < service.universe().markets().size(); ++i)
      index_[service.universe().markets()[i].info().id] = i;
    tick();
  }

  Service& service() { return service_; }
  std::optional<std::size_t> index_of(std::uint64_t id) const {
    auto it = index_.find(id);
    return it == index_.end() ? std::nullopt : std::optional(it->second);
  }
  void attach(StreamSessionBase* session) { sessions_.insert(session); }
  void detach(StreamSessionBase* session) { sessions_.erase(session); }

 private:
  void tick() {
    const auto now_ns = Service::now_nanoseconds();
    auto& markets = service_.universe().markets();
    steps_.resize(markets.size());
    for (std::size_t i = 0; i < markets.size(); ++i) steps_[i] = markets[i].step(now_ns);
    TickFrames frames(service_.universe(), steps_, ++ticks_, now_ns / 1'000'000);
    // Sessions may end while being told; copy the set first.
    const std::vector<StreamSessionBase*> sessions(sessions_.begin(), sessions_.end());
    for (StreamSessionBase* session : sessions)
      if (sessions_.contains(session)) session->on_tick(frames);
    next_ += std::chrono::milliseconds(service_.options().tick_ms);
    const auto now = std::chrono::steady_clock::now();
    if (next_ < now) next_ = now;  // after a stall, go on from now instead of bursting
    timer_.expires_at(next_);
    timer_.async_wait([this](beast::error_code ec) {
      if (!ec) tick();
    });
  }

  asio::steady_timer timer_;
  Service& service_;
  std::unordered_map<std::uint64_t, std::size_t> index_;
  std::unordered_set<StreamSessionBase*> sessions_;
  std::vector<StepResult> steps_;
  std::int64_t ticks_ = 0;
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

namespace {

template <typename Stream>
class StreamSession : public StreamSessionBase, public std::enable_shared_from_this<StreamSession<Stream>> {
 public:
  StreamSession(websocket::stream<Stream> ws, StreamHub& hub)
      : ws_(std::move(ws)), hub_(hub), faults_(hub.service().faults().stream), wake_(ws_.get_executor()),
        heartbeat_(ws_.get_executor()) {
    wake_.expires_at(std::chrono::steady_clock::time_point::max());
    hub_.attach(this);
  }
  ~StreamSession() override { hub_.detach(this); }

  asio::awaitable<void> run(HttpHead head) {
    ws_.set_option(websocket::stream_base::timeout{std::chrono::seconds(30), websocket::stream_base::none(), false});
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "vantorra-sim"); }));
    ws_.binary(true);
    auto [ec] = co_await ws_.async_accept(head, use_tuple);
    if (ec) co_return;
    auto self = this->shared_from_this();
    auto executor = co_await asio::this_coro::executor;
    asio::co_spawn(executor, write_loop(self), asio::detached);
    asio::co_spawn(executor, heartbeat_loop(self), asio::detached);
    co_await read_loop();
    closed_ = true;
    wake_.cancel();
    heartbeat_.cancel();
  }

  void on_tick(TickFrames& frames) override {
    if (!authenticated_ || closed_ || faults_.silent) return;
    for (const Subscription& s : subscriptions_) {
      if (auto index = hub_.index_of(s.market))
        if (Frame frame = frames.get(*index, s.topic)) enqueue(std::move(frame));
    }
  }

 private:
  void enqueue(Frame frame) {
    if (queue_.size() >= kMaxQueued) return;
    queue_.push_back(std::move(frame));
    wake_.cancel_one();
  }
  void enqueue(std::string frame) { enqueue(std::make_shared<const std::string>(std::move(frame))); }

  asio::awaitable<void> read_loop() {
    beast::flat_buffer buffer;
    for (;;) {
      auto [ec, n] = co_await ws_.async_read(buffer, use_tuple);
      if (ec) co_return;
      wire::ClientMessage message;
      const bool parsed = ws_.got_binary() && message.ParseFromArray(buffer.data().data(), static_cast<int>(buffer.size()));
      buffer.consume(buffer.size());
      if (!parsed) continue;  // not ours to answer
      handle(message);
      if (close_now_) co_return;
    }
  }

  void handle(const wire::ClientMessage& message) {
    switch (message.body_case()) {
      case wire::ClientMessage::kAuthenticate: {
        const auto& auth = message.authenticate();
        int status = hub_.service().redeem_grant(auth.token(), auth.nonce());
        if (faults_.auth_status && *faults_.auth_status != 1) status = *faults_.auth_status;
        if (faults_.auth_status && !faults_.silent) enqueue(authentication_frame(status));
        authenticated_ = status == 1 && !faults_.close_after_auth;
        if (authenticated_) subscribe(auth.session_request().subscriptions(), false);
        if (faults_.close_after_auth) close_after_queue_ = true;
        wake_.cancel_one();
        break;
      }
      case wire::ClientMessage::kSubscribe:
        subscribe(message.subscribe().subscriptions(), true);
        break;
      case wire::ClientMessage::kUnsubscribe: {
        for (const auto& s : message.unsubscribe().subscriptions())
          if (auto key = parse_key(s.stream_subscription().resource())) std::erase(subscriptions_, *key);
        wire::StreamMessage reply;
        *reply.mutable_unsubscription_result()->mutable_subscriptions() = message.unsubscribe().subscriptions();
        if (!faults_.silent) enqueue(reply.SerializeAsString());
        break;
      }
      default:
        break;
    }
  }

  void subscribe(const google::protobuf::RepeatedPtrField<wire::Subscription>& list, bool reply) {
    wire::StreamMessage result;
    auto* body = result.mutable_subscription_result();
    std::vector<Frame> initial;
    for (const auto& s : list) {
      const auto& resource = s.stream_subscription().resource();
      auto key = parse_key(resource);
      auto index = key ? hub_.index_of(key->market) : std::nullopt;
      if (!key || !index) {
        body->add_string_1("unknown resource: " + resource);
        continue;
      }
      *body->add_subscriptions() = s;
      if (std::find(subscriptions_.begin(), subscriptions_.end(), *key) == subscriptions_.end()) {
        subscriptions_.push_back(*key);
        // A new snapshot subscriber gets the book at once instead of waiting for the next round.
        if (key->topic == Topic::Snapshots)
          initial.push_back(std::make_shared<const std::string>(snapshot_frame(hub_.service().universe().markets()[*index])));
      }
    }
    if (faults_.silent) return;
    if (reply) enqueue(result.SerializeAsString());
    for (Frame& frame : initial) enqueue(std::move(frame));
  }

  asio::awaitable<void> write_loop(std::shared_ptr<StreamSession> /*keeps the session alive*/) {
    while (!closed_) {
      if (queue_.empty()) {
        if (close_after_queue_) break;
        co_await wake_.async_wait(use_tuple);
        continue;
      }
      if (faults_.malformed != Malformed::None && !malformed_sent_ && sent_ >= faults_.malformed_after) {
        malformed_sent_ = true;
        if (!co_await send_malformed()) break;
        continue;
      }
      Frame frame = std::move(queue_.front());
      queue_.pop_front();
      last_write_ = std::chrono::steady_clock::now();
      auto [ec, n] = co_await ws_.async_write(asio::buffer(*frame), use_tuple);
      if (ec) break;
      ++sent_;
      if (faults_.drop_after >= 0 && sent_ >= faults_.drop_after) {
        // Drop the connection without a closing handshake, as a network failure would.
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
        break;
      }
    }
    if (close_after_queue_ && !closed_) {
      co_await ws_.async_close(websocket::close_code::normal, use_tuple);
    }
    closed_ = true;
    heartbeat_.cancel();
  }

  asio::awaitable<bool> send_malformed() {
    const Market& any = hub_.service().universe().markets().front();
    beast::error_code ec;
    switch (faults_.malformed) {
      case Malformed::Text: {
        ws_.text(true);
        std::tie(ec, std::ignore) = co_await ws_.async_write(asio::buffer(std::string_view("not a frame")), use_tuple);
        ws_.binary(true);
        break;
      }
      case Malformed::Ping: std::tie(ec) = co_await ws_.async_ping({}, use_tuple); break;
      case Malformed::Pong: std::tie(ec) = co_await ws_.async_pong({}, use_tuple); break;
      default: {
        const std::string frame = malformed_frame(faults_.malformed, any);
        std::tie(ec, std::ignore) = co_await ws_.async_write(asio::buffer(frame), use_tuple);
      }
    }
    co_return !ec;
  }

  asio::awaitable<void> heartbeat_loop(std::shared_ptr<StreamSession> /*keeps the session alive*/) {
    const auto period = std::chrono::milliseconds(hub_.service().options().heartbeat_ms);
    while (!closed_) {
      heartbeat_.expires_after(period);
      auto [ec] = co_await heartbeat_.async_wait(use_tuple);
      if (ec || closed_) break;
      // One byte: the client discards it unread, but it proves the connection is alive.
      if (!faults_.silent && queue_.empty() && std::chrono::steady_clock::now() - last_write_ >= period)
        enqueue(std::string(1, '\0'));
    }
  }

  websocket::stream<Stream> ws_;
  StreamHub& hub_;
  const StreamFaults faults_;  // as they were when the connection opened
  asio::steady_timer wake_;
  asio::steady_timer heartbeat_;
  std::deque<Frame> queue_;
  std::vector<Subscription> subscriptions_;
  std::chrono::steady_clock::time_point last_write_ = std::chrono::steady_clock::now();
  std::int64_t sent_ = 0;
  bool authenticated_ = false;
  bool closed_ = false;
  bool close_now_ = false;
  bool close_after_queue_ = false;
  bool malformed_sent_ = false;
};

template <typename Stream>
asio::awaitable<void> serve(websocket::stream<Stream> ws, HttpHead head, StreamHub& hub) {
  auto session = std::make_shared<StreamSession<Stream>>(std::move(ws), hub);
  co_await session->run(std::move(head));
}

}  // namespace

std::unique_ptr<StreamHub, void (*)(StreamHub*)> make_stream_hub(asio::io_context& io, Service& service) {
  return {new StreamHub(io, service), [](StreamHub* hub) { delete hub; }};
}

asio::awaitable<void> serve_stream(websocket::stream<PlainStream> ws, HttpHead head, StreamHub& hub) {
  return serve(std::move(ws), std::move(head), hub);
}
asio::awaitable<void> serve_stream(websocket::stream<TlsStream> ws, HttpHead head, StreamHub& hub) {
  return serve(std::move(ws), std::move(head), hub);
}

}  // namespace sim
