#pragma once
// Which relying party a key may sign for. A browser binds the relying party to the page's
// origin; so does this client: the server's rpId must be the web base's host or a parent domain
// of it (never a bare top-level label), else the attempt fails before any key is asked.
#include <string_view>

namespace webauthn {

bool relying_party_allowed(std::string_view rp_id, std::string_view origin);

}  // namespace webauthn
