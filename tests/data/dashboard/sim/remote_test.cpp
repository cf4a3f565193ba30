// Loading and saving the dashboard against the local service's settings buckets.
#include "data/dashboard/remote.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include "data/dashboard/starting_dashboard.hpp"
#include "data/environment.hpp"
#include "tests/sim/sim_client.hpp"
#include "tests/sim/sim_identity.hpp"
#include "tests/support/run_task.hpp"
#include "tests/support/sim_process.hpp"

namespace dashboard {
namespace {

namespace asio = boost::asio;
using data::RequestError;

using test_support::run;

// One simulated service process serves the whole suite, and SetUp puts it back to a known state
// before each test. Tests pass addresses_ and identity_ to the fetch and save tasks, then judge
// the outcome from the result, from stored() and from the request log that targets() reads.
class Remote : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process has to be running first: the addresses are read from it, and the identity comes
    // from signing in to it.
    sim_ = new test_support::SimProcess({"--quiet", "--demo-mfa", "none"});
    addresses_ = new data::environment::Addresses{sim_->api_base(), sim_->web_base(),
                                                  sim_->stream_endpoint()};
    identity_ = new data::ClientIdentity(sim_test::identity_of(sim_test::signed_in(*sim_)));
  }
  static void TearDownTestSuite() {
    delete addresses_;
    delete identity_;
    delete sim_;
  }
  void SetUp() override {
    sim_->reset();
    // A reset alone would not be enough here. The buckets survive it, as
    // SaveStoresTheWrittenDashboard shows by resetting after its save and still loading the
    // dashboard back. Writing null to both buckets keeps one test's dashboard and watch list out
    // of the next.
    sim_->post("/_sim/settings", R"({"username":"demo","dashboard":null,"main":null})");
  }

  // The stored buckets of the demo account.
  static nlohmann::json stored() {
    return sim_test::json_of(sim_->get("/_sim/settings?username=demo"));
  }
  // The targets of the requests the service received, in order.
  static std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& request : sim_test::json_of(sim_->get("/_sim/requests")))
      out.push_back(request["method"].get<std::string>() + " " +
                    request["target"].get<std::string>());
    return out;
  }
  static void answer_dashboard_bucket(std::string_view body, int status = 200) {
    // The route names the path without its query. The main bucket is requested with a slash before
    // the query, so its path is "/user/settings/" and this answer leaves it alone.
    nlohmann::json fault = {{"path", "/user/settings"},
                            {"method", "GET"},
                            {"status", status},
                            {"body", std::string(body)}};
    // The inner braces around fault make a one-element array, the list of routes the service
    // expects.
    sim_->set_faults(nlohmann::json{{"routes", {fault}}}.dump());
  }

  // Static because the suite-level functions create and delete them. They are pointers so that the
  // process starts when the suite runs, not while the program initialises its globals.
  static test_support::SimProcess* sim_;
  static data::ClientIdentity* identity_;
  static data::environment::Addresses* addresses_;
};

test_support::SimProcess* Remote::sim_ = nullptr;
data::ClientIdentity* Remote::identity_ = nullptr;
data::environment::Addresses* Remote::addresses_ = nullptr;

// Compared with the log as whole strings, so the slash before the query, the order of the
// parameters and the method are all part of what is checked.
constexpr std::string_view kLoad = "GET /user/settings?bucket=native";
constexpr std::string_view kMain = "GET /user/settings/?bucket=main";
constexpr std::string_view kSave = "POST /user/settings?bucket=native&keyPath=dashboard";

// The first market of the "Tickers" board tells which id list it was built from.
std::optional<std::uint64_t> first_ticker(const Dashboard& d) {
  // Follows the first branch of each split down to the leftmost leaf, which is where the first id
  // goes. A leaf that is no ticker gives nullopt, which is how a board built from an empty list
  // looks.
  const Content* node = &d.boards.next.at(1).content;
  while (auto* s = std::get_if<Content::Split>(&node->value)) node = &*s->a;
  auto* ticker = std::get_if<Module::Ticker>(&std::get<Content::Module>(node->value).module.value);
  if (!ticker) return std::nullopt;
  return ticker->market.value;
}

// Four ways of having no dashboard: a null bucket, an empty one, a null entry and a bucket with
// only other keys. They all count as "none stored" and not as errors.
TEST_F(Remote, WithoutAStoredDashboardTheStartingOneIsBuiltAndNotSaved) {
  for (std::string_view reply : {"null", "{}", R"({"dashboard":null})", R"({"other":[1]})"}) {
    SCOPED_TRACE(reply);
    sim_->reset();
    answer_dashboard_bucket(reply);
    auto loaded = run(fetch_dashboard(*addresses_, *identity_));
    ASSERT_TRUE(loaded) << reply;
    EXPECT_EQ(loaded->first.boards.selected.name, "Sample Board");
    // SetUp left the main bucket null, so the tickers come from the built-in list, which starts
    // with 579.
    EXPECT_EQ(first_ticker(loaded->first), 579u) << reply;
    // Comparing the whole log shows that the main bucket is asked for after the dashboard bucket,
    // and that no POST follows.
    EXPECT_EQ(targets(), (std::vector<std::string>{std::string(kLoad), std::string(kMain)}));
  }
}

// A missing list and an empty list differ. Null or absent at any level gives the built-in ids,
// while [] is taken as the user's choice and leaves the tickers empty. With [42,43] the first
// ticker shows 42.
TEST_F(Remote, TheWatchListOfTheAccountFillsTheTickers) {
  struct Case {
    std::string_view main;
    std::optional<std::uint64_t> first;
  };
  const Case cases[] = {
      {"null", 579},
      {"{}", 579},
      {R"({"global":null})", 579},
      {R"({"global":{}})", 579},
      {R"({"global":{"watchlist":null}})", 579},
      {R"({"global":{"watchlist":[]}})", std::nullopt},
      {R"({"global":{"watchlist":[42,43]},"theme":"x"})", 42},
  };
  for (auto [main, first] : cases) {
    SCOPED_TRACE(main);
    // The case text is pasted in as raw JSON, so "null" arrives as a JSON null and not as a
    // string.
    sim_->post("/_sim/settings", R"({"username":"demo","main":)" + std::string(main) + "}");
    auto loaded = run(fetch_dashboard(*addresses_, *identity_));
    ASSERT_TRUE(loaded) << main;
    EXPECT_EQ(first_ticker(loaded->first), first) << main;
  }
  // A string, a negative number and a fraction are not market ids. One such entry fails the whole
  // load instead of being skipped or replaced by the built-in list.
  for (std::string_view main :
       {R"({"global":{"watchlist":["42"]}})", R"({"global":{"watchlist":[-1]}})",
        R"({"global":{"watchlist":[1.5]}})"}) {
    sim_->post("/_sim/settings", R"({"username":"demo","main":)" + std::string(main) + "}");
    auto loaded = run(fetch_dashboard(*addresses_, *identity_));
    ASSERT_FALSE(loaded) << main;
    EXPECT_TRUE(loaded.error().is<RequestError::DecodingFailed>()) << main;
  }
  // A repeated key cannot be held in a parsed JSON object, so it is sent as literal body text. The
  // reader has to refuse it instead of picking one of the two values.
  sim_->set_faults(
      R"({"routes":[{"path":"/user/settings/","body":"{\"global\":{},\"global\":{}}"}]})");
  auto twice = run(fetch_dashboard(*addresses_, *identity_));
  ASSERT_FALSE(twice);
  EXPECT_TRUE(twice.error().is<RequestError::DecodingFailed>());
}

TEST_F(Remote, AStoredDashboardIsReturnedAsItIs) {
  Dashboard stored_dashboard = starting_dashboard(std::vector<MarketId>{MarketId{7}});
  // The starting dashboard has an update rate of 5, so with 9 and the single market 7 a freshly
  // built one could not pass the equality check below.
  stored_dashboard.update_rate = 9;
  sim_->post(
      "/_sim/settings",
      nlohmann::json{{"username", "demo"}, {"dashboard", stored_dashboard.serialize()}}.dump());
  auto loaded = run(fetch_dashboard(*addresses_, *identity_));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->first, stored_dashboard);
  // With a dashboard stored, the main bucket is not requested at all.
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(kLoad)});
}

TEST_F(Remote, BrokenOrRefusedLoadsFailWithoutFallingBack) {
  // In order: a repeated key, an empty body, text after the JSON value, and a dashboard of the
  // wrong shape. Treating these as "none stored" would replace the user's dashboard with the
  // starting one.
  for (std::string_view reply : {R"({"dashboard":null,"dashboard":null})", "",
                                 R"({"dashboard":null} x)", R"({"dashboard":{"boards":5}})"}) {
    sim_->reset();
    answer_dashboard_bucket(reply);
    auto loaded = run(fetch_dashboard(*addresses_, *identity_));
    ASSERT_FALSE(loaded) << reply;
    auto* failed = loaded.error().get<RequestError::DecodingFailed>();
    ASSERT_TRUE(failed) << reply;
    // The body arrived whole and is wrong in itself, which sets these cases apart from a dropped
    // connection.
    EXPECT_FALSE(failed->cut_off) << reply;
    // The load stops at the first reply, so the main bucket is not asked for.
    EXPECT_EQ(targets(), std::vector<std::string>{std::string(kLoad)}) << reply;
  }
  sim_->reset();
  // The body "{}" would count as "no dashboard" with status 200, so this shows that the status is
  // judged before the body.
  answer_dashboard_bucket("{}", 401);
  auto refused = run(fetch_dashboard(*addresses_, *identity_));
  ASSERT_FALSE(refused);
  ASSERT_TRUE(refused.error().is<RequestError::Unknown>());
  EXPECT_EQ(refused.error().get<RequestError::Unknown>()->text, "unexpected status");

  // The main bucket failing fails the load although the dashboard bucket answered.
  sim_->set_faults(R"({"routes":[{"path":"/user/settings/","status":500}]})");
  EXPECT_FALSE(run(fetch_dashboard(*addresses_, *identity_)));
}

// A reply the connection ends mid-body is a cut-off read, not a dashboard that does not read: the
// load keeps the stored session for it.
TEST_F(Remote, AReplyCutOffMidBodyIsACutOffRead) {
  for (std::string_view drop : {"mid_body", "after_head"}) {
    SCOPED_TRACE(drop);
    sim_->reset();
    nlohmann::json fault = {{"path", "/user/settings"}, {"method", "GET"}, {"drop", drop}};
    sim_->set_faults(nlohmann::json{{"routes", {fault}}}.dump());
    auto loaded = run(fetch_dashboard(*addresses_, *identity_));
    ASSERT_FALSE(loaded);
    auto* failed = loaded.error().get<RequestError::DecodingFailed>();
    ASSERT_TRUE(failed);
    // The error kind is the same as for a malformed body, so callers have to look at this flag to
    // tell the two apart.
    EXPECT_TRUE(failed->cut_off) << failed->text;
  }
}

TEST_F(Remote, SaveStoresTheWrittenDashboard) {
  Dashboard dashboard = starting_dashboard(std::nullopt);
  SaveDashboard save = SaveDashboard::create(dashboard, *addresses_, *identity_);
  // Copied before the save is moved into the task below, since save must not be read after that.
  Stamp asked = save.stamp;
  auto saved = run(save_dashboard(std::move(save)));
  ASSERT_TRUE(saved);
  // A successful save hands back the stamp it was created with, not the time at which it finished.
  EXPECT_EQ(*saved, asked);
  EXPECT_EQ(stored()["dashboard"], dashboard.serialize());
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(kSave)});
  // The body's object keys are sorted as the writer emits them.
  auto requests = sim_test::json_of(sim_->get("/_sim/requests"));
  // Compared as text, so a change in key order or number format fails here even where the JSON
  // would be equal.
  EXPECT_EQ(requests.at(0)["body"].get<std::string>(), serialize_settings_body(dashboard).dump());

  // What was saved loads back as the same dashboard.
  sim_->reset();
  auto loaded = run(fetch_dashboard(*addresses_, *identity_));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->first, dashboard);
  // The load's stamp comes from the same steady clock and is not earlier than the save's. Equal
  // readings are allowed.
  EXPECT_LE(asked, loaded->second);
}

TEST_F(Remote, SaveAnswersCountByStatus) {
  Dashboard dashboard = starting_dashboard(std::nullopt);
  // Replaces the service's answer to the POST alone. sim_ is a static member, so the lambda needs
  // no capture.
  auto answer_save = [](int status, std::string_view body) {
    nlohmann::json fault = {{"path", "/user/settings"},
                            {"method", "POST"},
                            {"status", status},
                            {"body", std::string(body)}};
    sim_->set_faults(nlohmann::json{{"routes", {fault}}}.dump());
  };
  answer_save(204, "");
  EXPECT_TRUE(run(save_dashboard(SaveDashboard::create(dashboard, *addresses_, *identity_))));
  // A successful status settles it: the body is not parsed, so text that is no JSON still counts
  // as saved.
  answer_save(200, "not json at all");
  EXPECT_TRUE(run(save_dashboard(SaveDashboard::create(dashboard, *addresses_, *identity_))));
  answer_save(403, "no");
  auto refused = run(save_dashboard(SaveDashboard::create(dashboard, *addresses_, *identity_)));
  ASSERT_FALSE(refused);
  ASSERT_TRUE(refused.error().is<RequestError::BadStatus>());
  EXPECT_EQ(refused.error().get<RequestError::BadStatus>()->status, data::ErrorStatus::Forbidden);
}

// The stamp is taken in create(), not when the reply arrives. An edit made while the save is under
// way therefore compares later than the returned stamp, and a caller can tell that it is not yet
// saved.
TEST_F(Remote, AnEditDuringASaveIsLaterThanItsStamp) {
  Dashboard dashboard = starting_dashboard(std::nullopt);
  SaveDashboard save = SaveDashboard::create(dashboard, *addresses_, *identity_);
  Stamp edited = std::chrono::steady_clock::now();
  auto saved = run(save_dashboard(std::move(save)));
  ASSERT_TRUE(saved);
  EXPECT_LT(*saved, edited);
}

}  // namespace
}  // namespace dashboard
