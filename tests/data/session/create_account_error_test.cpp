/*
 * Checks how a failed account request is sorted into three results: the server's own text, an
 * unreadable reply, or the request error carried through. Each case builds a data::RequestError,
 * converts it and looks at which alternative the value holds.
 */
#include <gtest/gtest.h>

#include <memory>

#include "data/session/errors.hpp"

using session::CreateAccountError;

namespace {

// The body is taken by value and moved into a shared const string, the form in which BadStatus
// takes it.
data::RequestError bad_status(data::ErrorStatus status, std::string body) {
  return data::RequestError{
      data::RequestError::BadStatus{status, std::make_shared<const std::string>(std::move(body))}};
}

TEST(CreateAccountError, ReadsTheServersTextOnlyFromA400) {
  for (auto body : {R"({"error":"Username already taken"})", R"(["Username already taken"])",
                    R"({"code":7,"error":"Username already taken"})"}) {
    SCOPED_TRACE(body);
    auto e =
        CreateAccountError::from_request_error(bad_status(data::ErrorStatus::BadRequest, body));
    ASSERT_TRUE(std::holds_alternative<CreateAccountError::Server>(e.value)) << body;
    EXPECT_EQ(std::get<CreateAccountError::Server>(e.value).text, "Username already taken");
  }
  // A 400 whose body gives no single text becomes InvalidReply, for instance when the error is a
  // number, the field is repeated or text follows the object.
  for (auto body : {"", "Bad Request", R"({"error":1})", R"({})", R"({"error":"a","error":"b"})",
                    R"(["a","b"])", R"({"error":"a"} x)"}) {
    SCOPED_TRACE(body);
    auto e =
        CreateAccountError::from_request_error(bad_status(data::ErrorStatus::BadRequest, body));
    EXPECT_TRUE(std::holds_alternative<CreateAccountError::InvalidReply>(e.value)) << body;
  }
  // Under a 403 even a well-formed error object is not read; the BadStatus stays inside Request.
  auto forbidden = CreateAccountError::from_request_error(
      bad_status(data::ErrorStatus::Forbidden, R"({"error":"nope"})"));
  ASSERT_TRUE(std::holds_alternative<CreateAccountError::Request>(forbidden.value));
  EXPECT_TRUE(std::get<CreateAccountError::Request>(forbidden.value)
                  .error.is<data::RequestError::BadStatus>());
  auto timeout =
      CreateAccountError::from_request_error(data::RequestError{data::RequestError::Timeout{}});
  ASSERT_TRUE(std::holds_alternative<CreateAccountError::Request>(timeout.value));
}

}  // namespace
