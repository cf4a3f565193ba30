// Log out against the local service: the edit made just before it is stored there, and a save
// that never ends keeps the sign-out waiting no longer than a window close.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/dashboard/starting_dashboard.hpp"
#include "src/app/app.hpp"
#include "tests/app/fake_services.hpp"
#include "tests/sim/signed_in_suite.hpp"
#include "tests/sim/sim_client.hpp"
#include "tests/sim/sim_identity.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/sim_process.hpp"
#include "ui/testing/effects.hpp"

namespace app {
namespace {

using D = dashboard::DashboardMessage;
using namespace std::chrono_literals;

class LogOutAgainstTheService : public sim_test::SignedInSuite {
 protected:
  void SetUp() override {
    sim_->reset();
    sim_->post("/_sim/settings", R"({"username":"demo","dashboard":null,"main":null})");
    services->where = {sim_->api_base(), sim_->web_base(), sim_->stream_endpoint()};
  }

  static nlohmann::json stored_dashboard() {
    return sim_test::json_of(sim_->get("/_sim/settings?username=demo"))["dashboard"];
  }

  // The dashboard loaded with the starting board, then one edit, as a user makes it just before
  // pressing Log out. Returns what the board now saves.
  dashboard::Dashboard edited_board(App& a) {
    a.screen.value = Screen::Dashboard{*identity_, a.dashboard_screen()};
    auto& screen = std::get<Screen::Dashboard>(a.screen.value).dashboard;
    // The screen stamps its edits on the services' clock; it reads the real one here, which the
    // stamps of the load and of the save are taken on.
    services->monotonic = std::chrono::steady_clock::now();
    a.update({Message::Dashboard{D{D::Loaded{dashboard::LoadedDashboard{
        nullptr, {}, dashboard::starting_dashboard(std::nullopt), services->monotonic}}}}});
    services->monotonic = std::chrono::steady_clock::now();
    a.update({Message::Dashboard{D{D::ScaleUp{}}}});
    return screen.to_dashboard();
  }

  // Runs the commands as the runner does, feeding every answer back to the App, until it has
  // signed out (or the limit passes).
  bool signed_out_after(App& a, ui::Command<Message> first, std::chrono::nanoseconds advance = {}) {
    effects.start(std::move(first));
    if (advance.count() > 0) effects.advance(advance);
    return test_support::eventually(10s, [&] {
      effects.settle();
      for (auto& m : effects.take()) effects.start(a.update(std::move(m)));
      return std::holds_alternative<Screen::Session>(a.screen.value);
    });
  }

  std::shared_ptr<test::RecordingServices> services = std::make_shared<test::RecordingServices>();
  ui::test::Effects<Message> effects;
};

TEST_F(LogOutAgainstTheService, TheEditMadeJustBeforeLogOutIsStored) {
  App a = App::create({dashboard::Local{}, services}).first;
  const dashboard::Dashboard expected = edited_board(a);
  ASSERT_TRUE(signed_out_after(a, a.update({Message::Dashboard{D{D::LogOut{}}}})));
  EXPECT_EQ(stored_dashboard(), expected.serialize());
  EXPECT_EQ(services->calls.back(), "delete_token");
}

TEST_F(LogOutAgainstTheService, ASaveThatNeverEndsIsWaitedForAsLongAsAClose) {
  sim_->set_faults(R"({"routes":[{"path":"/user/settings","method":"POST","stall":true}]})");
  App a = App::create({dashboard::Local{}, services}).first;
  edited_board(a);
  auto command = a.update({Message::Dashboard{D{D::LogOut{}}}});
  ASSERT_TRUE(std::holds_alternative<Screen::Dashboard>(a.screen.value));
  ASSERT_TRUE(signed_out_after(a, std::move(command), ui::kCloseGrace));
  EXPECT_EQ(services->calls.back(), "delete_token");
}

}  // namespace
}  // namespace app
