// The toolkit's gallery: one window showing every core widget, used by hand and by the
// screenshot test under Xvfb.
#include "tests/support/gallery.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui/canvas/canvas.hpp"
#include "ui/pane_grid/pane_grid.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/pick_list.hpp"
#include "ui/widget/space.hpp"
#include "ui/widget/text.hpp"
#include "ui/widget/text_input.hpp"

namespace {

using namespace ui;

constexpr Font kSans = test_fonts::DM_SANS_REGULAR;
constexpr Font kBold = test_fonts::DM_SANS_BOLD;
constexpr Font kIcons = test_fonts::ICONS;
constexpr Color kBackground = Color::rgb8(0x16, 0x1A, 0x23);
constexpr Color kText = Color::rgb8(0xE0, 0xE4, 0xEE);
constexpr Color kAccent = Color::rgb8(0x3B, 0x99, 0xFC);
constexpr Color kMarker = Color::rgb8(0xE0, 0x40, 0x40);
constexpr Color kRising = Color::rgb8(0x2E, 0xCC, 0x71);
constexpr Color kFalling = Color::rgb8(0xC0, 0x39, 0x2B);

// What the widgets report back. Callbacks in view() and pane_view() wrap their value in one of
// these, and update() is where it changes the gallery.
struct Message {
  struct Pressed {};
  struct NameChanged {
    std::string text;
  };
  struct PasswordChanged {
    std::string text;
  };
  struct Dragged {
    pane_grid::DragEvent event;
  };
  struct Resized {
    pane_grid::ResizeEvent event;
  };
  struct IntervalPicked {
    std::string interval;
  };
  std::variant<Pressed, NameChanged, PasswordChanged, Dragged, Resized, IntervalPicked> value;
};

// Kept as the state of a pane; pane_view() chooses the pane's body and title by it.
enum class PaneKind { Chart, Picker };

// The fill grows from 0.2 to 0.4 opacity under the cursor and falls back when pressed, which makes
// the press visible. A disabled button has no fill at all, and its border and text fade to 0.2.
struct PrimaryStyle {
  ButtonStyle active() const { return {{}, kAccent.with_alpha(0.2f), 0, 1, kAccent, kText}; }
  ButtonStyle hovered() const { return {{}, kAccent.with_alpha(0.4f), 0, 1, kAccent, kText}; }
  ButtonStyle pressed() const { return active(); }
  ButtonStyle disabled() const {
    return {{}, std::nullopt, 0, 1, kAccent.with_alpha(0.2f), kText.with_alpha(0.2f)};
  }
};

struct PanelStyle {
  ContainerStyle style() const {
    return {kText, Color::rgb8(0x20, 0x25, 0x31), 4, 1, Color::rgb8(0x3A, 0x40, 0x50)};
  }
};

// Focus shows as a lighter ground with a line in the accent colour; hovering changes nothing.
struct FieldStyle {
  TextInputStyle active() const { return {Color::rgb8(32, 37, 49), 0, 0, Color::TRANSPARENT}; }
  TextInputStyle focused() const { return {Color::rgb8(49, 54, 68), 0, 1, kAccent}; }
  TextInputStyle hovered() const { return active(); }
  Color placeholder_color() const { return Color::rgb8(178, 178, 178, 0.4f); }
  Color value_color() const { return Color::rgb8(178, 178, 178); }
  Color selection_color() const { return Color::rgb8(52, 131, 227, 0.5f); }
};

// A custom widget: a filled circle of a fixed size, with a triangle mesh beside it.
class Marker final : public Widget<Message> {
 public:
  // The width and height given here must agree with the size that layout() returns whatever the
  // limits are, and with the shapes draw() places inside it.
  Length width() const override { return Length(60); }
  Length height() const override { return Length(24); }
  Node layout(Renderer&, const Limits&) override { return Node(Size{60, 24}); }
  MouseInteraction draw(Renderer& r, const Defaults&, Layout layout, Point,
                        const Rectangle&) override {
    Rectangle b = layout.bounds();
    // A square of 24 with a corner radius of 12, half its side, comes out as a circle.
    r.fill_quad({{b.x, b.y, 24, 24}, kMarker, 12, 0, Color::TRANSPARENT});
    auto mesh = std::make_shared<MeshData>();
    // Positions include the widget's corner, as the mesh is not moved into place afterwards. The
    // triangle spans 32 to 60 across, which leaves a gap of 8 beside the circle and ends at the
    // widget's width. Its corners have different colours, so the blend between them is shown as
    // well.
    mesh->vertices = {
        {b.x + 32, b.y + 24, kMarker}, {b.x + 46, b.y, kAccent}, {b.x + 60, b.y + 24, kText}};
    mesh->indices = {0, 1, 2};
    r.draw_mesh(mesh);
    return MouseInteraction::Idle;
  }
  // A constant is enough because the size never changes. If it came to depend on a field, that
  // field would have to be hashed too, or a changed marker could keep its old layout.
  void hash_layout(Hasher& h) const override { h.write(std::string_view("marker")); }
};

// A candle chart drawn once into a cache: wicks as one stroked path, bodies as rectangles.
struct CandleChart {
  // Not owned: points to the gallery's chart member, so the recording outlasts this object, which
  // is made anew with each view.
  canvas::Cache* cache;

  std::vector<canvas::Geometry> draw(Rectangle bounds, Point) {
    // The function captures nothing and the prices are computed, so the picture depends on the
    // frame's size alone and the cache need not be cleared for new data.
    return {cache->draw(bounds.size(), [](canvas::Frame& frame) {
      constexpr int kCandles = 24;
      const float step = frame.width() / kCandles;
      canvas::Path wicks;
      float price = 0.5f;
      for (int i = 0; i < kCandles; ++i) {
        // A repeatable walk: the same candles appear in each run, as a screenshot needs. The sine
        // terms largely cancel out, which keeps the price between about 0.48 and 0.68.
        const float next = price + 0.12f * std::sin(static_cast<float>(i) * 1.3f);
        // Centres the candle in its column and then on half a pixel, so a thin vertical line does
        // not smear over two columns. With a step of 20 the first candle is at floor(10) + 0.5 =
        // 10.5.
        const float x = std::floor((static_cast<float>(i) + 0.5f) * step) + 0.5f;
        // y grows downwards, so the higher price gives the top. At a height of 200 a price of 0.5
        // lies at 200 * (0.9 - 0.3) = 120.
        const float top = frame.height() * (0.9f - 0.6f * std::max(price, next));
        const float bottom = frame.height() * (0.9f - 0.6f * std::min(price, next));
        // The wick reaches 8 beyond the body at both ends. It is only added to the path here and
        // gets drawn after the loop.
        wicks.move_to({x, top - 8}).line_to({x, bottom + 8});
        // At least 2 high, so that a candle without movement still shows. The first is such a
        // case: sin(0) is 0, its open equals its close, and it counts as rising.
        frame.fill_rectangle({x - step * 0.3f, top}, {step * 0.6f, std::max(2.0f, bottom - top)},
                             next >= price ? kRising : kFalling);
        // The close of this candle is the open of the next.
        price = next;
      }
      // One stroke for all the wicks, made after the bodies and therefore lying over them.
      frame.stroke(wicks, canvas::Stroke{}.with_color(kText));
      frame.fill_text({.content = "24 candles",
                       .position = {frame.width() - 6, 6},
                       .color = kText,
                       .size = 14,
                       .horizontal_alignment = HorizontalAlignment::Right});
    })};
  }
};

struct PaneTitleStyle {
  ContainerStyle style() const { return {kText, Color::rgb8(0x2A, 0x30, 0x3E), 0, 0, {}}; }
};

// The chart comes first and the picker second. The ratio of 0.65 is a start value that a Resized
// message replaces.
pane_grid::State<PaneKind> gallery_panes() {
  using Config = pane_grid::Configuration<PaneKind>;
  return pane_grid::State<PaneKind>(Config::split(pane_grid::Axis::Horizontal, 0.65f,
                                                  Config::pane(PaneKind::Chart),
                                                  Config::pane(PaneKind::Picker)));
}

// The program that run_gallery drives: view() builds the widgets from these members, their
// callbacks produce messages, and update() stores the outcome for the next view.
struct Gallery {
  using Flags = std::monostate;
  using Message = ::Message;

  // Widget states are members because the widgets themselves are rebuilt by view(); a state made
  // there would lose focus, cursor or an open list between two views.
  ButtonState primary, disabled;
  TextInputState name_input, password_input;
  std::string name;
  std::string password;
  int presses = 0;
  pane_grid::State<PaneKind> panes = gallery_panes();
  canvas::Cache chart;
  PickListState interval_list;
  // One of the choices that pane_view() offers, so the list starts with a selection.
  std::optional<std::string> interval = "1H";

  static std::pair<Gallery, Command<Message>> create(Flags) {
    return {Gallery{}, Command<Message>::none()};
  }
  std::string title() const { return "Toolkit gallery"; }
  Mode mode() const { return Mode::Windowed; }
  double scale_factor() const { return 1.0; }
  Color background_color() const { return kBackground; }
  Subscription<Message> subscription() const { return {}; }

  Command<Message> update(Message m) {
    // The message was taken by value, so the visitor may move strings out of it. The branches are
    // if constexpr because a member such as text exists in some alternatives only, and an ordinary
    // if would not compile for the others.
    std::visit(
        [&](auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, Message::Pressed>) ++presses;
          if constexpr (std::is_same_v<T, Message::NameChanged>) name = std::move(v.text);
          if constexpr (std::is_same_v<T, Message::PasswordChanged>) password = std::move(v.text);
          if constexpr (std::is_same_v<T, Message::Dragged>) {
            // Other drag events leave the panes as they are; the swap waits for a drop, which
            // names both panes.
            if (const auto* drop = std::get_if<pane_grid::DragEvent::Dropped>(&v.event.value))
              panes.swap(drop->pane, drop->target);
          }
          if constexpr (std::is_same_v<T, Message::Resized>)
            panes.resize(v.event.split, v.event.ratio);
          if constexpr (std::is_same_v<T, Message::IntervalPicked>)
            interval = std::move(v.interval);
        },
        m.value);
    return Command<Message>::none();
  }

  Element<Message> view() {
    auto heading = text("Toolkit gallery").font(kBold).size(26);
    auto sizes = row<Message>({text("Default 16"), text("Sans 20").font(kSans).size(20),
                               text("x G d u").font(kIcons).size(18)})
                     .spacing(20)
                     .align_items(Alignment::Center);
    // The first button's label shows the count that its own message raises. The second is given no
    // on_press, so it has no message to send. The space between them and the marker takes the
    // remaining width and pushes the marker to the right end.
    auto buttons =
        row<Message>(
            {button<Message>(primary, text("Pressed " + std::to_string(presses) + " times"))
                 .on_press(Message{Message::Pressed{}})
                 .padding(10)
                 .style(PrimaryStyle{}),
             button<Message>(disabled, text("Disabled")).padding(10).style(PrimaryStyle{}),
             Space::with_width(Length::Fill), Element<Message>(Marker{})})
            .spacing(10)
            .align_items(Alignment::Center)
            .width(Length::Fill);
    // The fields are shown the strings held by the gallery. An edit arrives as a message with the
    // new text and becomes visible once update() has stored it and the view is built again.
    auto inputs =
        column<Message>(
            {text_input(name_input, "Username", name,
                        [](std::string t) { return Message{Message::NameChanged{std::move(t)}}; })
                 .padding(10)
                 .size(20)
                 .style(FieldStyle{}),
             text_input(
                 password_input, "Password", password,
                 [](std::string t) { return Message{Message::PasswordChanged{std::move(t)}}; })
                 .secure(true)
                 .padding(10)
                 .size(20)
                 .style(FieldStyle{})})
            .spacing(10)
            .width(325);
    // Fills the panel's inner width, 640 less 20 of padding on either side, which is narrow enough
    // to make the text wrap.
    auto wrapped = text(
                       "Long texts wrap at the width of their box; lines break after spaces and "
                       "every line is measured with the font it is drawn in.")
                       .font(kSans)
                       .width(Length::Fill);
    auto panel =
        container<Message>(column<Message>({heading, sizes, buttons, inputs, wrapped}).spacing(20))
            .padding(20)
            .width(Length(640))
            .style(PanelStyle{});
    // In the window of 1240 x 700 the padding leaves 1200 across; the panel's 640 and the spacing
    // of 20 leave 540 for the panes. The row's 600 is centred, with 50 above and below.
    return container<Message>(row<Message>({panel, pane_view()}).spacing(20).height(Length(600)))
        .width(Length::Fill)
        .height(Length::Fill)
        .padding(20)
        .center_y();
  }

  // Toolkit II: a pane grid holding a canvas chart and a pick list.
  Element<Message> pane_view() {
    // Builds the content for one pane from its kind. It captures the gallery itself, since the
    // chart's cache, the list's state and the picked interval must be the lasting members and not
    // copies.
    auto content = [this](pane_grid::Pane, PaneKind& kind, std::optional<pane_grid::Focus>) {
      Element<Message> body =
          kind == PaneKind::Chart
              ? Element<Message>(canvas::canvas<Message>(CandleChart{&chart}))
              : Element<Message>(
                    container<Message>(PickList<Message, std::string>(
                                           interval_list, {"1m", "5m", "15m", "1H", "4H", "1D"},
                                           interval,
                                           [](std::string s) {
                                             return Message{Message::IntervalPicked{std::move(s)}};
                                           })
                                           .width(Length::Fill)
                                           .padding(8))
                        .padding(10)
                        .width(Length::Fill));
      auto title = text(kind == PaneKind::Chart ? "Chart" : "Interval").font(kSans);
      return pane_grid::Content<Message>(std::move(body))
          .title_bar(
              pane_grid::TitleBar<Message>(std::move(title)).padding(5).style(PaneTitleStyle{}))
          .style(PanelStyle{});
    };
    // Drags and resizes are only reported here; the panes change when update() applies the message
    // to the same state.
    return pane_grid::PaneGrid<Message>(panes, content)
        .spacing(8)
        .on_drag([](pane_grid::DragEvent e) { return Message{Message::Dragged{e}}; })
        .on_resize(10, [](pane_grid::ResizeEvent e) { return Message{Message::Resized{e}}; });
  }
};

}  // namespace

// The numbers in view() are chosen against this window size, so a change here shifts the layout
// that the screenshot shows.
int main() {
  return test_support::run_gallery<Gallery>("gallery",
                                            test_support::gallery_settings({1240, 700}, kText));
}
