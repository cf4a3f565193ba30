// The client's identity for the cookies of a sign-in at the local service, for tests that call
// the client's requests as a signed-in user.
#pragma once

#include <string>

#include "data/identity.hpp"
#include "data/session/token.hpp"
#include "tests/sim/sim_client.hpp"

namespace sim_test {

inline data::ClientIdentity identity_of(const Cookies& cookies) {
  data::ClientIdentity identity{"VantorraDesktop", "0.2.2", {}};
  identity.token.id = data::Secret(cookies.client_id);
  identity.token.account_id = data::Secret(cookies.account_id);
  identity.token.token = data::Secret(cookies.token);
  identity.token.mfa_token = data::Secret(cookies.mfa_token);
  identity.token.expires_at =
      session::kUnixEpochCount + std::stoll(cookies.expires) * session::kCountsPerSecond;
  return identity;
}

}  // namespace sim_test
