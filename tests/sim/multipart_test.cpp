/*
 * Checks that the multipart parser returns each field's exact bytes by name and refuses bodies it
 * cannot split into named, terminated parts.
 */
#include "sim/multipart.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Multipart, ReadsNamedFieldsInOrder) {
  const std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"username\"\r\n\r\nalice\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"password\"\r\nContent-Type: "
      "text/plain\r\n\r\na\r\nb--XyZ\r\n"
      "--XyZ--\r\n";
  auto fields = sim::parse_multipart("multipart/form-data; boundary=XyZ", body);
  ASSERT_TRUE(fields) << fields.error();
  EXPECT_EQ((*fields)["username"], "alice");
  // A delimiter counts only straight after a line break, so --XyZ behind the b stays in the value.
  EXPECT_EQ((*fields)["password"], "a\r\nb--XyZ");
}

TEST(Multipart, RejectsMalformedForms) {
  // In order: wrong media type, no boundary parameter, no delimiter, no closing delimiter, no
  // field name.
  const std::pair<const char*, const char*> cases[] = {
      {"application/json", "{}"},
      {"multipart/form-data", "--a\r\n"},
      {"multipart/form-data; boundary=a", "no parts"},
      {"multipart/form-data; boundary=a",
       "--a\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nunterminated"},
      {"multipart/form-data; boundary=a",
       "--a\r\nContent-Disposition: form-data\r\n\r\nv\r\n--a--"},
  };
  for (auto [type, body] : cases) EXPECT_FALSE(sim::parse_multipart(type, body)) << body;
}

}  // namespace
