#pragma once
// The signed-out screens' update and key bindings. The update returns the signed-in Token when a
// sign-in has just completed (the application then leaves these screens), and the work to start;
// the work's results come back as SessionMessages.
#include <optional>
#include <string_view>
#include <utility>

#include "data/environment.hpp"
#include "src/session/forms.hpp"
#include "src/session/messages.hpp"
#include "ui/command.hpp"
#include "ui/event.hpp"

namespace session {

struct Update {
  std::optional<Token> token;
  ui::Command<SessionMessage> command;
};

// Where the update reaches outside: the service the requests go to, and the browser for the
// terms page. The application answers through its services; tests pass recorders.
class SessionEffects {
 public:
  virtual ~SessionEffects() = default;

  virtual const data::environment::Addresses& addresses() const = 0;
  // Opens a link in the browser without waiting.
  virtual void open_url(std::string_view url) = 0;
};

Update update(SessionScreen& screen, SessionMessage message, SessionEffects& effects);

// Key presses only, modifiers ignored: the main Enter and Tab (Shift+Tab too); nothing else.
std::optional<SignInMessage> sign_in_key_binding(const ui::keyboard::Event& event);
std::optional<CreateAccountMessage> create_account_key_binding(const ui::keyboard::Event& event);

}  // namespace session
