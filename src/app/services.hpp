#pragma once
// Everything App::update reaches outside the App through: the credential store, the web
// requests, the settings file, the browser and the clocks. The program passes the live ones;
// tests pass recorders.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "data/dashboard/local.hpp"
#include "data/environment.hpp"
#include "data/identity.hpp"
#include "src/app/message.hpp"
#include "ui/command.hpp"

namespace app {

class Services {
 public:
  virtual ~Services() = default;

  // Each answers with the message named.
  // The stored session, read off the main thread: a slow keyring never holds up the window.
  virtual ui::Command<Message> load_token() = 0;                      // SessionLoaded
  virtual ui::Command<Message> save_token(session::Token token) = 0;  // SessionStored
  virtual ui::Command<Message> delete_token() = 0;                    // SessionDeleted
  virtual ui::Command<Message> fetch_permissions(session::Token token,
                                                 Generation generation) = 0;  // Authorized
  virtual ui::Command<Message> recheck_permissions(data::ClientIdentity identity,
                                                   Generation generation) = 0;  // Reauthorized
  virtual ui::Command<Message> fetch_theme(data::ClientIdentity identity,
                                           Generation generation) = 0;  // ThemeFetched
  virtual ui::Command<Message> send_event(data::ClientIdentity identity,
                                          std::optional<std::uint64_t> session_duration) = 0;
  virtual ui::Command<Message> save_settings(dashboard::Local local) = 0;  // SettingsSaved
  virtual void open_download_page() = 0;
  // Opens a link in the browser without waiting.
  virtual void open_url(std::string_view url) = 0;

  virtual std::int64_t unix_seconds_now() = 0;
  virtual std::chrono::steady_clock::time_point monotonic_now() = 0;
  virtual const data::environment::Addresses& addresses() const = 0;
};

// The real services against the given addresses.
std::shared_ptr<Services> live_services(data::environment::Addresses addresses);

}  // namespace app
