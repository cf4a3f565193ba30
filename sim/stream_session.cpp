#include "sim/stream_session.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "proto/stream.pb.h"
#include "sim/stream_frames.hpp"
#include "sim/ws_frames.hpp"

namespace sim {
namespace {

namespace wire = vantorra::wire;
using Frame = std::shared_ptr<const std::string>;

// Full snapshots go out this often (in ticks) besides the one at subscription.
constexpr std::int64_t kSnapshotEveryTicks = 50;

struct SubscriptionHash {
  std::size_t operator()(const Subscription& s) const {
    return std::hash<std::uint64_t>{}(s.market * kTopicCount + static_cast<std::uint64_t>(s.topic));
  }
};

}  // namespace

// One tick's frames for every (market, topic) that some session wants; null where nothing new.
struct TickBatch {
  std::vector<Frame> frames;  // index * kTopicCount + topic
};

class StreamSessionBase {
 public:
  virtual ~StreamSessionBase() = default;
  virtual void on_tick(const TickBatch& batch) = 0;
};

// Moves the markets and builds the frames on a thread of its own, so that building frames and
// writing them to the sockets (the main thread) run side by side.
class StreamHub {
 public:
  StreamHub(asio::io_context& main, Service& service)
      : main_(main),
        service_(service),
        timer_(hub_io_),
        wanted_(service.universe().markets().size() * kTopicCount),
        kept_(wanted_.size()) {
    for (std::size_t i = 0; i < service.universe().markets().size(); ++i)
      index_[service.universe().markets()[i].info().id] = i;
    tick();
    thread_ = std::thread([this] { hub_io_.run(); });
  }
  ~StreamHub() {
    hub_io_.stop();
    thread_.join();
  }

  Service& service() { return service_; }
  std::optional<std::size_t> index_of(std::uint64_t id) const {
    auto it = index_.find(id);
    return it == index_.end() ? std::nullopt : std::optional(it->second);
  }
  // Main thread only.
  void attach(StreamSessionBase* session) { sessions_.insert(session); }
  void detach(StreamSessionBase* session) { sessions_.erase(session); }
  // The bytes queued in all sessions, which market data may not take past a bound of its own:
  // many connections that read slowly must not add up to more than one service can hold.
  std::size_t& queued_bytes() { return queued_bytes_; }
  void want(std::size_t index, Topic topic, int change) {
    wanted_[index * kTopicCount + static_cast<std::size_t>(topic)].fetch_add(
        change, std::memory_order_relaxed);
  }
  template <typename F>
  auto with_market(std::size_t index, F&& f) {
    std::lock_guard lock(service_.universe_mutex());
    return f(service_.universe().markets()[index]);
  }

 private:
  void tick() {
    auto batch = std::make_shared<TickBatch>();
    // While paused the markets stand still and nothing is built, so the REST answers do not wait
    // for the universe lock.
    if (!paused_.load(std::memory_order_relaxed)) {
      batch->frames.resize(wanted_.size());
      std::lock_guard lock(service_.universe_mutex());
      const auto now_ns = Service::now_nanoseconds();
      auto& markets = service_.universe().markets();
      ++ticks_;
      last_step_.resize(markets.size());
      for (std::size_t i = 0; i < markets.size(); ++i) {
        bool wanted = false;
        for (int t = 0; t < kTopicCount; ++t)
          wanted |= wanted_[i * kTopicCount + t].load(std::memory_order_relaxed) > 0;
        // Markets nobody watches move in coarser steps (their walk depends on elapsed time only).
        if (!wanted && now_ns - last_step_[i] < kUnwatchedStepNs) continue;
        last_step_[i] = now_ns;
        const StepResult step = markets[i].step(now_ns);
        for (int t = 0; t < kTopicCount; ++t) {
          const std::size_t slot = i * kTopicCount + t;
          if (wanted_[slot].load(std::memory_order_relaxed) <= 0) continue;
          const auto topic = static_cast<Topic>(t);
          // The candle and summary frames are sent every tick but change only with a trade or
          // a new interval: most ticks send the frame built before.
          const bool keepable = topic == Topic::Ohlc || topic == Topic::Summary;
          Kept& kept = kept_[slot];
          if (keepable && kept.frame && kept.version == markets[i].candles_version()) {
            batch->frames[slot] = kept.frame;
            continue;
          }
          if (auto frame = build(markets[i], i, step, topic, now_ns / 1'000'000)) {
            batch->frames[slot] = std::make_shared<const std::string>(std::move(*frame));
            if (keepable) kept = {markets[i].candles_version(), batch->frames[slot]};
          }
        }
      }
    }
    asio::post(main_, [this, batch] {
      // Read here, on the thread that switches the faults; the hub sees a change a tick later.
      const bool paused = service_.faults().stream.paused;
      paused_.store(paused, std::memory_order_relaxed);
      if (paused || batch->frames.empty()) return;
      // Sessions may end while being told; check each against the live set.
      const std::vector<StreamSessionBase*> sessions(sessions_.begin(), sessions_.end());
      for (StreamSessionBase* session : sessions)
        if (sessions_.contains(session)) session->on_tick(*batch);
    });
    next_ += std::chrono::milliseconds(service_.options().tick_ms);
    const auto now = std::chrono::steady_clock::now();
    if (next_ < now) next_ = now;  // after a slow round, go on from now instead of bursting
    timer_.expires_at(next_);
    timer_.async_wait([this](beast::error_code ec) {
      if (!ec) tick();
    });
  }

  std::optional<std::string> build(const Market& market, std::size_t index, const StepResult& step,
                                   Topic topic, std::int64_t now_ms) {
    switch (topic) {
      case Topic::Snapshots:
        // Each market on a tick of its own, so the large frames do not all fall on one tick.
        if ((ticks_ + static_cast<std::int64_t>(index)) % kSnapshotEveryTicks != 0)
          return std::nullopt;
        return snapshot_frame(market);
      case Topic::Deltas:
        if (step.delta.empty()) return std::nullopt;
        return delta_frame(market, step.delta);
      case Topic::Trades:
        if (step.trades.empty()) return std::nullopt;
        return trades_frame(market, step.trades);
      case Topic::Spread:
        return spread_frame(market, now_ms);
      case Topic::Summary:
        return summary_frame(market);
      case Topic::Ohlc:
        return candles_frame(market);
      case Topic::Liquidity:
        return liquidity_frame(market);
    }
    return std::nullopt;
  }

  asio::io_context& main_;
  Service& service_;
  asio::io_context hub_io_{1};
  asio::steady_timer timer_;
  std::thread thread_;
  std::unordered_map<std::uint64_t, std::size_t> index_;
  std::unordered_set<StreamSessionBase*> sessions_;
  std::vector<std::atomic<int>> wanted_;
  // The last frame built per (market, topic) that can be sent again while its market's candles
  // have not changed.
  struct Kept {
    std::uint64_t version = 0;
    Frame frame;
  };
  std::vector<Kept> kept_;
  std::vector<std::int64_t> last_step_;
  std::int64_t ticks_ = 0;
  std::size_t queued_bytes_ = 0;
  std::atomic<bool> paused_{false};
  static constexpr std::int64_t kUnwatchedStepNs = 100'000'000;
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

namespace {

// After the handshake the session does its own framing: it writes every queued frame in one
// batch (one system call for many messages) and reads the client's few messages.
template <typename Stream>
class StreamSession : public StreamSessionBase,
                      public std::enable_shared_from_this<StreamSession<Stream>> {
 public:
  StreamSession(websocket::stream<Stream> ws, StreamHub& hub)
      : ws_(std::move(ws)),
        hub_(hub),
        faults_(hub.service().faults().stream),
        cuts_(hub.service().stream_cuts),
        wake_(ws_.get_executor()),
        heartbeat_(ws_.get_executor()) {
    wake_.expires_at(std::chrono::steady_clock::time_point::max());
    hub_.attach(this);
  }
  ~StreamSession() override {
    for (const Subscription& s : subscriptions_) hub_.want(*hub_.index_of(s.market), s.topic, -1);
    hub_.queued_bytes() -= queued_bytes_;
    hub_.detach(this);
  }

  asio::awaitable<void> run(HttpHead head, ConnectionSlot& slot) {
    // The listener ends this connection to make room when it has been idle the longest.
    slot.on_close([this] { drop(); });
    ws_.set_option(websocket::stream_base::timeout{std::chrono::seconds(30),
                                                   websocket::stream_base::none(), false});
    ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
      response.set(http::field::server, "vantorra-sim");
    }));
    auto [ec] = co_await ws_.async_accept(head, use_tuple);
    if (ec) co_return;
    place_ = &slot;
    auto self = this->shared_from_this();
    auto executor = co_await asio::this_coro::executor;
    asio::co_spawn(executor, write_loop(self), asio::detached);
    asio::co_spawn(executor, heartbeat_loop(self), asio::detached);
    co_await read_loop(slot);
    place_ = nullptr;  // the place ends with this call; the writer may go on a little
    // A Close still to be sent keeps the writer going; otherwise the connection is over.
    if (!close_frame_) closed_ = true;
    wake();
    heartbeat_.cancel();
  }

  void on_tick(const TickBatch& batch) override {
    if (!ending() && hub_.service().stream_cuts != cuts_) {
      drop();
      return;
    }
    if (!authenticated_ || ending() || silent()) return;
    if (stalled()) {
      ++hub_.service().stream_stats().stalled_readers;
      drop();
      return;
    }
    for (std::size_t slot : slots_)
      if (const Frame& frame = batch.frames[slot]) enqueue(frame, ws::Binary, true);
  }

 private:
  struct Outgoing {
    ws::Opcode opcode = ws::Binary;
    Frame payload;
    bool market = false;  // market data, as opposed to an answer to the client
  };

  Stream& socket() { return ws_.next_layer(); }
  // Read live: switching silence on quiets the connections already open, as a stalled peer would.
  bool silent() const { return hub_.service().faults().stream.silent; }
  bool ending() const { return closed_ || close_frame_.has_value(); }
  void wake() {
    if (writer_waiting_) wake_.cancel_one();
  }

  // A reader that stopped reading: the queue is full and no write has finished for a while.
  bool stalled() const {
    return full_since_ && std::chrono::steady_clock::now() - *full_since_ > kStallLimit;
  }
  // Ends the connection without a closing handshake (the peer would not read one).
  void drop() {
    closed_ = true;
    clear_queue();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    wake();
  }
  // Sends a Close with `payload` as soon as the write under way ends; nothing queued goes out.
  void close_with(std::string payload) {
    if (ending()) return;
    close_frame_ = std::move(payload);
    clear_queue();
    pong_.reset();
    wake();
  }

  void clear_queue() {
    queue_.clear();
    hub_.queued_bytes() -= queued_bytes_;
    queued_bytes_ = 0;
  }

  // Every kind of frame counts against the queue's bounds. Market data beyond them, or beyond
  // the bound of all queues together, is skipped (a slow reader misses updates); answers get a
  // little room more, past which the peer is asking without reading and the connection ends.
  void enqueue(Frame frame, ws::Opcode opcode = ws::Binary, bool market = false) {
    if (ending()) return;
    const std::size_t size = frame->size();
    const bool full = queue_.size() >= kMaxQueued || queued_bytes_ + size > kMaxQueuedBytes ||
                      (market && hub_.queued_bytes() + size > kMaxQueuedBytesOfAll);
    if (full) {
      if (!full_since_) full_since_ = std::chrono::steady_clock::now();
      if (market) {
        ++hub_.service().stream_stats().skipped_frames;
        return;
      }
      if (queue_.size() >= kMaxQueued + kAnswerRoom ||
          queued_bytes_ + size > kMaxQueuedBytes + kAnswerBytes) {
        drop();
        return;
      }
    }
    queued_bytes_ += size;
    hub_.queued_bytes() += size;
    queue_.push_back({opcode, std::move(frame), market});
    wake();
  }
  void enqueue(std::string frame, ws::Opcode opcode = ws::Binary) {
    enqueue(std::make_shared<const std::string>(std::move(frame)), opcode);
  }

  asio::awaitable<void> read_loop(ConnectionSlot& slot) {
    ws::Reader reader;
    char buffer[4096];
    for (;;) {
      auto [ec, n] = co_await socket().async_read_some(asio::buffer(buffer), use_tuple);
      if (ec) co_return;
      reader.feed({buffer, n});
      while (auto message = reader.next()) {
        slot.touch();
        switch (message->opcode) {
          case ws::Binary: {
            wire::ClientMessage client;
            if (client.ParseFromString(message->payload)) handle(client);
            break;
          }
          case ws::Ping:
            // Only the latest ping needs its pong (RFC 6455 5.5.3): one waits at most.
            if (!ending()) {
              pong_ = std::move(message->payload);
              wake();
            }
            break;
          case ws::Close:
            // Our own Close went first: the handshake is complete. Otherwise answer at once
            // with the peer's status code, ahead of anything queued.
            if (!close_sent_) close_with(message->payload.substr(0, 2));
            co_return;
          default:
            break;  // text and pong: not ours to answer
        }
      }
      if (reader.error()) {
        close_with(ws::close_payload(reader.close_code()));
        co_return;
      }
    }
  }

  void handle(const wire::ClientMessage& message) {
    switch (message.body_case()) {
      case wire::ClientMessage::kAuthenticate: {
        const auto& auth = message.authenticate();
        int status = hub_.service().redeem_grant(auth.token(), auth.nonce());
        if (faults_.auth_status && *faults_.auth_status != 1) status = *faults_.auth_status;
        if (faults_.auth_status && !silent()) enqueue(authentication_frame(status));
        authenticated_ = status == 1 && !faults_.close_after_auth;
        if (authenticated_) {
          if (place_) place_->become(ConnectionTable::Standing::Authenticated);
          subscribe(auth.session_request().subscriptions(), false);
        }
        if (faults_.close_after_auth) close_after_queue_ = true;
        wake();
        break;
      }
      case wire::ClientMessage::kSubscribe:
        subscribe(message.subscribe().subscriptions(), true);
        break;
      case wire::ClientMessage::kUnsubscribe: {
        for (const auto& s : message.unsubscribe().subscriptions()) {
          if (auto key = parse_key(s.stream_subscription().resource())) {
            auto it = std::find(subscriptions_.begin(), subscriptions_.end(), *key);
            if (it == subscriptions_.end()) continue;
            hub_.want(*hub_.index_of(key->market), key->topic, -1);
            slots_.erase(slots_.begin() + (it - subscriptions_.begin()));
            subscriptions_.erase(it);
          }
        }
        wire::StreamMessage reply;
        *reply.mutable_unsubscription_result()->mutable_subscriptions() =
            message.unsubscribe().subscriptions();
        if (!silent()) enqueue(reply.SerializeAsString());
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
      // Market data is for authenticated connections only: connect, authenticate, subscribe.
      if (!authenticated_) {
        body->add_string_1("not authenticated: " + resource);
        continue;
      }
      auto key = parse_key(resource);
      auto index = key ? hub_.index_of(key->market) : std::nullopt;
      if (!key || !index) {
        body->add_string_1("unknown resource: " + resource);
        continue;
      }
      *body->add_subscriptions() = s;
      if (std::find(subscriptions_.begin(), subscriptions_.end(), *key) == subscriptions_.end()) {
        subscriptions_.push_back(*key);
        slots_.push_back(*index * kTopicCount + static_cast<std::size_t>(key->topic));
        hub_.want(*index, key->topic, +1);
        // A new snapshot subscriber gets the book at once instead of waiting for the next round.
        if (key->topic == Topic::Snapshots)
          initial.push_back(std::make_shared<const std::string>(hub_.with_market(
              *index, [](const Market& market) { return snapshot_frame(market); })));
      }
    }
    if (silent()) return;
    if (reply) enqueue(result.SerializeAsString());
    for (Frame& frame : initial) enqueue(std::move(frame), ws::Binary, true);
  }

  // Appends the malformed frame of the fault switch.
  void append_malformed(std::string& out) {
    switch (faults_.malformed) {
      case Malformed::Text:
        ws::append_frame(out, ws::Text, "not a frame");
        break;
      case Malformed::Ping:
        ws::append_frame(out, ws::Ping, "");
        break;
      case Malformed::Pong:
        ws::append_frame(out, ws::Pong, "");
        break;
      default:
        ws::append_frame(out, ws::Binary, hub_.with_market(0, [&](const Market& market) {
          return malformed_frame(faults_.malformed, market);
        }));
    }
  }

  // The market the injected messages name: the first one subscribed to.
  std::size_t injected_market() const {
    return subscriptions_.empty() ? 0 : *hub_.index_of(subscriptions_.front().market);
  }

  // Appends the messages of the fault switches that are due; how many it appended.
  std::size_t append_injected(std::string& out) {
    auto due = [&](std::int64_t after, bool& done) {
      if (done || after < 0 || sent_ < after) return false;
      done = true;
      return true;
    };
    if (faults_.malformed != Malformed::None && due(faults_.malformed_after, malformed_sent_)) {
      append_malformed(out);
      return 1;
    }
    if (due(faults_.unsupported_after, unsupported_sent_)) {
      ws::append_frame(out, ws::Binary, hub_.with_market(injected_market(), [](const Market& m) {
        return unsupported_frame(m);
      }));
      return 1;
    }
    if (due(faults_.others_after, others_sent_)) {
      const auto frames =
          hub_.with_market(injected_market(), [](const Market& m) { return other_frames(m); });
      for (const std::string& frame : frames) ws::append_frame(out, ws::Binary, frame);
      return frames.size();
    }
    if (due(faults_.token_expired_after, token_expired_sent_)) {
      ws::append_frame(out, ws::Binary, authentication_frame(4));
      return 1;
    }
    return 0;
  }

  bool flood_due() const { return authenticated_ && flooded_ < faults_.flood_messages; }

  // The flood switch's spread messages, as many as fit in this write; how many it appended.
  std::size_t append_flood(std::string& out) {
    if (!flood_due()) return 0;
    const std::int64_t first = flooded_;
    const std::int64_t now_ms = Service::now_nanoseconds() / 1'000'000;
    hub_.with_market(injected_market(), [&](const Market& market) {
      while (flood_due() && out.size() < kBatchBytes) {
        const std::uint64_t id =
            faults_.flood_markets > 0
                ? kUnlistedId + static_cast<std::uint64_t>(flooded_ % faults_.flood_markets)
                : market.info().id;
        ws::append_frame(out, ws::Binary, spread_frame_as(market, id, now_ms));
        ++flooded_;
      }
    });
    return static_cast<std::size_t>(flooded_ - first);
  }

  asio::awaitable<void> write_loop(std::shared_ptr<StreamSession> /*keeps the session alive*/) {
    std::string out;
    bool lost = false;  // the connection was dropped or failed
    while (!closed_ && !close_frame_) {
      if (queue_.empty() && !pong_ && !flood_due()) {
        if (close_after_queue_) break;
        writer_waiting_ = true;
        co_await wake_.async_wait(use_tuple);
        writer_waiting_ = false;
        continue;
      }
      // Everything queued goes out in one write, up to a bound, keeping the fault switches' counts.
      out.clear();
      if (pong_) {
        ws::append_frame(out, ws::Pong, *pong_);
        pong_.reset();
      }
      StreamStats written;
      while (!queue_.empty() && out.size() < kBatchBytes) {
        if (const std::size_t injected = append_injected(out)) {
          written.injected_frames += injected;
          continue;
        }
        Outgoing next = std::move(queue_.front());
        queue_.pop_front();
        queued_bytes_ -= next.payload->size();
        hub_.queued_bytes() -= next.payload->size();
        ws::append_frame(out, next.opcode, *next.payload);
        if (next.opcode == ws::Binary && next.payload->size() > 1) {
          ++sent_;
          ++(next.market ? written.market_frames : written.other_frames);
        }
        if (faults_.drop_after >= 0 && sent_ >= faults_.drop_after) {
          lost = true;
          break;
        }
      }
      if (!lost) written.injected_frames += append_flood(out);
      last_write_ = std::chrono::steady_clock::now();
      auto [ec, n] = co_await asio::async_write(socket(), asio::buffer(out), use_tuple);
      if (ec) {
        lost = true;
        break;
      }
      full_since_.reset();  // the reader is reading
      // A client that only listens is busy while it is sent market data.
      if (place_ && written.market_frames > 0) place_->touch();
      StreamStats& stats = hub_.service().stream_stats();
      stats.market_frames += written.market_frames;
      stats.other_frames += written.other_frames;
      stats.injected_frames += written.injected_frames;
      if (lost) break;
    }
    if (lost) {
      // Drop the connection without a closing handshake, as a network failure would.
      closed_ = true;
      beast::error_code ignored;
      beast::get_lowest_layer(ws_).socket().close(ignored);
    } else if (!closed_ && (close_frame_ || close_after_queue_)) {
      const bool answering = close_frame_.has_value();
      out.clear();
      ws::append_frame(out, ws::Close, answering ? *close_frame_ : ws::close_payload(1000));
      close_sent_ = true;
      co_await asio::async_write(socket(), asio::buffer(out), use_tuple);
      if (!answering) {
        // We began the closing handshake: wait for the client's Close (the read loop ends),
        // bounded.
        heartbeat_.expires_after(std::chrono::seconds(5));
        co_await heartbeat_.async_wait(use_tuple);
      }
      // The server closes the TCP connection first (RFC 6455 7.1.1).
      beast::error_code ignored;
      beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
      beast::get_lowest_layer(ws_).socket().close(ignored);
    }
    closed_ = true;
    heartbeat_.cancel();
  }

  asio::awaitable<void> heartbeat_loop(std::shared_ptr<StreamSession> /*keeps the session alive*/) {
    const auto period = std::chrono::milliseconds(hub_.service().options().heartbeat_ms);
    while (!ending()) {
      heartbeat_.expires_after(period);
      auto [ec] = co_await heartbeat_.async_wait(use_tuple);
      if (ec || ending()) break;
      // One byte: the client discards it unread, but it proves the connection is alive.
      if (!silent() && queue_.empty() && std::chrono::steady_clock::now() - last_write_ >= period)
        enqueue(std::string(1, '\0'));
    }
  }

  static constexpr std::size_t kBatchBytes = std::size_t{256} * 1024;
  // The first market id of the flood switch, far above any id the universe lists.
  static constexpr std::uint64_t kUnlistedId = 1'000'000'000;
  // Bounds of the queue: market frames past them are skipped; answers have a little more room.
  // A few seconds of every topic of many markets; the queues of all sessions together hold at
  // most 64 MiB of market data.
  static constexpr std::size_t kMaxQueued = 8192;
  static constexpr std::size_t kMaxQueuedBytes = std::size_t{2} * 1024 * 1024;
  static constexpr std::size_t kMaxQueuedBytesOfAll = std::size_t{64} * 1024 * 1024;
  static constexpr std::size_t kAnswerRoom = 256;
  static constexpr std::size_t kAnswerBytes = std::size_t{512} * 1024;
  // A full queue with no write finished for this long: the peer stopped reading.
  static constexpr auto kStallLimit = std::chrono::seconds(5);

  websocket::stream<Stream> ws_;  // used for the handshake only
  StreamHub& hub_;
  const StreamFaults faults_;  // as they were when the connection opened
  const std::uint64_t cuts_;   // the service's cut count when the connection opened
  asio::steady_timer wake_;
  asio::steady_timer heartbeat_;
  std::deque<Outgoing> queue_;
  std::size_t queued_bytes_ = 0;
  std::optional<std::string> pong_;         // the answer to the latest ping, not yet sent
  std::optional<std::string> close_frame_;  // a Close payload to send next, then the end
  std::optional<std::chrono::steady_clock::time_point> full_since_;
  std::vector<Subscription> subscriptions_;
  std::vector<std::size_t> slots_;   // each subscription's place in a tick's frames
  ConnectionSlot* place_ = nullptr;  // among the listener's connections, while run() runs
  std::chrono::steady_clock::time_point last_write_ = std::chrono::steady_clock::now();
  std::int64_t sent_ = 0;
  std::int64_t flooded_ = 0;
  bool authenticated_ = false;
  bool closed_ = false;
  bool close_after_queue_ = false;
  bool close_sent_ = false;
  bool malformed_sent_ = false;
  bool unsupported_sent_ = false;
  bool others_sent_ = false;
  bool token_expired_sent_ = false;
  bool writer_waiting_ = false;
};

template <typename Stream>
asio::awaitable<void> serve(websocket::stream<Stream> ws, HttpHead head, StreamHub& hub,
                            ConnectionSlot& slot) {
  auto session = std::make_shared<StreamSession<Stream>>(std::move(ws), hub);
  co_await session->run(std::move(head), slot);
  slot.on_close(nullptr);  // the session may outlive its place (a Close still to be sent)
}

}  // namespace

std::unique_ptr<StreamHub, void (*)(StreamHub*)> make_stream_hub(asio::io_context& io,
                                                                 Service& service) {
  return {new StreamHub(io, service), [](StreamHub* hub) { delete hub; }};
}

asio::awaitable<void> serve_stream(websocket::stream<PlainStream> ws, HttpHead head, StreamHub& hub,
                                   ConnectionSlot& slot) {
  return serve(std::move(ws), std::move(head), hub, slot);
}
asio::awaitable<void> serve_stream(websocket::stream<TlsStream> ws, HttpHead head, StreamHub& hub,
                                   ConnectionSlot& slot) {
  return serve(std::move(ws), std::move(head), hub, slot);
}

}  // namespace sim
