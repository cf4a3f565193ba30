/*
 * Builds the protobuf messages the client sends to authenticate, subscribe and unsubscribe. The
 * authentication carries a token and a nonce, so it is serialized here and returned as a
 * data::Secret; the other two are returned as messages for write_to_bytes. Subscription lists are
 * taken by value and their elements moved into the message, so a caller that still needs its list
 * passes a copy.
 */
#include "data/stream/client_message.hpp"

#include <openssl/crypto.h>

namespace stream {
namespace {

// Overwrites the characters before clearing: clear alone leaves them in the buffer, and a plain
// memset could be optimised away.
void wipe(std::string& text) {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

void move_into(std::vector<vantorra::wire::Subscription>& from,
               google::protobuf::RepeatedPtrField<vantorra::wire::Subscription>& to) {
  to.Reserve(static_cast<int>(from.size()));
  for (auto& subscription : from) *to.Add() = std::move(subscription);
}

vantorra::wire::SubscriptionRequest request(std::vector<vantorra::wire::Subscription> list) {
  vantorra::wire::SubscriptionRequest request;
  move_into(list, *request.mutable_subscriptions());
  return request;
}

}  // namespace

data::Secret authentication_frame(const Authentication& authentication,
                                  std::vector<vantorra::wire::Subscription> subscriptions) {
  vantorra::wire::ClientMessage message;
  auto& auth = *message.mutable_authenticate();
  auto& session = *auth.mutable_session_request();
  session.set_client_name(std::string(authentication.client_name));
  session.set_client_version(std::string(authentication.client_version));
  move_into(subscriptions, *session.mutable_subscriptions());
  auth.set_token(std::string(authentication.token.expose()));
  auth.set_nonce(std::string(authentication.nonce.expose()));
  for (const auto& entry : authentication.access_list) auth.add_access_list(entry);

  std::string bytes;
  message.SerializeToString(&bytes);
  // Must follow the serialization, or the frame would carry an empty token and nonce.
  wipe(*auth.mutable_token());
  wipe(*auth.mutable_nonce());
  return data::Secret(std::move(bytes));
}

vantorra::wire::ClientMessage subscribe_message(
    std::vector<vantorra::wire::Subscription> subscriptions) {
  vantorra::wire::ClientMessage message;
  *message.mutable_subscribe() = request(std::move(subscriptions));
  return message;
}

vantorra::wire::ClientMessage unsubscribe_message(
    std::vector<vantorra::wire::Subscription> subscriptions) {
  vantorra::wire::ClientMessage message;
  *message.mutable_unsubscribe() = request(std::move(subscriptions));
  return message;
}

std::vector<std::uint8_t> write_to_bytes(const vantorra::wire::ClientMessage& message) {
  // ByteSizeLong also caches the nested sizes that the next call writes as length prefixes, so it
  // must run first, with the message unchanged in between.
  std::vector<std::uint8_t> bytes(message.ByteSizeLong());
  message.SerializeWithCachedSizesToArray(bytes.data());
  return bytes;
}

}  // namespace stream
