// Random candle and tick series, canvas sizes, spacings, offsets, intervals, scales and input
// events through the whole chart: layout, both layers with their tessellation, and update.
// Nothing may crash or hang, whatever the numbers (NaN, infinities, unsorted times).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/chart/sample_charts.hpp"

namespace {

// Hands out the input front to back without owning it; the bytes must outlive the reader. Once
// they run out, values read as zero.
class Input {
 public:
  Input(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  template <class T>
  T take() {
    T value{};
    // A short tail fills the first bytes of the value and the rest stay zero: with 34 12 (hex)
    // left, a 32-bit read gives 0x1234 on a little-endian machine. used_ never passes size_, so
    // the subtraction cannot wrap.
    const std::size_t n = std::min(sizeof(T), size_ - used_);
    std::memcpy(&value, bytes_ + used_, n);
    used_ += n;
    return value;
  }
  bool empty() const { return used_ >= size_; }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t used_ = 0;
};

// A size or spacing: mostly ordinary, sometimes anything the bytes say.
float dimension(Input& in, float usual) {
  // Both values are read whatever the kind, so a dimension takes five bytes. Kind 51 with a usual
  // size of 1600 gives 51 / 255 * 1600 = 320; kind 52 is a multiple of four and returns the raw
  // float, which may be negative or NaN.
  const auto kind = in.take<std::uint8_t>();
  const float raw = in.take<float>();
  return kind % 4 == 0 ? raw : static_cast<float>(kind) / 255.0f * usual;
}

template <class C>
void exercise(C& chart, Input& in, ui::Rectangle bounds) {
  chart.draw(bounds, {});
  for (int i = 0; i < 4 && !in.empty(); ++i) {
    const ui::Point cursor{in.take<float>(), in.take<float>()};
    // Kind 0 keeps the cursor move set up below; the others replace it. Only the wheel event reads
    // a further value.
    const auto kind = in.take<std::uint8_t>() % 5;
    ui::Event event = ui::mouse::Event{ui::mouse::CursorMoved{cursor}};
    if (kind == 1) event = ui::mouse::Event{ui::mouse::ButtonPressed{ui::MouseButton::Left}};
    if (kind == 2) event = ui::mouse::Event{ui::mouse::WheelScrolled{{{}, 0, in.take<float>()}}};
    if (kind == 3) event = ui::keyboard::Event{ui::keyboard::KeyPressed{ui::KeyCode::Equals, {}}};
    if (kind == 4) event = ui::keyboard::Event{ui::keyboard::KeyPressed{ui::KeyCode::Minus, {}}};
    chart.update(event, bounds, cursor);
    chart.draw(bounds, {});
  }
  chart.state.clear();
  chart.draw(bounds, {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  Input in(bytes, size);
  const ui::Rectangle bounds{0, 0, dimension(in, 1600), dimension(in, 900)};
  // Bit 0 picks candles (clear) or ticks (set), and bit 2 reads each step from the input. For
  // candles, bit 1 takes the interval raw and bit 3 goes to the chart. Kind 6 is thus candles with
  // a raw interval and random times.
  const auto kind = in.take<std::uint8_t>();
  chart::ChartState state;
  ui::Modifiers modifiers;
  chart::DragState drag;
  if (kind % 2 == 0) {
    chart::samples::CandleSeries series;
    // The tame interval is a multiple of 60, from 60 to 60 * 65536 = 3932160; the raw one may be
    // zero or negative.
    const std::int64_t interval =
        kind & 2 ? in.take<std::int64_t>() : 60 * (1 + in.take<std::uint16_t>());
    std::int64_t time = in.take<std::int32_t>();
    const std::size_t count = in.take<std::uint8_t>() * 4u;
    for (std::size_t i = 0; i < count && !in.empty(); ++i) {
      // Times wrap instead of overflowing: the harness wants any sequence, not undefined behaviour.
      time = static_cast<std::int64_t>(
          static_cast<std::uint64_t>(time) +
          static_cast<std::uint64_t>(kind & 4 ? in.take<std::int64_t>() : interval));
      const double open = in.take<double>(), close = in.take<float>();
      // The offsets can have either sign or be NaN, so the high may lie below the low.
      series.candles.push_back(
          {time, open, open + in.take<float>(), close - in.take<float>(), close});
      series.volumes.push_back({time, in.take<float>(), (i & 1) != 0});
    }
    auto chart = chart::samples::candle_chart(state, modifiers, drag, series, interval,
                                              dimension(in, 49), in.take<std::int32_t>(), kind & 8);
    chart.axis.time_offset = in.take<std::int32_t>();
    exercise(chart, in, bounds);
  } else {
    chart::samples::TickSeries series;
    std::uint64_t index = in.take<std::uint16_t>();
    const std::size_t count = in.take<std::uint8_t>() * 4u;
    for (std::size_t i = 0; i < count && !in.empty(); ++i) {
      // A step of zero repeats an index, but indexes never go backwards.
      index += kind & 4 ? in.take<std::uint8_t>() : 1;
      const double ask = in.take<double>(), bid = in.take<float>();
      series.ask.push_back({index, {}, ask});
      series.bid.push_back({index, {}, bid});
      // Trades come at steps 0, 3, 6 and so on, so they are sparser than the quotes; each amount
      // shares its trade's index.
      if (i % 3 == 0) {
        series.trades.push_back({index, {}, bid});
        series.amounts.push_back({index, {}, in.take<float>(), true});
      }
    }
    auto chart = chart::samples::tick_chart(state, modifiers, drag, series, in.take<std::uint8_t>(),
                                            in.take<std::int32_t>());
    chart.axis.spacing = dimension(in, 10);
    exercise(chart, in, bounds);
  }
  return 0;
}
