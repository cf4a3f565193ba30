/*
 * Turns what the App asks for into commands: each pairs a task with a function that wraps the
 * task's outcome in a Message, so the outcome comes back through App::update instead of a return
 * value. The browser calls and the clocks act at once and yield no message. The addresses, set at
 * construction, are the one piece of state kept here; what ties a permission or theme answer to
 * its session is the generation captured in its callback.
 */
#include "src/app/services.hpp"

#include <cstdio>

#include "data/request.hpp"
#include "data/session/permissions.hpp"
#include "data/session/token_store.hpp"
#include "platform/open_url.hpp"
#include "src/analytics/analytics.hpp"
#include "src/theme/fetch.hpp"
#include "ui/perform.hpp"
#include "ui/runtime/asio.hpp"

namespace app {

namespace {

// A check's Token, once admitted, becomes the identity the App keeps (name, version, Token).
PermissionResult to_identity(std::expected<session::Token, session::PermissionError> result) {
  // A refusal or failure passes through unchanged, so the App still learns the cause from the
  // message.
  if (!result) return std::unexpected(std::move(result.error()));
  return data::ClientIdentity{std::string(session::kApplicationName),
                              std::string(session::kApplicationVersion), std::move(*result)};
}

// A failed write is said, or the next start silently forgets the window and the last sign-in;
// the error names the file and the cause, never what was to be written.
Message settings_saved(std::expected<void, dashboard::IoError> written) {
  if (!written)
    std::fprintf(stderr, "Error: settings not saved: %s\n", written.error().message.c_str());
  // A failed write is answered with the same message: SettingsSaved says that the write has ended,
  // not that it succeeded.
  return Message{Message::SettingsSaved{}};
}

class LiveServices final : public Services {
 public:
  explicit LiveServices(data::environment::Addresses addresses)
      : addresses_(std::move(addresses)) {}

  ui::Command<Message> load_token() override {
    // The load is a plain blocking function, so it is wrapped in ui::blocking; the save and the
    // removal below go to perform as they are.
    return ui::Command<Message>::perform(ui::blocking([] { return session::token::load(); }),
                                         [](std::optional<session::Token> token) {
                                           // An empty optional is sent on too, so the App gets its
                                           // answer even when no session is stored.
                                           return Message{Message::SessionLoaded{std::move(token)}};
                                         });
  }

  ui::Command<Message> save_token(session::Token token) override {
    return ui::Command<Message>::perform(session::token::save(std::move(token)),
                                         [](session::token::SaveOutcome outcome) {
                                           return Message{Message::SessionStored{outcome}};
                                         });
  }
  ui::Command<Message> delete_token() override {
    return ui::Command<Message>::perform(session::token::remove(),
                                         [] { return Message{Message::SessionDeleted{}}; });
  }
  // The generation is captured by value because the answer comes long after this call has
  // returned. A check started in generation 3 still answers with 3 when generation 4 is current,
  // which lets the App tell that it is stale.
  ui::Command<Message> fetch_permissions(session::Token token, Generation generation) override {
    return ui::Command<Message>::perform(
        session::fetch_permissions(addresses_, std::move(token)), [generation](auto result) {
          return Message{Message::Authorized{generation, to_identity(std::move(result))}};
        });
  }
  ui::Command<Message> recheck_permissions(data::ClientIdentity identity,
                                           Generation generation) override {
    // Of the identity, the Token alone goes into the check. On success to_identity builds a fresh
    // identity from the application's constants and the Token in the result, so nothing else of
    // the one passed in survives.
    return ui::Command<Message>::perform(
        session::recheck_permissions(addresses_, std::move(identity.token)),
        [generation](auto result) {
          return Message{Message::Reauthorized{generation, to_identity(std::move(result))}};
        });
  }
  ui::Command<Message> fetch_theme(data::ClientIdentity identity, Generation generation) override {
    return ui::Command<Message>::perform(
        theme::fetch(addresses_, std::move(identity)), [generation](auto result) {
          return Message{Message::ThemeFetched{generation, std::move(result)}};
        });
  }
  // Takes no generation: AnalyticsSent carries just the result, so its answer cannot be tied to a
  // session.
  ui::Command<Message> send_event(data::ClientIdentity identity,
                                  std::optional<std::uint64_t> session_duration) override {
    return ui::Command<Message>::perform(
        analytics::send_event(addresses_, std::move(identity), session_duration),
        [](auto result) { return Message{Message::AnalyticsSent{std::move(result)}}; });
  }
  ui::Command<Message> save_settings(dashboard::Local local) override {
    return ui::Command<Message>::perform(dashboard::Local::save(local), &settings_saved);
  }
  void open_download_page() override {
    auto url = data::request::join_url(addresses_.web_base, "/apps/desktop/download");
    // When the address cannot be joined, nothing is opened and no message or error tells of it.
    if (url) open_url(url->text);
  }
  void open_url(std::string_view url) override { platform::open_url(url); }

  std::int64_t unix_seconds_now() override {
    using namespace std::chrono;
    // The cast drops the fraction: 12.9 seconds become 12. This is wall-clock time, which can jump
    // when the system clock is set; intervals belong to monotonic_now.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  }
  std::chrono::steady_clock::time_point monotonic_now() override {
    return std::chrono::steady_clock::now();
  }
  // The reference points into this object, so it must not outlive the services.
  const data::environment::Addresses& addresses() const override { return addresses_; }

 private:
  data::environment::Addresses addresses_;
};

}  // namespace

std::shared_ptr<Services> live_services(data::environment::Addresses addresses) {
  return std::make_shared<LiveServices>(std::move(addresses));
}

}  // namespace app
