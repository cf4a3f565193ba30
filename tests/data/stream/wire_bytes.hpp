/*
 * The writers append to one byte vector and return the object, so a message is written as a chain
 * in wire order. Field writers put out a tag and then the payload; a nested body is built on its
 * own and copied in behind its length. Nothing checks the result, so raw bytes can be mixed in
 * anywhere.
 */
#pragma once
// Builds protocol-buffer bytes by hand, including the malformed ones a generated writer cannot
// produce: wrong wire types, truncations, groups, over-long varints.
#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stream::test {

class Bytes {
 public:
  Bytes() = default;
  Bytes(std::initializer_list<int> raw) { append_raw(raw); }

  Bytes& raw(std::initializer_list<int> values) {
    append_raw(values);
    return *this;
  }
  Bytes& plain_varint(std::uint64_t value) {
    // Seven bits per byte, lowest group first, the high bit meaning more follow: 300 gives 0xAC
    // 0x02. Zero still takes one byte.
    while (value >= 0x80) {
      data.push_back(static_cast<std::uint8_t>(value | 0x80));
      value >>= 7;
    }
    data.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }
  Bytes& tag(std::uint32_t field, int wire_type) {
    // Widened before the shift so that large field numbers keep their top bits.
    return plain_varint((static_cast<std::uint64_t>(field) << 3) |
                        static_cast<unsigned>(wire_type));
  }
  Bytes& varint(std::uint32_t field, std::uint64_t value) {
    return tag(field, 0).plain_varint(value);
  }
  Bytes& fixed64(std::uint32_t field, std::uint64_t value) {
    tag(field, 1);
    // Shifting gives little-endian order on every host.
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
  }
  Bytes& text(std::uint32_t field, std::string_view value) {
    tag(field, 2).plain_varint(value.size());
    data.insert(data.end(), value.begin(), value.end());
    return *this;
  }
  Bytes& message(std::uint32_t field, const Bytes& body) {
    tag(field, 2).plain_varint(body.data.size());
    data.insert(data.end(), body.data.begin(), body.data.end());
    return *this;
  }

  // A view into `data`: appending more may invalidate it.
  std::span<const std::uint8_t> span() const { return data; }

  std::vector<std::uint8_t> data;

 private:
  void append_raw(std::initializer_list<int> values) {
    for (int v : values) data.push_back(static_cast<std::uint8_t>(v));
  }
};

inline std::vector<std::uint8_t> encoded(const google::protobuf::MessageLite& message) {
  std::string bytes;
  message.SerializeToString(&bytes);
  return {bytes.begin(), bytes.end()};
}

}  // namespace stream::test
