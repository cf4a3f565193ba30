// Saves of the signed-in screen against the local service while it fails them: the attempts back
// off instead of coming every second, and the edit reaches the service once it stores again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/dashboard/starting_dashboard.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "tests/dashboard/recording_effects.hpp"
#include "tests/sim/signed_in_suite.hpp"
#include "tests/sim/sim_client.hpp"
#include "tests/sim/sim_identity.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/sim_process.hpp"
#include "ui/testing/effects.hpp"

namespace dashboard {
namespace {

using namespace std::chrono_literals;
using M = DashboardMessage;

class SavesAgainstTheService : public sim_test::SignedInSuite {
 protected:
  static std::size_t saves_seen() {
    std::size_t saves = 0;
    for (const auto& request : sim_test::json_of(sim_->get("/_sim/requests")))
      saves += request["method"] == "POST" &&
               request["target"].get<std::string>().starts_with("/user/settings");
    return saves;
  }
  static nlohmann::json stored_dashboard() {
    return sim_test::json_of(sim_->get("/_sim/settings?username=demo"))["dashboard"];
  }
};

// The screen loaded with the starting dashboard on a manual clock, whose saves run against the
// service.
struct LoadedScreen {
  explicit LoadedScreen(const test_support::SimProcess& sim, const data::ClientIdentity& identity)
      : identity(identity) {
    effects->where = {sim.api_base(), sim.web_base(), sim.stream_endpoint()};
    // Saves are stamped on the real steady clock, which the ticks below outrun: the screen's
    // clock starts a second back, so that an edit a second later is older than any save's stamp.
    effects->clock = std::chrono::steady_clock::now() - 1s;
    screen.update(identity, M{M::Loaded{LoadedDashboard{
                                nullptr, {}, starting_dashboard(std::nullopt), effects->clock}}});
  }

  // A tick a second later; a save it starts runs against the service and its answer is applied
  // before the next tick, as the runner would.
  void tick() {
    effects->clock += 1s;
    auto out = screen.update(identity, M{M::Tick{effects->clock}});
    if (out.command.empty()) return;
    run.start(std::move(out.command));
    std::vector<M> answers;
    ASSERT_TRUE(test_support::eventually(10s, [&] {
      run.settle();
      answers = run.take();
      return !answers.empty();
    }));
    for (M& answer : answers) screen.update(identity, std::move(answer));
  }

  const data::ClientIdentity& identity;
  std::shared_ptr<testing::RecordingEffects> effects =
      std::make_shared<testing::RecordingEffects>();
  DashboardScreen screen{effects};
  ui::test::Effects<M> run;
};

TEST_F(SavesAgainstTheService, ASaveTheServiceFailsBacksOffAndArrivesOnceItStores) {
  for (const int status : {500, 503}) {
    SCOPED_TRACE(status);
    sim_->reset();
    sim_->post("/_sim/settings", R"({"username":"demo","dashboard":null,"main":null})");
    sim_->set_faults(R"({"routes":[{"path":"/user/settings","method":"POST","status":)" +
                     std::to_string(status) + "}]}");
    LoadedScreen board(*sim_, *identity_);
    ASSERT_TRUE(board.screen.loaded);
    board.effects->clock += 1s;
    board.screen.update(*identity_, M{M::ScaleUp{}});
    const nlohmann::json edited = board.screen.to_dashboard().serialize();

    for (int second = 0; second < 60; ++second) board.tick();
    EXPECT_GE(saves_seen(), 2u);
    EXPECT_LE(saves_seen(), 8u);
    EXPECT_EQ(board.screen.save_refused, status);

    sim_->set_faults("{}");
    for (int second = 0; second < 60 && !board.screen.settled(); ++second) board.tick();
    EXPECT_TRUE(board.screen.settled());
    EXPECT_EQ(stored_dashboard(), edited);
    EXPECT_EQ(board.screen.save_refused, std::nullopt);
  }
}

}  // namespace
}  // namespace dashboard
