// Reading and decoding a recorded mix of 100,000 server frames, against libprotobuf's generated
// ParseFromArray of the same frames into one reused message (which converts no prices and builds
// no updates). Heartbeats (frames of one byte) are skipped by both, as the client skips them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "data/stream/decode.hpp"
#include "proto/stream.pb.h"

namespace {

namespace w = vantorra::wire;
using Frame = std::vector<std::uint8_t>;

// Builds serialized frames of each kind with made-up contents. The methods fill a message from
// `market()`, draw values through `pick`, and pass the result to `frame`, so all of them advance
// one random generator. The bytes of a frame therefore depend on every call made before it: adding
// or reordering a draw changes all later frames, and timings from before and after such a change
// cover different input.
class Recorder {
 public:
  Frame heartbeat() { return {0x00}; }

  // One to four bids are always set, while the ask side is created only on demand. With no ask
  // levels (one in four) and no removal (one in two), about one delta in eight carries no ask side
  // at all.
  Frame delta() {
    w::MarketMessage m = market();
    auto& d = *m.mutable_order_book_delta();
    for (int i = 0, n = pick(1, 4); i < n; ++i) level(d.mutable_bids()->add_set_levels());
    for (int i = 0, n = pick(0, 3); i < n; ++i) level(d.mutable_asks()->add_set_levels());
    if (pick(0, 1)) d.mutable_asks()->add_remove(price());
    d.set_seq_num(++seq_);
    return frame(m);
  }

  Frame snapshot() {
    w::MarketMessage m = market();
    auto& s = *m.mutable_order_book_snapshot();
    for (int i = 0; i < 50; ++i) level(s.add_bids());
    for (int i = 0; i < 50; ++i) level(s.add_asks());
    s.set_seq_num(++seq_);
    return frame(m);
  }

  Frame trades() {
    w::MarketMessage m = market();
    for (int i = 0, n = pick(1, 3); i < n; ++i) {
      auto* t = m.mutable_trades()->add_trades();
      t->set_uint64_2(pick(1, 1'000'000));
      t->set_price(price());
      t->set_amount(amount());
      t->set_timestamp(1'765'000'000'000'000'000 + pick(0, 1'000'000'000));
      t->set_string_11("t-" + std::to_string(pick(1, 1'000'000)));
      t->set_side(pick(0, 1) ? w::TRADE_SIDE_BUY : w::TRADE_SIDE_SELL);
    }
    return frame(m);
  }

  Frame spread() {
    w::MarketMessage m = market();
    auto& s = *m.mutable_spread();
    s.set_timestamp(1'765'000'000'000 + pick(0, 1'000'000));
    level(s.mutable_bid());
    level(s.mutable_ask());
    return frame(m);
  }

  Frame candles() {
    // `pick` includes both ends, so `pick(0, 4)` below covers these five entries; a change to the
    // list needs the same change there.
    static const char* kPeriods[] = {"60", "300", "3600", "86400", "604800_Monday"};
    w::MarketMessage m = market();
    for (int i = 0, n = pick(1, 2); i < n; ++i) {
      auto* c = m.mutable_intervals()->add_intervals();
      c->set_close_time(1'765'000'000 + pick(0, 100'000));
      c->mutable_ohlc()->set_open(price());
      c->mutable_ohlc()->set_high(price());
      c->mutable_ohlc()->set_low(price());
      c->mutable_ohlc()->set_close(price());
      c->set_volume_base(amount());
      c->set_volume_quote(amount());
      c->set_period(kPeriods[pick(0, 4)]);
    }
    return frame(m);
  }

  Frame summary() {
    w::MarketMessage m = market();
    auto& s = *m.mutable_summary();
    s.set_last(price());
    s.set_high(price());
    s.set_low(price());
    s.set_volume_base(amount());
    s.set_volume_quote(amount());
    s.set_change_absolute("-" + price());
    s.set_change_percentage("0.0123");
    return frame(m);
  }

  Frame liquidity() {
    w::MarketMessage m = market();
    auto& l = *m.mutable_liquidity();
    // Reflection reaches the amounts by field number, so the ten fields need no naming. Numbers 1
    // to 10 must all exist as `LiquidityAmount` messages on both sides: the lookup gives null for
    // an unknown number, and the cast below is unchecked.
    for (auto* side : {l.mutable_bid(), l.mutable_ask()}) {
      for (int depth = 1; depth <= 10; ++depth) {
        auto* amount_at = side->GetReflection()->MutableMessage(
            side, side->GetDescriptor()->FindFieldByNumber(depth));
        auto* a = static_cast<w::LiquidityAmount*>(amount_at);
        a->set_base(amount());
        a->set_quote(amount());
      }
    }
    return frame(m);
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string price() {
    // Starting the fraction at 10 keeps it at two digits without padding, giving 20000.10 to
    // 70000.99.
    return std::to_string(pick(20'000, 70'000)) + "." + std::to_string(pick(10, 99));
  }
  // The drawn integer is used as the digits after the point: 1000 gives "0.1000" and 999999 gives
  // "0.999999", so amounts have four to six decimals and are never zero.
  std::string amount() { return "0." + std::to_string(pick(1'000, 999'999)); }

  void level(w::Level* l) {
    l->set_price(price());
    l->set_amount(amount());
  }

  w::MarketMessage market() {
    w::MarketMessage m;
    m.mutable_market()->set_market_id(pick(1, 100));
    return m;
  }

  // Wraps the message in the `StreamMessage` envelope, the type that `libprotobuf_parse` reads.
  static Frame frame(const w::MarketMessage& m) {
    w::StreamMessage envelope;
    *envelope.mutable_market_update() = m;
    std::string bytes;
    envelope.SerializeToString(&bytes);
    return {bytes.begin(), bytes.end()};
  }

  std::mt19937_64 random_{42};
  // Shared by deltas and snapshots of all markets, so the numbers rise across the recording but
  // leave gaps within one market.
  int seq_ = 0;
};

// Deltas, trades and spreads dominate a busy stream; snapshots are rare but large.
const std::vector<Frame>& recorded() {
  static const std::vector<Frame> frames = [] {
    Recorder r;
    std::vector<Frame> list;
    list.reserve(100'000);
    std::mt19937 shuffle(7);
    for (int i = 0; i < 100'000; ++i) {
      const int k = static_cast<int>(shuffle() % 100);
      // The bounds are cumulative percentages: 62 falls between 60 and 75 and gives a spread, so
      // spreads make up about 15% of the mix. Moving one bound changes the share of both
      // neighbouring kinds.
      if (k < 40)
        list.push_back(r.delta());
      else if (k < 60)
        list.push_back(r.trades());
      else if (k < 75)
        list.push_back(r.spread());
      else if (k < 83)
        list.push_back(r.candles());
      else if (k < 88)
        list.push_back(r.summary());
      else if (k < 93)
        list.push_back(r.liquidity());
      else if (k < 95)
        list.push_back(r.snapshot());
      else
        list.push_back(r.heartbeat());
    }
    return list;
  }();
  return frames;
}

std::size_t libprotobuf_parse(w::StreamMessage& message) {
  std::size_t parsed = 0;
  for (const auto& frame : recorded()) {
    if (frame.size() == 1) continue;
    // Parsing clears the message first but can reuse its memory, which keeps allocation low in the
    // baseline. Each success adds one.
    parsed += message.ParseFromArray(frame.data(), static_cast<int>(frame.size()));
  }
  return parsed;
}

std::size_t read_and_decode() {
  std::size_t updates = 0;
  for (const auto& frame : recorded()) {
    if (frame.size() == 1) continue;
    auto event = stream::decode::decode_binary(frame);
    updates += event && std::holds_alternative<stream::StreamEvent::Update>(event->value);
    benchmark::DoNotOptimize(event);
  }
  return updates;
}

void LibprotobufParseFromArray(benchmark::State& state) {
  recorded();  // recorded once, outside the timing
  w::StreamMessage message;
  for (auto _ : state) benchmark::DoNotOptimize(libprotobuf_parse(message));
  // Counts all recorded frames, including the roughly 5% of heartbeats that the loop skips.
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(LibprotobufParseFromArray)->Unit(benchmark::kMillisecond);

void ReadAndDecode(benchmark::State& state) {
  recorded();
  for (auto _ : state) benchmark::DoNotOptimize(read_and_decode());
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(ReadAndDecode)->Unit(benchmark::kMillisecond);

// Both in turn on each iteration; "speedup" is libprotobuf's time over ours (above 1: we are
// faster).
void ReadAndDecodeVsLibprotobuf(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  recorded();
  w::StreamMessage message;
  Clock::duration baseline{}, ours{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(libprotobuf_parse(message));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(read_and_decode());
    const auto t2 = Clock::now();
    baseline += t1 - t0;
    ours += t2 - t1;
    // Only the decoder's share is reported as the iteration's time; the baseline appears in the
    // counters alone.
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  const auto ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["libprotobuf_ms"] = ms(baseline);
  state.counters["ours_ms"] = ms(ours);
  // A ratio of the summed times, not a mean of ratios: totals of 60 ms against 40 ms give 1.5.
  state.counters["speedup"] =
      static_cast<double>(baseline.count()) / static_cast<double>(ours.count());
}
// Without `UseManualTime` the library would ignore the time set above and report both decoders
// together.
BENCHMARK(ReadAndDecodeVsLibprotobuf)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
