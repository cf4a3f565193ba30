#pragma once
// The server's envelope and the subscription messages that travel back in its results, as read by
// the strict reader. Strings are views into the frame: a parsed message lives no longer than the
// bytes it was read from. A oneof whose members share a type is a variant indexed by field number.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "data/stream/market_message.hpp"
#include "data/stream/wire_reader.hpp"

namespace stream {

struct EmptyPayload {
  bool operator==(const EmptyPayload&) const = default;
};

struct StreamSubscription {
  std::string_view resource;
  bool operator==(const StreamSubscription&) const = default;
};

struct OtherSubscription2A {
  std::string_view string_1, string_2, string_3, string_4;
  bool operator==(const OtherSubscription2A&) const = default;
};

struct OtherSubscription2 {
  std::string_view string_1;
  OtherSubscription2A message_2;
  bool operator==(const OtherSubscription2&) const = default;
};

struct OtherSubscription4 {
  // Index = field number: 1 message_1, 2 message_2.
  std::variant<std::monostate, EmptyPayload, EmptyPayload> payload;
  bool operator==(const OtherSubscription4&) const = default;
};

struct Subscription {
  std::variant<std::monostate, StreamSubscription, OtherSubscription2, EmptyPayload,
               OtherSubscription4>
      payload;
  bool operator==(const Subscription&) const = default;
};

struct SubscriptionRequest {
  std::vector<std::string_view> string_1;
  std::vector<Subscription> subscriptions;
  bool operator==(const SubscriptionRequest&) const = default;
};

// Values 0 to 7 are valid; only these two mean something to the client.
enum class AuthenticationStatus : std::uint8_t {
  Unspecified = 0,
  Authenticated = 1,
  TokenExpired = 4
};

struct AuthenticationResult {
  AuthenticationStatus status = AuthenticationStatus::Unspecified;
  bool operator==(const AuthenticationResult&) const = default;
};

struct SubscriptionResultEntry {
  std::string_view string_1;
  std::string_view string_2;
  Subscription subscription;
  bool operator==(const SubscriptionResultEntry&) const = default;
};

struct SubscriptionResult {
  std::vector<std::string_view> string_1;
  std::vector<SubscriptionResultEntry> entries;
  SubscriptionRequest message_3;
  std::vector<Subscription> subscriptions;
  bool operator==(const SubscriptionResult&) const = default;
};

struct OtherPayload3A {
  std::uint64_t fixed64_1 = 0, uint64_2 = 0, uint64_3 = 0;
  bool operator==(const OtherPayload3A&) const = default;
};
struct OtherPayload3B {
  std::string_view string_1;
  std::uint64_t fixed64_2 = 0;
  bool operator==(const OtherPayload3B&) const = default;
};
struct OtherPayload3C {
  std::string_view string_1;
  std::uint64_t uint64_2 = 0;
  std::string_view string_3, string_4;
  bool operator==(const OtherPayload3C&) const = default;
};
struct OtherPayload3 {
  std::uint64_t uint64_1 = 0;
  std::variant<std::monostate, OtherPayload3A, OtherPayload3B, OtherPayload3C> payload;
  bool operator==(const OtherPayload3&) const = default;
};

struct OtherPayload4A {
  std::string_view string_1;
  bool operator==(const OtherPayload4A&) const = default;
};
struct OtherPayload4 {
  std::int32_t int32_1 = 0;
  std::variant<std::monostate, OtherPayload4A> payload;
  bool operator==(const OtherPayload4&) const = default;
};

struct OtherPayload7 {
  std::uint64_t uint64_1 = 0;
  bool operator==(const OtherPayload7&) const = default;
};

struct OtherPayload8A {
  std::uint64_t uint64_1 = 0;
  std::string_view string_2, string_3;
  bool bool_4 = false;
  std::uint64_t uint64_5 = 0, uint64_6 = 0;
  bool operator==(const OtherPayload8A&) const = default;
};
struct OtherPayload8C {
  std::string_view string_1;
  std::uint64_t uint64_2 = 0, uint64_3 = 0;
  bool operator==(const OtherPayload8C&) const = default;
};
struct OtherPayload8B {
  std::vector<OtherPayload8C> entries;
  bool operator==(const OtherPayload8B&) const = default;
};
struct OtherPayload8 {
  OtherPayload8A message_1;
  std::variant<std::monostate, OtherPayload8B, IntervalsUpdate, SummaryUpdate, UnsupportedPayload>
      payload;
  bool operator==(const OtherPayload8&) const = default;
};

struct OtherPayload9 {
  bool bool_1 = false;
  std::uint64_t uint64_2 = 0, uint64_3 = 0;
  bool operator==(const OtherPayload9&) const = default;
};

struct StreamMessage {
  // Members of `body` sit at the index of their field number; index 0 is "no member".
  enum Member : std::size_t {
    None = 0,
    AuthenticationResultMember = 1,
    MarketUpdateMember = 2,
    Other3Member = 3,
    Other4Member = 4,
    SubscriptionResultMember = 5,
    UnsubscriptionResultMember = 6,
    Other7Member = 7,
    Other8Member = 8,
    Other9Member = 9,
    Other10Member = 10,
  };
  std::variant<std::monostate, AuthenticationResult, MarketMessage, OtherPayload3, OtherPayload4,
               SubscriptionResult, SubscriptionResult, OtherPayload7, OtherPayload8, OtherPayload9,
               OtherPayload7>
      body;

  bool operator==(const StreamMessage&) const = default;

  // Reads the whole payload of one binary frame, strictly: any malformed byte, a defined field
  // with another wire type or a string that is not UTF-8 rejects the whole message.
  static std::expected<StreamMessage, wire::ReadError> parse(std::span<const std::uint8_t> payload);
};

}  // namespace stream
