#pragma once
// What the signed-out pages say when a request or a security key fails.
#include <string_view>

#include "data/request_error.hpp"
#include "data/session/errors.hpp"
#include "src/session/forms.hpp"

namespace session {

// The four texts every signed-out page shows for a failed request.
std::string_view request_error_text(const data::RequestError& error);
std::string_view login_error_text(const LoginError& error);
std::string_view mfa_error_text(const MfaError& error);
std::string_view create_account_error_text(const CreateAccountError& error);
// The security-key page's status line.
std::string_view key_status_text(const KeyStatus& status);

}  // namespace session
