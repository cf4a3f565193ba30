// The chart gallery: a candle chart with its volume row and a tick chart with lines, trade
// markers and amounts, side by side and live to the mouse and keys. Used by hand and by the
// screenshot test under Xvfb.

#include "tests/chart/sample_charts.hpp"
#include "tests/support/gallery.hpp"
#include "ui/canvas/canvas.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text.hpp"

namespace {

using namespace ui;

constexpr Font kBold = test_fonts::DM_SANS_BOLD;
const chart::samples::Palette kPalette;
// Seconds, the same unit as kLast, which is a multiple of it (447540 * 3600), so the newest candle
// lies exactly on the hour.
constexpr std::int64_t kHour = 3600;
// 2021-01-20 12:00 UTC: the newest candle.
constexpr std::int64_t kLast = 1611144000;

// Both charts feed one update, so each chart's message is wrapped in a type of its own. The
// wrapper tells update which pane's offset and cached state the message concerns.
struct Message {
  struct Candles {
    chart::ChartMessage message;
  };
  struct Ticks {
    chart::TickChartMessage message;
  };
  std::variant<Candles, Ticks> value;
};

struct PanelStyle {
  ContainerStyle style() const {
    return {kPalette.text, kPalette.background, 4, 1, Color::rgb8(0x2a, 0x30, 0x3c)};
  }
};

// A chart pane's state: what outlives every chart built from it.
struct Pane {
  chart::ChartState state;
  ui::Modifiers modifiers;
  chart::DragState drag;
  std::int32_t offset = 3;  // bars or ticks of room right of the newest
};

// State changes only in update, and view builds both charts anew from that state. A chart does not
// move itself: it sends a message, update stores the new value, and the next view passes it back
// in. The panes are members because their hover, drag and cached layers must carry over from one
// build to the next.
struct ChartGallery {
  using Flags = std::monostate;
  using Message = ::Message;

  chart::samples::CandleSeries candles = chart::samples::random_candles(2500, kHour, kLast);
  chart::samples::TickSeries ticks = chart::samples::random_ticks(1500);
  Pane candle_pane;
  Pane tick_pane;
  // Zoom and spacing messages carry the new value itself, not a step, so update stores them as
  // they come.
  float zoom = 9;
  std::uint8_t spacing = 3;

  static std::pair<ChartGallery, Command<Message>> create(Flags) {
    return {ChartGallery{}, Command<Message>::none()};
  }
  std::string title() const { return "Chart gallery"; }
  Mode mode() const { return Mode::Windowed; }
  double scale_factor() const { return 1.0; }
  Color background_color() const { return Color::rgb8(0x0e, 0x11, 0x17); }
  Subscription<Message> subscription() const { return {}; }

  Command<Message> update(Message m) {
    if (auto* c = std::get_if<Message::Candles>(&m.value)) {
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The branch must be constexpr: v is a different type for each alternative, and those
            // without a bars field would not compile here. Alternatives that match neither test,
            // such as CtrlUp, change no setting.
            if constexpr (std::is_same_v<T, chart::ChartMessage::Offset>)
              candle_pane.offset = v.bars;
            if constexpr (std::is_same_v<T, chart::ChartMessage::Zoom>) zoom = v.spacing;
          },
          c->message.value);
      // The cached layers were drawn for the old offset or zoom, so they have to go once a new one
      // is stored. Only this pane is cleared; the tick chart keeps its own.
      candle_pane.state.clear();
    } else if (auto* t = std::get_if<Message::Ticks>(&m.value)) {
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, chart::TickChartMessage::Offset>)
              tick_pane.offset = v.ticks;
            if constexpr (std::is_same_v<T, chart::TickChartMessage::Spacing>) spacing = v.level;
          },
          t->message.value);
      tick_pane.state.clear();
    }
    return Command<Message>::none();
  }

  Element<Message> panel(std::string title, Element<Message> body) {
    return container<Message>(
               column<Message>({text(std::move(title)).font(kBold).size(16), std::move(body)})
                   .spacing(8))
        .padding(10)
        .width(Length::Fill)
        .height(Length::Fill)
        .style(PanelStyle{});
  }

  // Each chart gets its own pane's state, modifiers and drag. Sharing one set would let a drag or
  // hover in one chart act on the other.
  Element<Message> view() {
    auto candle_chart =
        chart::samples::candle_chart(candle_pane.state, candle_pane.modifiers, candle_pane.drag,
                                     candles, kHour, zoom, candle_pane.offset, false, kPalette);
    auto tick_chart =
        chart::samples::tick_chart(tick_pane.state, tick_pane.modifiers, tick_pane.drag, ticks,
                                   spacing, tick_pane.offset, kPalette);
    // The canvas speaks ChartMessage, and map wraps each one as Candles so that it fits the
    // gallery's single message type.
    Element<Message> candle_view =
        Element<chart::ChartMessage>(canvas::canvas<chart::ChartMessage>(std::move(candle_chart)))
            .map([](chart::ChartMessage m) { return Message{Message::Candles{m}}; });
    Element<Message> tick_view =
        Element<chart::TickChartMessage>(
            canvas::canvas<chart::TickChartMessage>(std::move(tick_chart)))
            .map([](chart::TickChartMessage m) { return Message{Message::Ticks{m}}; });
    return container<Message>(row<Message>({panel("BTC-USD  ·  1H", std::move(candle_view)),
                                            panel("BTC-USD  ·  Spread", std::move(tick_view))})
                                  .spacing(10))
        .width(Length::Fill)
        .height(Length::Fill)
        .padding(10);
  }
};

}  // namespace

int main() {
  return test_support::run_gallery<ChartGallery>(
      "chart gallery", test_support::gallery_settings({1240, 700}, kPalette.text));
}
