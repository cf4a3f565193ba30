#pragma once
// Services that record what App::update asked for and start nothing.
#include <string>
#include <vector>

#include "src/app/services.hpp"

namespace app::test {

class RecordingServices final : public Services {
 public:
  std::optional<session::Token> stored;  // what the keyring answers: see keyring_answer
  std::vector<std::string> calls;
  std::vector<dashboard::Local> saved;
  std::vector<std::optional<std::uint64_t>> events;
  std::vector<Generation> generations;
  std::vector<std::string> opened;
  std::int64_t unix_now = 1'700'000'000;
  std::chrono::steady_clock::time_point monotonic{std::chrono::hours(10)};
  // Nothing listens on loopback port 1: a request sent there is refused at once, with no name
  // to look up (a lost answer of the name server would hold it for its 5 s time-out).
  data::environment::Addresses where{"http://127.0.0.1:1/v2", "http://127.0.0.1:1",
                                     "ws://127.0.0.1:1"};

  ui::Command<Message> load_token() override { return record("load_token"); }
  ui::Command<Message> save_token(session::Token) override { return record("save_token"); }
  ui::Command<Message> delete_token() override { return record("delete_token"); }
  ui::Command<Message> fetch_permissions(session::Token, Generation g) override {
    generations.push_back(g);
    return record("fetch_permissions");
  }
  ui::Command<Message> recheck_permissions(data::ClientIdentity, Generation g) override {
    generations.push_back(g);
    return record("recheck_permissions");
  }
  ui::Command<Message> fetch_theme(data::ClientIdentity, Generation g) override {
    generations.push_back(g);
    return record("fetch_theme");
  }
  ui::Command<Message> send_event(data::ClientIdentity,
                                  std::optional<std::uint64_t> duration) override {
    events.push_back(duration);
    return record(duration ? "heartbeat" : "boot");
  }
  ui::Command<Message> save_settings(dashboard::Local local) override {
    saved.push_back(local);
    return record("save_settings");
  }
  void open_download_page() override { calls.push_back("open_download_page"); }
  void open_url(std::string_view url) override { opened.emplace_back(url); }
  std::int64_t unix_seconds_now() override { return unix_now; }
  std::chrono::steady_clock::time_point monotonic_now() override { return monotonic; }
  const data::environment::Addresses& addresses() const override { return where; }

  // The answer load_token's task would bring.
  Message keyring_answer() const { return Message{Message::SessionLoaded{stored}}; }

 private:
  // One task that never runs: the tests read the calls, not the results.
  ui::Command<Message> record(std::string name) {
    calls.push_back(std::move(name));
    ui::Command<Message> c;
    c.push([](ui::Runtime&, std::function<void(Message)>) {});
    return c;
  }
};

}  // namespace app::test
