#include "data/stream/client.hpp"

#include <algorithm>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <deque>
#include <optional>
#include <random>
#include <tuple>
#include <utility>
#include <variant>

#include "data/debug.hpp"
#include "data/environment.hpp"
#include "data/stop.hpp"
#include "data/stream/access.hpp"
#include "data/stream/client_message.hpp"
#include "data/stream/connection.hpp"
#include "data/stream/decode.hpp"
#include "data/stream/pending_updates.hpp"
#include "data/stream/snapshot_task.hpp"
#include "data/stream/subscribed_markets.hpp"
#include "data/stream/subscription_key.hpp"
#include "data/stream/update_pool.hpp"

namespace stream {

namespace asio = boost::asio;
using boost::system::error_code;

struct CommandSender::Channel {
  static constexpr std::size_t kCapacity = 100;
  explicit Channel(asio::any_io_executor executor) : queue(executor, kCapacity) {}
  asio::experimental::concurrent_channel<void(error_code, StreamCommand)> queue;
};

bool CommandSender::try_send(StreamCommand command) const {
  return channel_->queue.try_send(error_code{}, std::move(command));
}

asio::awaitable<bool> CommandSender::send(StreamCommand command) const {
  auto sending = channel_->queue.async_send(error_code{}, std::move(command),
                                            asio::as_tuple(asio::use_awaitable));
  auto [error] = co_await std::move(sending);
  co_return !error;
}

namespace {

constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr std::uint16_t kInitialRate = 5;
// The paths of the grant and of the stream, appended to the bases: the settings hold no path.
constexpr std::string_view kAccessPath = "/internal/stream/auth?view=native-prototype";
constexpr std::string_view kStreamPath = "/connect?format=protobuf";

using Strand = asio::strand<asio::any_io_executor>;
using Connection = std::shared_ptr<connection::Connection>;

// Takes commands out of the channel one at a time and holds the oldest until the loop wants it,
// so the loop can look at every input without waiting and the channel keeps its bound.
class Receiver : public std::enable_shared_from_this<Receiver> {
 public:
  Receiver(const Strand& strand, std::shared_ptr<CommandSender::Channel> channel)
      : channel_(std::move(channel)), room_(strand) {}

  void start(std::function<void()> wake) {
    wake_ = std::move(wake);
    asio::co_spawn(room_.get_executor(), pump(shared_from_this()), asio::detached);
  }

  std::optional<StreamCommand> take() {
    if (!held_) return std::nullopt;
    std::optional<StreamCommand> command = std::move(held_);
    held_.reset();
    room_.cancel();
    return command;
  }

  void close() {
    closed_ = true;
    wake_ = nullptr;
    channel_->queue.close();
    room_.cancel();
  }

 private:
  static asio::awaitable<void> pump(std::shared_ptr<Receiver> self) {
    while (!self->closed_) {
      auto receiving = self->channel_->queue.async_receive(kTuple);
      auto [error, command] = co_await std::move(receiving);
      if (error || self->closed_) co_return;
      self->held_ = std::move(command);
      if (self->wake_) self->wake_();
      while (self->held_ && !self->closed_) {
        self->room_.expires_at(asio::steady_timer::time_point::max());
        auto waiting = self->room_.async_wait(kTuple);
        co_await std::move(waiting);
      }
    }
  }

  std::shared_ptr<CommandSender::Channel> channel_;
  asio::steady_timer room_;
  std::optional<StreamCommand> held_;
  std::function<void()> wake_;
  bool closed_ = false;
};

// The client's states between two items. Each holds what exists only in it, so no flag can
// disagree with another.

// No item has been asked for yet.
struct Idle {};

// No connection: the next item is an attempt, which begins no earlier than `retry_at`.
struct Disconnected {
  std::uint16_t update_rate = kInitialRate;
  TopicSet topics;
  std::optional<SteadyClock::time_point> disconnected_at;
  std::optional<SteadyClock::time_point> retry_at;
};

// The connection ended with updates buffered. They went out in a last batch; the end is the next
// item.
struct Lost {
  Disconnected next;
  StreamError end;
};

// An attempt runs. Once the websocket is open, `authenticating` holds it while the
// authentication is sent, so that a shutdown can close it.
struct Attempting {
  Connection authenticating;
};

// One input round of the connected loop: when it began (a message starts a new one, which also
// restarts the silence limit) and whether it has seen an empty tick (no more batches this round).
struct Round {
  SteadyClock::time_point started;
  bool empty_tick_seen = false;
};

// The open connection, with what it delivered that the loop has not yielded yet.
struct Connected {
  Connection connection;
  PendingUpdates pending;
  TopicSet topics;
  SubscribedMarkets markets;  // those of `topics`, and of a new set while its requests go out
  std::deque<Item> items;     // events and errors, in arrival order
  bool ended = false;         // the read reported the end of the connection
  Round round;
  SteadyClock::time_point received_at;  // when the messages being delivered arrived
  // Until the server accepts the authentication: when the attempt is given up.
  std::optional<SteadyClock::time_point> authenticate_by;
  // Once the server has accepted the authentication: since when.
  std::optional<SteadyClock::time_point> authenticated_at;
  // When the connection before this one ended; an attempt given up keeps it.
  std::optional<SteadyClock::time_point> previous_end;
};

// The client is gone.
struct Closed {};

using State = std::variant<Idle, Disconnected, Lost, Attempting, Connected, Closed>;

Item event(auto value) { return StreamEvent{std::move(value)}; }
Item error(auto value) { return std::unexpected(StreamError{std::move(value)}); }

// Fails the pair of connection steps as soon as either fails.
struct CancelOnFailure {
  template <class Result>
  asio::cancellation_type_t operator()(const std::exception_ptr& thrown,
                                       const Result& result) const {
    return thrown || !result ? asio::cancellation_type::all : asio::cancellation_type::none;
  }
};

// The access grant; a failure that was not our own cancellation is reported on stderr, a
// repeated one less and less often.
asio::awaitable<std::expected<AccessView, data::RequestError>> access_step(
    data::Url url, data::RepeatedReport& failures) {
  auto requesting = request_access(std::move(url));
  auto access = co_await std::move(requesting);
  if (!access) {
    auto state = co_await asio::this_coro::cancellation_state;
    if (state.cancelled() == asio::cancellation_type::none)
      failures.report("error", access.error());
  } else {
    failures.reset();
  }
  co_return access;
}

asio::awaitable<std::expected<Connection, error_code>> connect_step(std::string url) {
  auto connecting = connection::connect(url);
  co_return co_await std::move(connecting);
}

// Everything that lives between two items, owned by the client's strand.
class Core final : public std::enable_shared_from_this<Core>, private connection::Reader {
 public:
  Core(data::ClientIdentity identity, data::environment::Addresses addresses,
       asio::any_io_executor executor, Timing timing)
      : strand_(asio::make_strand(executor)),
        identity_(std::move(identity)),
        addresses_(std::move(addresses)),
        timing_(std::move(timing)),
        sender_(std::make_shared<CommandSender::Channel>(strand_)),
        receiver_(std::make_shared<Receiver>(strand_, sender_.channel())),
        snapshots_(strand_.get_inner_executor(), addresses_, sender_, timing_),
        wake_(strand_, timing_.clock),
        delay_(strand_, timing_.clock) {}

  const Strand& strand() const { return strand_; }

  // Any thread.
  Counters counters() const {
    return {.unsubscribed_messages = unsubscribed_messages_.load(std::memory_order_relaxed)};
  }

  static asio::awaitable<Item> next(std::shared_ptr<Core> self) {
    State& state = self->state_;
    if (std::holds_alternative<Idle>(state)) {
      self->receiver_->start([weak = std::weak_ptr<Core>(self)] {
        if (auto core = weak.lock()) core->wake();
      });
      state = Disconnected{};
      co_return event(StreamEvent::Ready{std::make_shared<CommandSender>(self->sender_)});
    }
    if (auto* lost = std::get_if<Lost>(&state)) {
      Disconnected next = std::move(lost->next);
      StreamError end = std::move(lost->end);
      state = std::move(next);
      co_return std::unexpected(std::move(end));
    }
    if (auto* disconnected = std::get_if<Disconnected>(&state)) {
      auto attempting = self->attempt(std::move(*disconnected));
      co_return co_await std::move(attempting);
    }
    if (std::holds_alternative<Connected>(state)) {
      auto running = self->run_connected();
      co_return co_await std::move(running);
    }
    // Closed, or an attempt still running for a caller that stopped waiting for it.
    co_return error(StreamError::Disconnected{});
  }

  // The client is gone: the connection, the channel, the snapshot fetches and every wait end.
  void shut_down() {
    receiver_->close();
    snapshots_.stop();
    if (auto* connected = std::get_if<Connected>(&state_)) connected->connection->close();
    if (auto* attempting = std::get_if<Attempting>(&state_);
        attempting && attempting->authenticating)
      attempting->authenticating->close();
    state_ = Closed{};
    attempt_cancel_.emit(asio::cancellation_type::terminal);
    wake_.cancel();
    delay_.cancel();
  }

 private:
  void wake() { wake_.cancel(); }
  bool closed() const { return std::holds_alternative<Closed>(state_); }

  // Messages are handled as they arrive, which is what the loop's preference for messages
  // amounts to: an update joins the buffer at once, and anything else waits in `items` for the
  // loop to yield it. Every message starts a new round, so it restarts the silence limit and
  // lets a round that saw an empty tick look at the batch clock again.
  void message(WebsocketMessage::Kind kind, std::span<const std::uint8_t> payload) override {
    auto& connected = std::get<Connected>(state_);
    const bool waiting_for_input = connected.round.empty_tick_seen;
    // Messages held back while reading paused arrived before the round that resumed it began.
    connected.round = Round{std::max(connected.round.started, connected.received_at)};
    if (waiting_for_input) wake();  // the new round looks at the batch clock again
    if (kind == WebsocketMessage::Kind::Binary && payload.size() == 1)
      return;  // the server's heartbeat
    std::expected<StreamEvent, StreamError> decoded =
        kind == WebsocketMessage::Kind::Binary
            ? decode::decode_binary(payload, pool_.get(), &connected.markets)
            : decode::decode_message(WebsocketMessage{kind, {payload.begin(), payload.end()}});
    if (decoded) {
      if (auto* update = std::get_if<StreamEvent::Update>(&decoded->value)) {
        connected.pending.push(std::move(update->update));
        return;
      }
      if (auto* other = std::get_if<StreamEvent::Other>(&decoded->value)) {
        if (other->unsubscribed_market)
          unsubscribed_messages_.fetch_add(1, std::memory_order_relaxed);
        return;
      }
      if (std::holds_alternative<StreamEvent::Authenticated>(decoded->value) &&
          !connected.authenticated_at) {
        connected.authenticate_by.reset();
        connected.authenticated_at = connected.received_at;
      }
      connected.items.emplace_back(std::move(*decoded));
    } else {
      connected.items.emplace_back(std::unexpected(std::move(decoded.error())));
    }
    wake();
  }

  // One clock reading for all the messages of a socket read, not one per message.
  void received() override { std::get<Connected>(state_).received_at = wake_.now(); }

  void ended(error_code) override {
    std::get<Connected>(state_).ended = true;
    wake();
  }

  // Reading pauses while the loop is behind: too many items not yet yielded, or a batch far
  // larger than any rate needs.
  bool wants_more() const override {
    constexpr std::size_t kItemLimit = 1024;
    constexpr std::size_t kBufferLimit = 1 << 18;
    const auto& connected = std::get<Connected>(state_);
    return connected.items.size() < kItemLimit && connected.pending.size() < kBufferLimit;
  }

  // Waits until `time` on the delay timer; false when the client closed meanwhile.
  asio::awaitable<bool> delay_until(SteadyClock::time_point time) {
    while (!closed() && delay_.now() < time) {
      auto delaying = delay_.wait_until(time);
      co_await std::move(delaying);
    }
    co_return !closed();
  }

  // One connection attempt: the access grant and the websocket together, then the
  // authentication naming every wanted key. A failed attempt leaves `from` as the state.
  asio::awaitable<Item> attempt(Disconnected from) {
    state_ = Attempting{};
    if (from.retry_at) {
      auto waiting = delay_until(*from.retry_at);
      if (!co_await std::move(waiting)) co_return error(StreamError::ConnectionFailed{});
      from.retry_at.reset();
    }
    auto access_url = data::request::join_url(addresses_.web_base, kAccessPath);
    if (!access_url) data::stop_program("Parse access endpoint");
    auto stream_url = data::request::join_url(addresses_.stream_endpoint, kStreamPath);
    if (!stream_url) data::stop_program("Parse stream endpoint");

    auto both = asio::experimental::make_parallel_group(
        asio::co_spawn(strand_, access_step(std::move(*access_url), grant_failures_),
                       asio::deferred),
        asio::co_spawn(strand_, connect_step(std::move(stream_url->text)), asio::deferred));
    auto waiting =
        both.async_wait(CancelOnFailure{},
                        asio::bind_cancellation_slot(attempt_cancel_.slot(), asio::use_awaitable));
    auto [order, access_thrown, access, connect_thrown, opened] = co_await std::move(waiting);
    const bool access_ok = !access_thrown && access;
    const bool opened_ok = !connect_thrown && opened && *opened;
    if (closed()) {
      if (opened_ok) (*opened)->close();
      co_return error(StreamError::ConnectionFailed{});
    }

    if (access_ok && opened_ok) {
      Connection connection = std::move(*opened);
      const KeySet keys = key_set(from.topics);
      const data::Secret frame =
          authentication_frame(Authentication{identity_.name, identity_.version, access->token,
                                              access->nonce, access->access_list},
                               subscriptions_of(keys));
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.expose().data());
      std::get<Attempting>(state_).authenticating = connection;
      auto sending = connection->send({bytes, frame.size()});
      const error_code sent = co_await std::move(sending);
      if (!sent && !closed()) {
        const auto now = wake_.now();
        if (!from.disconnected_at || now - *from.disconnected_at > timing_.snapshot_after)
          snapshots_.start(identity_, {from.topics.begin(), from.topics.end()});
        SubscribedMarkets markets(from.topics);
        state_ = Connected{.connection = connection,
                           .pending = PendingUpdates(from.update_rate, now, pool_.get()),
                           .topics = std::move(from.topics),
                           .markets = std::move(markets),
                           .items = {},
                           .ended = false,
                           .round = Round{now},
                           .received_at = now,
                           .authenticate_by = now + timing_.authentication_limit,
                           .authenticated_at = std::nullopt,
                           .previous_end = from.disconnected_at};
        connection->start(*this);
        co_return event(StreamEvent::Connected{});
      }
      connection->close();
    } else if (opened_ok) {
      (*opened)->close();
    }

    if (closed()) co_return error(StreamError::ConnectionFailed{});
    // Attempts begin at least the failure delay apart, counted from the failure.
    auto delaying = delay_until(delay_.now() + timing_.failure_delay);
    if (co_await std::move(delaying)) state_ = std::move(from);
    co_return error(StreamError::ConnectionFailed{});
  }

  // Input rounds until one has an item. Each round takes one input, preferring a websocket
  // message to a command and a command to a batch; the read's silence limit starts anew with
  // every round. Messages themselves are taken as they arrive (see `message`). The state is
  // looked up again after every wait: a shutdown replaces it.
  asio::awaitable<Item> run_connected() {
    for (;;) {
      std::get<Connected>(state_).round = Round{wake_.now()};
      for (;;) {
        auto* connected = std::get_if<Connected>(&state_);
        if (!connected) co_return error(StreamError::Disconnected{});
        if (!connected->items.empty()) {
          Item item = std::move(connected->items.front());
          connected->items.pop_front();
          connected->connection->resume();
          co_return item;
        }
        if (connected->ended) co_return end_connection(*connected, false);
        if (auto command = receiver_->take()) {
          auto handling = on_command(std::move(*command));
          co_await std::move(handling);
          break;  // the next round
        }
        const auto now = wake_.now();
        Round& round = connected->round;
        if (!round.empty_tick_seen) {
          if (auto batch = connected->pending.take_tick(now)) {
            connected->connection->resume();
            if (!batch->empty()) co_return event(StreamEvent::Updates{std::move(*batch), pool_});
            round.empty_tick_seen = true;
          }
        }
        // A server that never accepts the authentication sends no market data, whatever keeps
        // the connection alive: give the attempt up and start again with a fresh grant.
        const auto authenticate_by = connected->authenticate_by;
        if (authenticate_by && now >= *authenticate_by) co_return end_connection(*connected, true);
        const auto silence_deadline = round.started + timing_.read_timeout;
        if (now >= silence_deadline) co_return end_connection(*connected, false);
        auto deadline = silence_deadline;
        if (authenticate_by) deadline = std::min(deadline, *authenticate_by);
        if (!round.empty_tick_seen) deadline = std::min(deadline, connected->pending.next_tick());
        auto waiting = wake_.wait_until(deadline);
        co_await std::move(waiting);
      }
    }
  }

  asio::awaitable<void> on_command(StreamCommand command) {
    // Read results and batches are the client's own inputs; from the channel they mean nothing.
    if (auto* wanted = std::get_if<StreamCommand::SetSubscriptions>(&command.value)) {
      auto changing = change_topics(std::move(wanted->topics));
      co_await std::move(changing);
    } else if (auto* rate = std::get_if<StreamCommand::SetUpdateRate>(&command.value)) {
      std::get<Connected>(state_).pending.set_rate(rate->rate);
    } else if (auto* fetched = std::get_if<StreamCommand::Fetched>(&command.value)) {
      std::get<Connected>(state_).pending.push(std::move(fetched->fetched).into_update());
    }
  }

  // Subscribes what is new, then drops what is no longer wanted, then fetches snapshots for the
  // pairs that are new and gives up the fetches of pairs no longer wanted. Send failures show up
  // later as the end of the connection.
  asio::awaitable<void> change_topics(TopicSet wanted) {
    // Messages of the new markets may answer the subscribe request before it has been awaited;
    // those of markets no longer wanted are dropped from now on.
    std::get<Connected>(state_).markets = SubscribedMarkets(wanted);
    const TopicSet& current = std::get<Connected>(state_).topics;
    const KeySet old_keys = key_set(current);
    const KeySet new_keys = key_set(wanted);
    auto added = subscriptions_missing_from(new_keys, old_keys);
    auto dropped = subscriptions_missing_from(old_keys, new_keys);
    Connection connection = std::get<Connected>(state_).connection;  // kept alive across the sends
    if (!added.empty()) {
      const auto bytes = write_to_bytes(subscribe_message(std::move(added)));
      auto sending = connection->send(bytes);
      co_await std::move(sending);
    }
    if (!dropped.empty()) {
      const auto bytes = write_to_bytes(unsubscribe_message(std::move(dropped)));
      auto sending = connection->send(bytes);
      co_await std::move(sending);
    }
    auto* connected = std::get_if<Connected>(&state_);
    if (!connected) co_return;
    std::vector<TopicPair> fresh;
    for (const TopicPair& pair : wanted)
      if (!connected->topics.contains(pair)) fresh.push_back(pair);
    std::vector<TopicPair> gone;
    for (const TopicPair& pair : connected->topics)
      if (!wanted.contains(pair)) gone.push_back(pair);
    snapshots_.drop(gone);
    snapshots_.start(identity_, fresh);
    connected->topics = std::move(wanted);
  }

  // The connection is gone, or given up unauthenticated (a failed attempt, which leaves the time
  // of the last real disconnection as it was). Updates already received still go out, in one last
  // batch, before the end is reported: a reconnection soon after fetches no snapshots to replace
  // them. A connection that did not stay authenticated for long makes the next attempt wait,
  // longer each time this happens in a row, whatever it delivered: a service that closes every
  // stream after its first messages, or never accepts the authentication, is not stormed.
  Item end_connection(Connected& connected, bool unauthenticated) {
    const auto now = wake_.now();
    connected.connection->close();
    std::optional<SteadyClock::time_point> retry_at;
    if (connected.authenticated_at && now - *connected.authenticated_at >= timing_.lasting) {
      reconnect_wait_ = timing_.reconnect_first;
    } else {
      retry_at = now + spread(reconnect_wait_);
      reconnect_wait_ = std::min(2 * reconnect_wait_, timing_.reconnect_limit);
    }
    std::vector<data::MarketUpdate> left = connected.pending.take_all();
    Disconnected next{connected.pending.carried_rate(), std::move(connected.topics),
                      unauthenticated ? connected.previous_end : now, retry_at};
    StreamError end = unauthenticated ? StreamError{StreamError::ConnectionFailed{}}
                                      : StreamError{StreamError::Disconnected{}};
    if (left.empty()) {
      state_ = std::move(next);
      return std::unexpected(std::move(end));
    }
    state_ = Lost{std::move(next), std::move(end)};
    return event(StreamEvent::Updates{std::move(left), pool_});
  }

  // The wait drawn up to the spread longer, never past the limit.
  std::chrono::milliseconds spread(std::chrono::milliseconds wait) {
    const double longer = timing_.reconnect_spread * std::uniform_real_distribution<>()(random_);
    const auto drawn = std::chrono::duration_cast<std::chrono::milliseconds>(wait * (1.0 + longer));
    return std::min(drawn, std::max(wait, timing_.reconnect_limit));
  }

  Strand strand_;
  data::ClientIdentity identity_;
  data::environment::Addresses addresses_;
  Timing timing_;
  CommandSender sender_;
  std::shared_ptr<Receiver> receiver_;
  SnapshotTasks snapshots_;
  Timer wake_;                                // the loop's wait; inputs cancel it
  Timer delay_;                               // the waits before and after an attempt
  asio::cancellation_signal attempt_cancel_;  // abandons a running attempt at shutdown
  // The wait after the next connection that ends early.
  std::chrono::milliseconds reconnect_wait_ = timing_.reconnect_first;
  std::minstd_rand random_{std::random_device()()};
  std::atomic<std::uint64_t> unsubscribed_messages_{0};
  data::RepeatedReport grant_failures_;  // on the strand, as the attempts are
  // Storage of the updates, back from the batches the consumer has dropped.
  std::shared_ptr<UpdatePool> pool_ = std::make_shared<UpdatePool>();
  State state_;
};

class Client final : public EventStream {
 public:
  Client(data::ClientIdentity identity, const data::environment::Addresses& addresses,
         asio::any_io_executor executor, Timing timing)
      : core_(std::make_shared<Core>(std::move(identity), addresses, std::move(executor),
                                     std::move(timing))) {}

  // Posting the last shutdown to the core's strand throws only when memory or the executor fails,
  // and ending the program then is right.
  ~Client() override {  // NOLINT(bugprone-exception-escape)
    asio::post(core_->strand(), [core = core_] { core->shut_down(); });
  }

  // The loop is not cancelled with its caller: a command it has taken, or a pair of sends, is
  // always carried through. Destroying the stream is how a caller stops it.
  asio::awaitable<Item> next() override {
    auto producing = asio::co_spawn(
        core_->strand(), Core::next(core_),
        asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable));
    co_return co_await std::move(producing);
  }

  Counters counters() const override { return core_->counters(); }

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace

std::unique_ptr<EventStream> events(data::ClientIdentity identity,
                                    const data::environment::Addresses& addresses,
                                    asio::any_io_executor executor, Timing timing) {
  return std::make_unique<Client>(std::move(identity), addresses, std::move(executor),
                                  std::move(timing));
}

}  // namespace stream
