#pragma once
// What authenticated requests are stamped with: the application's name and version (its
// User-Agent) and the signed-in session.
#include <string>

#include "data/session/token.hpp"

namespace data {

struct ClientIdentity {
  std::string name;     // "VantorraDesktop"
  std::string version;  // "0.2.2"
  session::Token token;

  friend bool operator==(const ClientIdentity&, const ClientIdentity&) = default;
};

}  // namespace data
