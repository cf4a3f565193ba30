/*
 * Holds the parts of the reader that a plain ASCII message does not reach: the full UTF-8 check
 * and the wording of read errors. is_utf8_fast calls is_utf8 only when some byte has its high bit
 * set, and a false result makes Reader::string() fail the read. That failure is kept in a
 * ReadError, which describe() turns into one line of text on request.
 */
#include "data/stream/wire_reader.hpp"

#include <fmt/format.h>

namespace stream::wire {

bool is_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p != end) {
    // Prices and keys are ASCII: step over eight such bytes at a time.
    while (end - p >= 8) {
      std::uint64_t word;
      // memcpy because p may have any alignment. The mask tests the top bit of all eight bytes at
      // once, so byte order does not matter.
      std::memcpy(&word, p, 8);
      if (word & 0x8080808080808080ull) break;
      p += 8;
    }
    // The eight-byte steps can land exactly on the end, where *p must not be read.
    if (p == end) break;
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    int extra;
    unsigned char low = 0x80, high = 0xbf;  // allowed range of the first continuation byte
    // 0xc0 and 0xc1 are left out because they could only start overlong forms of ASCII. They end
    // in the final else, as does a stray continuation byte.
    if (lead >= 0xc2 && lead <= 0xdf) {
      extra = 1;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      extra = 2;
      if (lead == 0xe0) low = 0xa0;   // overlong
      if (lead == 0xed) high = 0x9f;  // surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      extra = 3;
      if (lead == 0xf0) low = 0x90;   // overlong
      if (lead == 0xf4) high = 0x8f;  // beyond U+10FFFF
    } else {
      return false;
    }
    // The character takes extra + 1 bytes: with a three-byte lead and two bytes left, 2 <= 2
    // rejects it before p[2] is read.
    if (end - p <= extra) return false;
    // For example, ed a0 80 would be the surrogate U+D800; a0 is above the 9f limit, so it fails
    // here.
    if (p[1] < low || p[1] > high) return false;
    for (int i = 2; i <= extra; ++i) {
      if ((p[i] & 0xc0) != 0x80) return false;
    }
    p += extra + 1;
  }
  return true;
}

namespace {

std::string_view failure_text(ReadFailure failure) {
  switch (failure) {
    case ReadFailure::None:
      return "no failure";
    case ReadFailure::Truncated:
      return "unexpected end of input";
    case ReadFailure::VarintTooLong:
      return "varint longer than 10 bytes";
    case ReadFailure::InvalidTag:
      return "invalid tag";
    case ReadFailure::WrongWireType:
      return "unexpected wire type";
    case ReadFailure::LengthPastEnd:
      return "length past the end of the enclosing message";
    case ReadFailure::InvalidUtf8:
      return "string is not UTF-8";
    case ReadFailure::UnmatchedEndGroup:
      return "end-group tag without a group";
    case ReadFailure::NestedGroup:
      return "group nested in a skipped group";
  }
  return "unknown failure";
}

}  // namespace

std::string ReadError::describe() const {
  return fmt::format("{}: {} (field {}, wire type {})", message, failure_text(failure), field,
                     static_cast<int>(wire_type));
}

}  // namespace stream::wire
