/*
 * Turns the window's close event into a CloseRequested message for the application. Starting the
 * recipe subscribes to the event bus, and the Running it returns owns that connection, so the
 * subscription is held as long as the handle.
 */
#include "src/app/close_requests.hpp"

#include <memory>

namespace app {

namespace {

class Running final : public ui::RunningRecipe {
 public:
  explicit Running(std::unique_ptr<ui::EventBus::Connection> connection)
      : connection_(std::move(connection)) {}

 private:
  std::unique_ptr<ui::EventBus::Connection> connection_;
};

class CloseRequests final : public ui::Recipe<Message> {
 public:
  // A constant, so recipes from separate close_requests calls hash alike.
  void hash(ui::Hasher& h) const override {
    h.write(std::uint64_t{0x636c6f7365});  // "close"
  }
  std::unique_ptr<ui::RunningRecipe> start(ui::RecipeContext& c,
                                           std::function<void(Message)> emit) override {
    auto connection =
        c.events.subscribe([emit = std::move(emit)](const ui::Event& event, ui::Status) {
          // Other events, including other window events, produce no message.
          const auto* w = std::get_if<ui::window::Event>(&event);
          if (w && std::holds_alternative<ui::window::CloseRequested>(*w))
            emit(Message{Message::CloseRequested{}});
        });
    return std::make_unique<Running>(std::move(connection));
  }
};

}  // namespace

ui::Subscription<Message> close_requests() {
  return ui::Subscription<Message>::from_recipe(std::make_shared<CloseRequests>());
}

}  // namespace app
