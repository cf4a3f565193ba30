#pragma once
// The failures of the account requests. Kinds 0 to 9 are always the request error of the same
// kind number, carried unchanged; the screens and the application test the kind numbers.
#include <cstdint>
#include <string>
#include <variant>

#include "data/request_error.hpp"

namespace session {

namespace detail {
inline std::uint8_t request_kind(const data::RequestError& e) {
  return static_cast<std::uint8_t>(e.value.index());
}
}  // namespace detail

// The password sign-in.
struct LoginError {
  struct RequestFailed {
    data::RequestError error;
  };                             // kinds 0-9
  struct InvalidCredentials {};  // 10: refused (403), or no session cookies
  struct NoMfaMethods {};        // 11: a second factor is required but none is offered
  std::variant<RequestFailed, InvalidCredentials, NoMfaMethods> value;

  // Stored as one kind byte (as the sign-in form does), 12 stands for no error.
  static constexpr std::uint8_t kNone = 12;
  std::uint8_t kind() const {
    if (auto* r = std::get_if<RequestFailed>(&value)) return detail::request_kind(r->error);
    return std::holds_alternative<InvalidCredentials>(value) ? 10 : 11;
  }
};

// The one-time code and recovery code requests.
struct MfaError {
  struct RequestFailed {
    data::RequestError error;
  };                      // kinds 0-9
  struct InvalidCode {};  // 10: the code was refused (403)
  std::variant<RequestFailed, InvalidCode> value;

  static constexpr std::uint8_t kNone = 11;
  std::uint8_t kind() const {
    if (auto* r = std::get_if<RequestFailed>(&value)) return detail::request_kind(r->error);
    return 10;
  }
};

// Account creation.
struct CreateAccountError {
  struct Server {
    std::string text;
  };  // a 400 reply with a readable message
  struct Request {
    data::RequestError error;
  };                       // any other failure, 403 included
  struct InvalidReply {};  // a 400 reply without a readable message, or no session cookies
  std::variant<Server, Request, InvalidReply> value;

  // A 400 reply's body is read as {"error": "..."} (or ["..."]); every other error is kept.
  static CreateAccountError from_request_error(data::RequestError error);
};

// The permissions check.
struct PermissionError {
  struct RequestFailed {
    data::RequestError error;
  };                            // kinds 0-9
  struct VersionNotAllowed {};  // 10: no requirement admits this version
  std::variant<RequestFailed, VersionNotAllowed> value;

  std::uint8_t kind() const {
    if (auto* r = std::get_if<RequestFailed>(&value)) return detail::request_kind(r->error);
    return 10;
  }
};

}  // namespace session
