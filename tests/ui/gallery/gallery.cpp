// The toolkit's gallery: one window showing every core widget, used by hand and by the
// screenshot test under Xvfb.
#include <cstdio>
#include <cstring>

#include "assets/embedded.hpp"
#include "ui/run.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/space.hpp"
#include "ui/widget/text.hpp"
#include "ui/widget/text_input.hpp"

namespace {

using namespace ui;

constexpr Font kSans{"DM Sans Regular"};
constexpr Font kBold{"DM Sans Bold"};
constexpr Font kIcons{"Icons"};
constexpr Color kBackground = Color::rgb8(0x16, 0x1A, 0x23);
constexpr Color kText = Color::rgb8(0xE0, 0xE4, 0xEE);
constexpr Color kAccent = Color::rgb8(0x3B, 0x99, 0xFC);
constexpr Color kMarker = Color::rgb8(0xE0, 0x40, 0x40);

struct Message {
  struct Pressed {};
  struct NameChanged {
    std::string text;
  };
  struct PasswordChanged {
    std::string text;
  };
  std::variant<Pressed, NameChanged, PasswordChanged> value;
};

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
  Length width() const override { return Length(60); }
  Length height() const override { return Length(24); }
  Node layout(Renderer&, const Limits&) override { return Node(Size{60, 24}); }
  MouseInteraction draw(Renderer& r, const Defaults&, Layout layout, Point,
                        const Rectangle&) override {
    Rectangle b = layout.bounds();
    r.fill_quad({{b.x, b.y, 24, 24}, kMarker, 12, 0, Color::TRANSPARENT});
    auto mesh = std::make_shared<MeshData>();
    mesh->vertices = {{b.x + 32, b.y + 24, kMarker}, {b.x + 46, b.y, kAccent}, {b.x + 60, b.y + 24, kText}};
    mesh->indices = {0, 1, 2};
    r.draw_mesh(mesh);
    return MouseInteraction::Idle;
  }
  void hash_layout(Hasher& h) const override { h.write(std::string_view("marker")); }
};

struct Gallery {
  using Flags = std::monostate;
  using Message = ::Message;

  ButtonState primary, disabled;
  TextInputState name_input, password_input;
  std::string name;
  std::string password;
  int presses = 0;

  static std::pair<Gallery, Command<Message>> create(Flags) { return {Gallery{}, Command<Message>::none()}; }
  std::string title() const { return "Toolkit gallery"; }
  Mode mode() const { return Mode::Windowed; }
  double scale_factor() const { return 1.0; }
  Color background_color() const { return kBackground; }
  Subscription<Message> subscription() const { return {}; }

  Command<Message> update(Message m) {
    std::visit([&](auto& v) {
      using T = std::decay_t<decltype(v)>;
      if constexpr (std::is_same_v<T, Message::Pressed>) ++presses;
      if constexpr (std::is_same_v<T, Message::NameChanged>) name = std::move(v.text);
      if constexpr (std::is_same_v<T, Message::PasswordChanged>) password = std::move(v.text);
    }, m.value);
    return Command<Message>::none();
  }

  Element<Message> view() {
    auto heading = text("Toolkit gallery").font(kBold).size(26);
    auto sizes = row<Message>({text("Default 16"), text("Sans 20").font(kSans).size(20),
                               text("x G d u").font(kIcons).size(18)})
                     .spacing(20)
                     .align_items(Alignment::Center);
    auto buttons = row<Message>({button<Message>(primary, text("Pressed " + std::to_string(presses) + " times"))
                                     .on_press(Message{Message::Pressed{}})
                                     .padding(10)
                                     .style(PrimaryStyle{}),
                                 button<Message>(disabled, text("Disabled")).padding(10).style(PrimaryStyle{}),
                                 Space::with_width(Length::Fill), Element<Message>(Marker{})})
                       .spacing(10)
                       .align_items(Alignment::Center)
                       .width(Length::Fill);
    auto inputs = column<Message>(
                      {text_input(name_input, "Username", name,
                                  [](std::string t) { return Message{Message::NameChanged{std::move(t)}}; })
                           .padding(10)
                           .size(20)
                           .style(FieldStyle{}),
                       text_input(password_input, "Password", password,
                                  [](std::string t) { return Message{Message::PasswordChanged{std::move(t)}}; })
                           .secure(true)
                           .padding(10)
                           .size(20)
                           .style(FieldStyle{})})
                      .spacing(10)
                      .width(325);
    auto wrapped = text("Long texts wrap at the width of their box; lines break after spaces and "
                        "every line is measured with the font it is drawn in.")
                       .font(kSans)
                       .width(Length::Fill);
    auto panel = container<Message>(column<Message>({heading, sizes, buttons, inputs, wrapped}).spacing(20))
                     .padding(20)
                     .width(Length(640))
                     .style(PanelStyle{});
    return container<Message>(panel).width(Length::Fill).height(Length::Fill).center_x().center_y();
  }
};

}  // namespace

int main() {
  Settings<std::monostate> settings;
  settings.window.size = {900, 640};
  settings.window.min_size = Size{426, 240};
  settings.window.icon = WindowIcon{32, 32, assets::window_icon()};
  settings.fonts = {{Font::DEFAULT, assets::iosevka()},
                    {kSans, assets::dm_sans_regular()},
                    {kBold, assets::dm_sans_bold()},
                    {kIcons, assets::icons()}};
  settings.default_text_color = kText;
  auto result = run<Gallery>(std::move(settings));
  if (!result) {
    std::fprintf(stderr, "gallery: %s\n", result.error().message.c_str());
    return 1;
  }
  return 0;
}
