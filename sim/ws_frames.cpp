/*
 * Builds outgoing websocket frames and turns incoming bytes back into messages. Bytes handed to
 * feed gather in input_; next takes one whole frame at a time off its front, unmasks it, then
 * either returns it (control frames) or adds it to partial_ until the final fragment arrives. The
 * first violation sets close_code_, and from then on next returns nullopt without reading further.
 * So after each feed, call next until it gives nullopt, then ask error.
 */
#include "sim/ws_frames.hpp"

namespace sim::ws {

void append_frame(std::string& out, Opcode opcode, std::string_view payload) {
  out.push_back(static_cast<char>(0x80 | opcode));
  const std::uint64_t size = payload.size();
  // 126 and 127 in the length byte announce a 16-bit or 64-bit big-endian length. A payload of 300
  // bytes is written as 126, 1, 44, since 300 = 1 * 256 + 44.
  if (size < 126) {
    out.push_back(static_cast<char>(size));
  } else if (size < 65536) {
    out.push_back(126);
    out.push_back(static_cast<char>(size >> 8));
    out.push_back(static_cast<char>(size & 0xff));
  } else {
    out.push_back(127);
    for (int shift = 56; shift >= 0; shift -= 8)
      out.push_back(static_cast<char>((size >> shift) & 0xff));
  }
  out.append(payload);
}

std::string close_payload(std::uint16_t code) {
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
}

bool valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int length = 0;
    std::uint32_t code = 0, least = 0;
    if ((c & 0xe0) == 0xc0)
      length = 2, code = c & 0x1f, least = 0x80;
    else if ((c & 0xf0) == 0xe0)
      length = 3, code = c & 0x0f, least = 0x800;
    else if ((c & 0xf8) == 0xf0)
      length = 4, code = c & 0x07, least = 0x10000;
    else
      return false;
    // A sequence cut off by the end of the text is invalid, and the test keeps the loop below from
    // reading past it.
    if (end - p < length) return false;
    for (int k = 1; k < length; ++k) {
      if ((p[k] & 0xc0) != 0x80) return false;
      code = (code << 6) | (p[k] & 0x3f);
    }
    // C0 AF decodes to 0x2f, below the 0x80 that two bytes must reach, so it is refused as
    // overlong.
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    p += length;
  }
  return true;
}

namespace {

// Status codes a peer may send (RFC 6455 7.4): the defined ones, the registered ones after them,
// and those for libraries and applications. 1005, 1006 and 1015 only describe a closure locally.
bool valid_close_code(std::uint16_t code) {
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) ||
         (code >= 3000 && code <= 4999);
}

}  // namespace

std::optional<Message> Reader::next() {
  while (close_code_ == 0) {
    if (input_.size() < 2) return std::nullopt;
    const auto frame = websocket_frame::read_header(
        reinterpret_cast<const std::uint8_t*>(input_.data()), input_.size());
    // Nothing is consumed while a frame is incomplete; the next call parses the header again.
    if (input_.size() < frame.size) return std::nullopt;
    const auto opcode = static_cast<Opcode>(frame.opcode);
    const std::uint64_t size = frame.length;
    const std::size_t header = frame.size;
    const bool known = opcode <= Binary || (opcode >= Close && opcode <= Pong);
    // Clients must mask; control frames are short and never fragmented; no extension was
    // agreed, so the reserved bits stay clear.
    const bool control = opcode >= Close;
    if (!known || !frame.masked || (control && (!frame.fin || size > 125)) || frame.reserved)
      return fail(kProtocolError);
    // Tested before waiting for the payload, so an oversized frame is refused from its header
    // alone and the sum below cannot overflow.
    if (size > kMaxMessage) return fail(kTooBig);
    if (input_.size() < header + 4 + size) return std::nullopt;
    const std::size_t start = header + 4;
    std::string payload = input_.substr(start, size);
    // The four-byte mask key follows the header and is read from input_, so this must run before
    // the erase.
    for (std::size_t i = 0; i < payload.size(); ++i)
      payload[i] = static_cast<char>(payload[i] ^ input_[header + i % 4]);
    input_.erase(0, start + size);

    if (opcode == Close) {
      // Empty, or a status code a peer may send and a UTF-8 reason.
      if (payload.size() == 1) return fail(kProtocolError);
      if (payload.size() >= 2 &&
          !valid_close_code(static_cast<std::uint16_t>(static_cast<unsigned char>(payload[0]) << 8 |
                                                       static_cast<unsigned char>(payload[1]))))
        return fail(kProtocolError);
      if (payload.size() > 2 && !valid_utf8(std::string_view(payload).substr(2)))
        return fail(kInvalidData);
    }
    // Control frames may come between fragments, so they leave partial_ and partial_opcode_
    // untouched.
    if (control) return Message{opcode, std::move(payload)};
    if (opcode == Continuation) {
      if (!partial_opcode_) return fail(kProtocolError);
    } else {
      if (partial_opcode_) return fail(kProtocolError);
      partial_opcode_ = opcode;
    }
    partial_ += payload;
    if (partial_.size() > kMaxMessage) return fail(kTooBig);
    if (frame.fin) {
      // Checked on the joined text, because a character may be split across two fragments.
      if (*partial_opcode_ == Text && !valid_utf8(partial_)) return fail(kInvalidData);
      Message message{*partial_opcode_, std::move(partial_)};
      partial_.clear();
      partial_opcode_.reset();
      return message;
    }
  }
  return std::nullopt;
}

}  // namespace sim::ws
