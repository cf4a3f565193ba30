#pragma once
// The three messages the client sends on the stream: the authentication that opens a connection,
// and the subscribe and unsubscribe requests that follow changes of the wanted keys. Each travels
// as one binary websocket message holding exactly one encoded ClientMessage.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/secret.hpp"
#include "proto/stream.pb.h"

namespace stream {

// What the authentication carries besides the keys: who we are and the access grant.
struct Authentication {
  std::string_view client_name;
  std::string_view client_version;
  const data::Secret& token;
  const data::Secret& nonce;
  std::span<const std::string> access_list;
};

// The encoded authentication message. It holds the access token, so it comes as a Secret whose
// bytes are wiped when released; the intermediate message is wiped too.
data::Secret authentication_frame(const Authentication& authentication,
                                  std::vector<vantorra::wire::Subscription> subscriptions);

vantorra::wire::ClientMessage subscribe_message(
    std::vector<vantorra::wire::Subscription> subscriptions);
vantorra::wire::ClientMessage unsubscribe_message(
    std::vector<vantorra::wire::Subscription> subscriptions);

// Sizes every nested message first, then writes into one buffer of exactly the final size.
std::vector<std::uint8_t> write_to_bytes(const vantorra::wire::ClientMessage& message);

}  // namespace stream
