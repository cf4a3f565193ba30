#pragma once
// The core of the strict reader of server messages: tags, varints, fixed values, length-delimited
// bodies and the skipping of fields a message does not define. It reads in place: strings come
// back as views into the frame. The first failure ends the read; every later call is a no-op, so a
// message reader can run straight through its loop and the caller checks `failed()` once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace stream::wire {

enum class WireType : std::uint8_t {
  Varint = 0,
  Fixed64 = 1,
  Length = 2,
  StartGroup = 3,
  EndGroup = 4,
  Fixed32 = 5
};

enum class ReadFailure : std::uint8_t {
  None,
  Truncated,          // the bytes end inside a tag or a value
  VarintTooLong,      // more than 10 bytes
  InvalidTag,         // field number 0, or wire type 6 or 7
  WrongWireType,      // a defined field with another wire type than its own
  LengthPastEnd,      // a length prefix that claims more than the enclosing body holds
  InvalidUtf8,        // a string that is not UTF-8
  UnmatchedEndGroup,  // an end-group marker with no start
  NestedGroup,        // a group inside a skipped group
};

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF).
bool is_utf8(std::string_view text);

// Prices, amounts and keys are short ASCII texts: settle those without a call.
inline bool is_utf8_fast(std::string_view text) {
  std::uint8_t high = 0;
  for (const char c : text) high |= static_cast<std::uint8_t>(c);
  return high < 0x80 || is_utf8(text);
}

// Where and why a read stopped: the failure, the message type being read and the field.
struct ReadError {
  ReadFailure failure = ReadFailure::None;
  const char* message = "";
  std::uint32_t field = 0;
  WireType wire_type = WireType::Varint;

  std::string describe() const;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes, const char* message)
      : pos_(bytes.data()), end_(bytes.data() + bytes.size()), message_(message) {}

  // Reads the next tag. False when the body is used up or the read has failed.
  // The three calls of every field (next, varint, length_delimited) are forced inline: a compiler
  // that sees many readers in one translation unit otherwise emits them as calls, and a frame's
  // decode is mostly these three.
  [[gnu::always_inline]] bool next() {
    if (pos_ == end_) return false;
    const auto tag = static_cast<std::uint32_t>(varint());
    if (failed()) return false;
    field_ = tag >> 3;
    type_ = static_cast<WireType>(tag & 7);
    if (field_ == 0 || (tag & 7) > 5) return fail(ReadFailure::InvalidTag), false;
    return true;
  }

  std::uint32_t field() const { return field_; }
  // Bytes left in this body, after the current tag.
  std::size_t remaining() const { return static_cast<std::size_t>(end_ - pos_); }
  bool failed() const { return error_.failure != ReadFailure::None; }
  const ReadError& error() const { return error_; }

  // Typed values of a defined field; each insists on the field's own wire type.
  std::uint64_t uint64() { return expect(WireType::Varint) ? varint() : 0; }
  std::int64_t int64() { return static_cast<std::int64_t>(uint64()); }
  // int32, uint32 and enums: only the low 32 bits count.
  std::int32_t int32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(uint64())); }
  std::uint32_t uint32() { return static_cast<std::uint32_t>(uint64()); }
  bool boolean() { return static_cast<std::uint32_t>(uint64()) != 0; }
  std::uint64_t fixed64() {
    if (!expect(WireType::Fixed64)) return 0;
    if (end_ - pos_ < 8) return fail(ReadFailure::Truncated), 0;
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | pos_[i];
    pos_ += 8;
    return value;
  }
  std::string_view string() {
    const auto body = length_delimited();
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (!failed() && !is_utf8_fast(text)) return fail(ReadFailure::InvalidUtf8), std::string_view{};
    return text;
  }
  // Reads a nested message body with `read(Reader&)`; its failure becomes this reader's failure.
  template <class Read>
  void message(const char* name, Read&& read) {
    const auto body = length_delimited();
    if (failed()) return;
    Reader inner(body, name);
    read(inner);
    if (inner.failed()) {
      error_ = inner.error_;
      pos_ = end_;
    }
  }

  // Consumes a field the message does not define, by its wire type; a group is skipped whole.
  void skip() {
    switch (type_) {
      case WireType::Varint:
        varint();
        return;
      case WireType::Fixed64:
        advance(8);
        return;
      case WireType::Fixed32:
        advance(4);
        return;
      case WireType::Length:
        length_delimited();
        return;
      case WireType::StartGroup:
        skip_group();
        return;
      case WireType::EndGroup:
        fail(ReadFailure::UnmatchedEndGroup);
        return;
    }
  }

 private:
  bool expect(WireType type) {
    if (failed()) return false;
    if (type_ != type) return fail(ReadFailure::WrongWireType), false;
    return true;
  }

  [[gnu::always_inline]] std::uint64_t varint() {
    // One-byte values are by far the most common: tags and small numbers.
    if (pos_ != end_ && *pos_ < 0x80) return *pos_++;
    std::uint64_t value = 0;
    for (int shift = 0; shift < 70; shift += 7) {
      if (pos_ == end_) return fail(ReadFailure::Truncated), 0;
      const std::uint8_t byte = *pos_++;
      if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if (byte < 0x80) return value;
    }
    return fail(ReadFailure::VarintTooLong), 0;
  }

  [[gnu::always_inline]] std::span<const std::uint8_t> length_delimited() {
    if (!expect(WireType::Length)) return {};
    const std::uint64_t length = varint();
    if (failed()) return {};
    if (length > static_cast<std::uint64_t>(end_ - pos_)) {
      fail(ReadFailure::LengthPastEnd);
      return {};
    }
    const std::span<const std::uint8_t> body(pos_, static_cast<std::size_t>(length));
    pos_ += length;
    return body;
  }

  void advance(std::size_t count) {
    if (static_cast<std::size_t>(end_ - pos_) < count) return fail(ReadFailure::Truncated);
    pos_ += count;
  }

  void skip_group() {
    while (!failed()) {
      if (pos_ == end_) return fail(ReadFailure::Truncated);
      if (!next()) return;
      if (type_ == WireType::EndGroup) return;
      if (type_ == WireType::StartGroup) return fail(ReadFailure::NestedGroup);
      skip();
    }
  }

  void fail(ReadFailure failure) {
    if (failed()) return;
    error_ = ReadError{failure, message_, field_, type_};
    pos_ = end_;
  }

  const std::uint8_t* pos_;
  const std::uint8_t* end_;
  const char* message_;
  std::uint32_t field_ = 0;
  WireType type_ = WireType::Varint;
  ReadError error_;
};

}  // namespace stream::wire
