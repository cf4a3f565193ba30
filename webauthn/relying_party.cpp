#include "webauthn/relying_party.hpp"

#include <algorithm>
#include <boost/url/parse.hpp>
#include <cctype>
#include <string>

namespace webauthn {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

bool relying_party_allowed(std::string_view rp_id, std::string_view origin) {
  auto url = boost::urls::parse_absolute_uri(origin);
  if (!url || rp_id.empty()) return false;
  const std::string host = lower(url->encoded_host());
  const std::string rp = lower(rp_id);
  if (host.empty()) return false;
  if (rp == host) return true;
  // A parent domain: the host ends with "." + rp, and rp itself has a dot (not a bare label).
  // Addresses have no parent domains.
  const bool address = url->host_type() != boost::urls::host_type::name;
  if (address || rp.find('.') == std::string::npos || rp.front() == '.') return false;
  return host.size() > rp.size() && host.ends_with(rp) && host[host.size() - rp.size() - 1] == '.';
}

}  // namespace webauthn
