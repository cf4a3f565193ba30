// Every template of the toolkit, instantiated with a message type of its own. The toolkit's code is
// mostly templates, and a template's body is compiled and analysed (scripts/check-tidy) only where
// something instantiates it: the application uses some widgets with some message types and none
// with others. Nothing here runs; it only has to compile.
#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ui/canvas/canvas.hpp"
#include "ui/command.hpp"
#include "ui/coroutine_subscription.hpp"
#include "ui/element.hpp"
#include "ui/pane_grid/pane_grid.hpp"
#include "ui/perform.hpp"
#include "ui/run.hpp"
#include "ui/subscription.hpp"
#include "ui/testing/effects.hpp"
#include "ui/testing/harness.hpp"
#include "ui/user_interface.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/checkbox.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/menu.hpp"
#include "ui/widget/pick_list.hpp"
#include "ui/widget/reveal.hpp"
#include "ui/widget/scrollable.hpp"
#include "ui/widget/slider.hpp"
#include "ui/widget/space.hpp"
#include "ui/widget/text.hpp"
#include "ui/widget/text_input.hpp"
#include "ui/widget/wrapper.hpp"

namespace ui_template_instances {

// A message that owns memory, so that copies and moves of messages are real work.
struct Message {
  std::string text;
};
// The type a parent lifts the messages to.
struct Outer {
  // A type of its own, not an alias of Message: a map that passed the message through unchanged
  // would not compile.
  Message inner;
};

// A canvas program with every optional part.
struct Program {
  // draw and mouse_interaction are const and update is not, so a program may change its own state
  // only when an event arrives. With no message to send, update returns an empty optional next to
  // the status.
  std::vector<ui::canvas::Geometry> draw(ui::Rectangle, ui::Point) const { return {}; }
  std::pair<ui::Status, std::optional<Message>> update(const ui::Event&, ui::Rectangle, ui::Point) {
    return {ui::Status::Ignored, std::nullopt};
  }
  ui::MouseInteraction mouse_interaction(ui::Rectangle, ui::Point) const {
    return ui::MouseInteraction::Idle;
  }
};

// What the grid keeps for each pane. The close button's state lives here, so it stays with its
// pane while the view is built again.
struct Pane {
  ui::ButtonState close;
};

}  // namespace ui_template_instances

namespace instances = ui_template_instances;
using M = instances::Message;

// Whole classes: every member function that is not itself a template.
template class ui::Element<M>;
// An explicit instantiation has to stand in a namespace that encloses its template. That is why
// ui_template_instances is closed above and opened again below: inside it, these lines would be
// ill-formed.
template class ui::Shell<M>;
template class ui::OverlayElement<M>;
template class ui::UserInterface<M>;
template class ui::Button<M>;
template class ui::Checkbox<M>;
template class ui::Container<M>;
// The axis is a template argument, so a row and a column are two separate classes and each needs
// its own line.
template class ui::Flex<M, ui::flex::Axis::Horizontal>;
template class ui::Flex<M, ui::flex::Axis::Vertical>;
template class ui::Menu<M>;
template class ui::PickList<M, std::string>;
template class ui::Reveal<M>;
template class ui::Scrollable<M>;
template class ui::Slider<M>;
template class ui::TextInput<M>;
template class ui::Wrapper<M>;
// Text and Space are not templates and know no message type; Leaf is the template that joins them
// with one, so it is instantiated for both.
template class ui::detail::Leaf<M, ui::Text>;
template class ui::detail::Leaf<M, ui::Space>;
template class ui::canvas::Canvas<M, instances::Program>;
template class ui::pane_grid::PaneGrid<M>;
template class ui::pane_grid::Content<M>;
template class ui::pane_grid::TitleBar<M>;
// State depends on what a pane holds and not on the message type, so it gets Pane where its
// neighbours get M.
template class ui::pane_grid::State<instances::Pane>;
template class ui::Command<M>;
template class ui::Subscription<M>;
template class ui::SubscriptionTracker<M>;
template class ui::CoroutineRecipe<M>;
template class ui::detail::MessageQueue<M>;
template class ui::test::Harness<M>;
template class ui::test::Effects<M>;

namespace ui_template_instances {

// Plain functions, because the subscriptions below are given their addresses. Both return an
// optional, so an event may yield no message.
std::optional<Message> on_key(const ui::keyboard::Event&) { return std::nullopt; }
std::optional<Message> on_mouse(const ui::mouse::Event&, ui::Modifiers) { return std::nullopt; }
// One coroutine with a result and one without: perform calls its mapper with the int in the first
// case and with nothing in the second.
boost::asio::awaitable<int> answer() { co_return 42; }
// The co_return is what makes this body a coroutine. Without it the function would be an ordinary
// one that ends without returning its awaitable.
boost::asio::awaitable<void> nothing() { co_return; }

// The factories, style setters, mappers and constructor templates: what the explicit
// instantiations above leave out.
ui::Element<Outer> view(ui::pane_grid::State<Pane>& grid, ui::TextInputState& input,
                        ui::PickListState& pick, ui::SliderState& slider,
                        ui::ScrollableState& scroll) {
  // Takes the message by value and moves it on, so the string is handed over and not copied a
  // second time.
  auto lift = [](Message m) { return Outer{std::move(m)}; };
  // Two types named Pane meet in this callback: the qualified one is the grid's own, the plain one
  // is the struct above with the button state.
  auto panes = ui::pane_grid::pane_grid<M>(
      grid, [](ui::pane_grid::Pane, Pane& pane, std::optional<ui::pane_grid::Focus>) {
        // The message type is not written out here: button takes it from the Element<M> it is
        // given. The result then converts to an Element<M>, which controls receives below.
        ui::Element<M> close = ui::button(pane.close, ui::Element<M>(ui::text("x")))
                                   .on_press(Message{"close"})
                                   .style(ui::DefaultButtonStyle{});
        return ui::pane_grid::Content<M>(ui::Element<M>(ui::space(ui::Length::Fill)))
            .title_bar(ui::pane_grid::TitleBar<M>(ui::Element<M>(ui::text("pane")))
                           .controls(std::move(close))
                           .style(ui::DefaultContainerStyle{}))
            .style(ui::DefaultContainerStyle{});
      });
  // The entries are of different widget types and each converts to Element<M> in the braces. The
  // style setters are called on the widgets themselves, before that conversion, as an Element no
  // longer shows which widget it holds.
  ui::Element<M> body = ui::column<M>({
      ui::text_input(input, "name", "", [](std::string text) { return Message{std::move(text)}; })
          .style(ui::DefaultTextInputStyle{}),
      ui::pick_list<M, std::string>(pick, {"a", "b"}, std::nullopt,
                                    [](std::string s) { return Message{std::move(s)}; })
          .style(ui::DefaultPickListStyle{}),
      ui::slider<M>(slider, 0, 1, 0.5F, [](float) { return Message{"slid"}; })
          .style(ui::DefaultSliderStyle{}),
      ui::checkbox<M>(false, "on", [](bool) { return Message{"toggled"}; })
          .style(ui::DefaultCheckboxStyle{}),
      ui::canvas::canvas<M>(Program{}),
      ui::scrollable<M>(scroll).push(std::move(panes)).style(ui::DefaultScrollbarStyle{}),
  });
  // The overlay is not part of the element returned. It is built from the pick list's own menu
  // state and mapped so that menu_overlay and the overlay's map are compiled too.
  auto overlay =
      ui::menu_overlay<M>({0, 0}, ui::Menu<M>(
                                      pick.menu, std::vector<std::string>{"a"}, pick.hovered,
                                      [](std::size_t) { return std::optional<Message>(); }, 100));
  (void)std::move(overlay).map(lift);
  // All that is inside speaks Message; the one map at the outermost element turns the whole tree
  // into an Element<Outer>.
  return ui::Element<M>(
             ui::container<M>(ui::row<M>({std::move(body), ui::Element<M>(ui::text("end"))}))
                 .style(ui::DefaultContainerStyle{}))
      .map(lift);
}

ui::Command<Outer> commands() {
  auto lift = [](Message m) { return Outer{std::move(m)}; };
  // Both commands end in the same message type, whatever their coroutines return, and so fit in
  // one batch: the int 42 would become the text "42".
  auto performed = ui::Command<M>::batch(
      {ui::Command<M>::perform(answer(), [](int n) { return Message{std::to_string(n)}; }),
       ui::Command<M>::perform(nothing(), [] { return Message{"done"}; })});
  return std::move(performed).map(lift);
}

ui::Subscription<Outer> subscriptions() {
  auto lift = [](Message m) { return Outer{std::move(m)}; };
  // The four sources share one message type, so a single map after the batch lifts them all.
  return ui::Subscription<M>::batch(
             {ui::keyboard_subscription<M>(&on_key), ui::form_keyboard_subscription<M>(&on_key),
              ui::mouse_subscription<M>(&on_mouse),
              ui::coroutine_subscription<M>(
                  1, [](std::function<void(M)>) -> boost::asio::awaitable<void> { co_return; })})
      .map(lift);
}

}  // namespace ui_template_instances
