/*
 * Follows a permissions reply from text to decision: read_permissions turns it into requirements
 * or an error, and admits asks whether one of them accepts a version. The helper joins both steps
 * for the fixed version 0.2.2.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/session/permissions.hpp"

namespace {

// An unreadable reply is recorded as a failure and gives false, so a case that expects false
// cannot pass merely because its reply did not parse.
bool admitted(std::string_view reply) {
  auto permissions = session::read_permissions(reply);
  EXPECT_TRUE(permissions.has_value()) << reply << " -> " << permissions.error();
  return permissions && session::admits(*permissions, *session::semver::Version::parse("0.2.2"));
}

TEST(PermissionsReply, AdmitsWhenOneRequirementHolds) {
  EXPECT_TRUE(admitted(R"({"features":{"run":["^0.2"]}})"));
  EXPECT_TRUE(admitted(R"({"features":{"run":["^0.3",">=0.2.0"]}})"));
  EXPECT_TRUE(admitted(R"({"other":{"a":[1,2]},"features":{"x":1,"run":["*"]}})"));
  EXPECT_TRUE(admitted(R"([[["~0.2"]]])"));
  EXPECT_TRUE(admitted(" {\"features\":[[\"=0.2\"]]}\n"));
}

TEST(PermissionsReply, AdmitsNothingWithoutAnAdmittingRequirement) {
  // These replies are readable. Missing keys and empty lists count as no requirement, which admits
  // nothing.
  for (auto reply :
       {R"({"features":{"run":["^0.3"]}})", R"({"features":{"run":[">0.2.2"]}})",
        R"({"features":{"run":[]}})", R"({"features":{}})", R"({})", R"([])", R"([[]])"}) {
    SCOPED_TRACE(reply);
    EXPECT_FALSE(admitted(reply)) << reply;
  }
}

TEST(PermissionsReply, RefusesUnreadableReplies) {
  for (auto reply :
       {R"({"features":{"run":["not a requirement"]}})", R"({"features":{"run":[2]}})",
        R"({"features":{"run":[]},"features":{"run":[]}})", R"({"features":{"run":[],"run":[]}})",
        R"([{"run":[]},1])", R"({"features":[[],2]})", R"({"features":{"run":["^0.2"]}} trailing)",
        "", "null"}) {
    auto permissions = session::read_permissions(reply);
    EXPECT_FALSE(permissions.has_value()) << reply;
  }
}

TEST(PermissionsReply, AnUnreadableRequirementIsQuotedByItsStart) {
  // The requirement is over a million characters long, but the error quotes just its first 200,
  // which keeps the whole message under 500.
  const std::string requirement = "^0.2 " + std::string(1 << 20, 'x');
  auto permissions =
      session::read_permissions(R"({"features":{"run":[")" + requirement + R"("]}})");
  ASSERT_FALSE(permissions.has_value());
  EXPECT_NE(permissions.error().find("requirement `" + requirement.substr(0, 200) + "`"),
            std::string::npos);
  EXPECT_LT(permissions.error().size(), 500u);
}

}  // namespace
