// How a failed account creation reads: the server's own message for a 400 reply.
#include <array>

#include "data/json.hpp"
#include "data/session/errors.hpp"

namespace session {
namespace {

struct ErrorResponse {
  std::string error;
};

}  // namespace
}  // namespace session

namespace data::json {
template <>
struct Record<session::ErrorResponse> {
  static constexpr std::string_view name = "ErrorResponse";
  static constexpr std::array fields = {field<&session::ErrorResponse::error>("error")};
};
}  // namespace data::json

namespace session {

CreateAccountError CreateAccountError::from_request_error(data::RequestError error) {
  const auto* bad = error.get<data::RequestError::BadStatus>();
  if (bad == nullptr || bad->status != data::ErrorStatus::BadRequest)
    return CreateAccountError{Request{std::move(error)}};
  auto reply = data::json::read<ErrorResponse>(bad->response ? *bad->response : std::string());
  if (!reply) return CreateAccountError{InvalidReply{}};
  return CreateAccountError{Server{std::move(reply->error)}};
}

}  // namespace session
