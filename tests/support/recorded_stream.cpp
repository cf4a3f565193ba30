/*
 * Drives a simulated market universe and turns its state into client-side market updates. Most
 * updates are encoded as stream frames and read back by the client's decoder, while the recent
 * trades and candle sets of a snapshot are built directly from the simulator's records. The
 * constructor picks the watched markets, `snapshots()` describes them at the current simulated
 * time without moving it, and each `next_batch()` advances that time by one interval and steps
 * them. Batches therefore depend on how many were taken before.
 */
#include "tests/support/recorded_stream.hpp"

#include <span>
#include <string>

#include "data/stream/decode.hpp"
#include "sim/stream_frames.hpp"

namespace fixture {

namespace {

// A moment of late 2025, so the candles' calendar is an ordinary one.
constexpr std::int64_t kStartNs = 1'765'000'000'000'000'000;
// The service sends a whole book to each market every 50 of its ticks.
constexpr std::int64_t kSnapshotEveryBatches = 50;

// The client's reading of one frame; frames the service built are always readable.
void decode_into(const std::string& frame, std::vector<data::MarketUpdate>& out) {
  // Views the frame's bytes in place, so `frame` has to stay alive while it is decoded.
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
  auto event = stream::decode::decode_binary(bytes);
  // A frame that does not decode, or whose event is not an update, adds nothing to `out`.
  if (!event) return;
  if (auto* one = std::get_if<stream::StreamEvent::Update>(&event->value))
    out.push_back(std::move(one->update));
}

// Turns whole price steps into a decimal value that carries its number of decimals: 12345 steps at
// a scale of 100 with 2 decimals give 123.45.
data::Float price_of(const sim::Market& market, std::int64_t steps) {
  return data::Float{static_cast<double>(steps) / market.price_scale(),
                     static_cast<std::uint8_t>(market.info().price_decimals)};
}

std::vector<data::Trade> recent_trades(const sim::Market& market) {
  std::vector<data::Trade> trades;
  for (const sim::Trade& t : market.trades())
    trades.push_back(
        data::Trade{price_of(market, t.price),
                    data::Float{static_cast<double>(t.amount) / market.amount_scale(),
                                static_cast<std::uint8_t>(market.info().amount_decimals)},
                    data::Timestamp(std::chrono::nanoseconds(t.time_ns)),
                    t.buy ? data::Side::Bid : data::Side::Ask});
  return trades;
}

data::CandleSet candle_set(const sim::Market& market) {
  data::CandleSet set;
  set.market = data::MarketId{market.info().id};
  // The same index selects the interval in `data::kIntervals` and the candles in the simulator's
  // market, so both sides must keep their intervals in the same order.
  for (std::size_t i = 0; i < data::kIntervals.size(); ++i) {
    auto& list = set.intervals[data::kIntervals[i]];
    for (const sim::Candle& c : market.candles(i))
      list.push_back(data::Candle{c.open_time, c.close_time, price_of(market, c.open),
                                  price_of(market, c.high), price_of(market, c.low),
                                  price_of(market, c.close), c.volume_base, c.volume_quote});
  }
  return set;
}

}  // namespace

// The step is a whole number of nanoseconds, rounded down: 60 batches per second give 16,666,666
// ns. The rate must not be zero.
RecordedStream::RecordedStream(std::span<const data::MarketId> markets, int batches_per_second)
    : universe_(1, kStartNs), now_ns_(kStartNs), step_ns_(1'000'000'000 / batches_per_second) {
  // Ids the universe does not know are skipped. The pointers kept refer to markets held by
  // `universe_`.
  for (data::MarketId id : markets)
    if (sim::Market* market = universe_.find(id.value)) watched_.push_back(market);
}

data::Catalogue RecordedStream::catalogue() const {
  data::Catalogue catalogue;
  std::uint64_t rank = 0;
  for (const sim::Market& market : universe_.markets()) {
    const sim::MarketInfo& info = market.info();
    // The code below cuts the slug at its colon, the exchange part before it and the instrument
    // after it, so a slug without one cannot be split.
    if (!info.active || info.slug.find(':') == std::string::npos) continue;  // as the load does
    data::Market m;
    m.id = data::MarketId{info.id};
    m.slug = info.slug;
    m.exchange = data::Exchange{info.exchange, info.slug.substr(0, info.slug.find(':'))};
    m.instrument.base.symbol = info.base;
    m.instrument.quote.symbol = info.quote;
    m.instrument.label = data::instrument_label(info.slug.substr(info.slug.find(':') + 1));
    // Counted after the filter, so ranks run from 0 without gaps in the universe's order.
    m.rank = rank++;
    catalogue[m.id] = std::move(m);
  }
  return catalogue;
}

std::vector<data::MarketUpdate> RecordedStream::snapshots() const {
  std::vector<data::MarketUpdate> out;
  for (const sim::Market* market : watched_) {
    const data::MarketId id{market->info().id};
    decode_into(sim::snapshot_frame(*market), out);
    out.push_back({id, data::MarketUpdate::Trades{recent_trades(*market)}});
    out.push_back({id, data::MarketUpdate::Candles{candle_set(*market)}});
    decode_into(sim::summary_frame(*market), out);
    // The spread frame takes milliseconds, while the clock here counts nanoseconds.
    decode_into(sim::spread_frame(*market, now_ns_ / 1'000'000), out);
    decode_into(sim::liquidity_frame(*market), out);
  }
  return out;
}

std::vector<data::MarketUpdate> RecordedStream::next_batch() {
  // Time moves first, so the first batch lies one step after the start.
  now_ns_ += step_ns_;
  std::vector<data::MarketUpdate> out;
  for (std::size_t i = 0; i < watched_.size(); ++i) {
    sim::Market& market = *watched_[i];
    const sim::StepResult step = market.step(now_ns_);
    // Adding the market's position spreads the full books over different batches: market 0 sends
    // one in batches 0 and 50, market 1 in batches 49 and 99. The book is read after the step.
    if ((batches_ + static_cast<std::int64_t>(i)) % kSnapshotEveryBatches == 0)
      decode_into(sim::snapshot_frame(market), out);
    if (!step.delta.empty()) decode_into(sim::delta_frame(market, step.delta), out);
    if (!step.trades.empty()) decode_into(sim::trades_frame(market, step.trades), out);
    decode_into(sim::spread_frame(market, now_ns_ / 1'000'000), out);
    decode_into(sim::summary_frame(market), out);
    decode_into(sim::candles_frame(market), out);
    decode_into(sim::liquidity_frame(market), out);
  }
  // Counted once per batch, after the loop, so that all markets of a batch compare against the
  // same number.
  ++batches_;
  return out;
}

}  // namespace fixture
