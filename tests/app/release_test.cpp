/*
 * Checks the path from a release reply to the decision that a newer version exists. The first
 * tests cover the parts on their own: the running build's details, printing a version, reading a
 * reply body and ordering two versions. The last ones run the whole check, against a local service
 * process and against an address where nothing is expected to answer. A failed request or an
 * unreadable version gives an empty result there.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/release/release_check.hpp"
#include "src/release/release_info.hpp"
#include "tests/support/run_task.hpp"
#include "tests/support/sim_process.hpp"

namespace {

using session::semver::Version;

// The text must be a valid version: the parse result is dereferenced unchecked.
Version v(std::string_view text) { return *Version::parse(text); }

// These values are pinned, so raising the version means changing them here, and the rows around
// 0.2.2 in the service test below with them. The test passes only in a Linux x86_64 build.
TEST(ReleaseInfoTest, RunningBuild) {
  ReleaseInfo info = release::current();
  EXPECT_EQ(release::version_display(info.version), "0.2.2");
  EXPECT_EQ(info.os, "linux");
  EXPECT_EQ(info.arch, "x86_64");
}

TEST(ReleaseInfoTest, DisplayKeepsPreReleaseAndBuildMetadata) {
  for (const char* text :
       {"1.0.0-alpha.1", "0.3.0+build5", "1.2.3-rc.1+sha.5114f85", "0.0.1+001.x-y"}) {
    EXPECT_EQ(release::version_display(v(text)), text);
  }
}

TEST(ReleaseReplyTest, Forms) {
  struct Row {
    const char* name;
    std::string body;
    bool ok;
  };
  // A reply may be an object or an array with the version in first place. Unknown keys such as
  // notes are ignored, but a repeated version key fails even when both values agree, and 2.0 fails
  // for want of a patch number.
  const Row rows[] = {{"object", R"({"version":"0.2.3","notes":"x"})", true},
                      {"array", R"(["0.2.3"])", true},
                      {"not semver", R"({"version":"2.0"})", false},
                      {"missing", R"({"name":"0.2.3"})", false},
                      {"twice", R"({"version":"0.2.3","version":"0.2.3"})", false},
                      {"number", R"({"version":3})", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(release::read_release(row.body).has_value(), row.ok);
  }
}

TEST(ReleasePrecedenceTest, OrderTable) {
  struct Row {
    const char* lower;
    const char* higher;
  };
  // A numeric pre-release identifier ranks below an alphabetic one, a longer list above its own
  // prefix, and a final release above its candidates.
  const Row rows[] = {
      {"0.2.3-alpha", "0.2.3-beta"}, {"1.0.0-2", "1.0.0-alpha"}, {"1.0.0-alpha", "1.0.0-alpha.1"},
      {"1.0.0-rc.9", "1.0.0"},       {"0.2.2", "0.2.3"},         {"0.9.9", "1.0.0"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.lower) + " < " + row.higher);
    EXPECT_LT(v(row.lower), v(row.higher));
  }
  // Build metadata takes no part in the comparison.
  EXPECT_EQ(v("0.2.2+build5"), v("0.2.2"));
}

// The check against the local service: only a strictly newer release is reported.
TEST(ReleaseCheckTest, AgainstTheLocalService) {
  test_support::SimProcess sim;
  data::environment::Addresses addresses{sim.api_base(), sim.web_base(), sim.stream_endpoint()};
  struct Row {
    const char* served;
    bool found;
  };
  const Row rows[] = {{"0.2.3", true},  {"1.0.0", true},       {"0.2.2", false},
                      {"0.2.1", false}, {"0.2.2-rc.1", false}, {"0.2.2+build5", false},
                      {"2.0", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.served);
    auto set = sim.post("/_sim/release", std::string(R"({"version":")") + row.served + "\"}");
    // Stops the test here, since the service would otherwise still serve the previous row's
    // version.
    ASSERT_EQ(set.status, 200);
    auto found = test_support::run(release::check(addresses, release::current().version));
    EXPECT_EQ(found.has_value(), row.found);
  }
  sim.set_faults(R"({"routes":[{"path":"/apps/desktop/release/stable","status":500}]})");
  EXPECT_FALSE(test_support::run(release::check(addresses, v("0.0.1"))));
}

TEST(ReleaseCheckTest, UnreachableServiceFindsNothing) {
  data::environment::Addresses nowhere{"http://127.0.0.1:9/v2", "http://127.0.0.1:9", ""};
  EXPECT_FALSE(test_support::run(release::check(nowhere, v("0.0.1"))));
}

}  // namespace
