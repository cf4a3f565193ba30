#pragma once
// The window's close button as a stream of messages, so that the application can finish its last
// work (the runner keeps going for a bounded grace time while should_exit says no).
#include "src/app/message.hpp"
#include "ui/subscription.hpp"

namespace app {

ui::Subscription<Message> close_requests();

}  // namespace app
