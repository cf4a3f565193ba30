#include "sim/ws_frames.hpp"

namespace sim::ws {

void append_frame(std::string& out, Opcode opcode, std::string_view payload) {
  out.push_back(static_cast<char>(0x80 | opcode));
  const std::uint64_t size = payload.size();
  if (size < 126) {
    out.push_back(static_cast<char>(size));
  } else if (size < 65536) {
    out.push_back(126);
    out.push_back(static_cast<char>(size >> 8));
    out.push_back(static_cast<char>(size & 0xff));
  } else {
    out.push_back(127);
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((size >> shift) & 0xff));
  }
  out.append(payload);
}

std::optional<Message> Reader::next() {
  while (!error_) {
    if (input_.size() < 2) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(input_[i]); };
    const bool fin = byte(0) & 0x80;
    const auto opcode = static_cast<Opcode>(byte(0) & 0x0f);
    const bool masked = byte(1) & 0x80;
    std::uint64_t size = byte(1) & 0x7f;
    std::size_t header = 2;
    if (size == 126) {
      if (input_.size() < 4) return std::nullopt;
      size = (std::uint64_t{byte(2)} << 8) | byte(3);
      header = 4;
    } else if (size == 127) {
      if (input_.size() < 10) return std::nullopt;
      size = 0;
      for (std::size_t i = 2; i < 10; ++i) size = (size << 8) | byte(i);
      header = 10;
    }
    // Clients must mask; control frames are short and never fragmented.
    const bool control = opcode >= Close;
    if (!masked || size > kMaxMessage || (control && (!fin || size > 125)) || (byte(0) & 0x70)) {
      error_ = true;
      return std::nullopt;
    }
    if (input_.size() < header + 4 + size) return std::nullopt;
    const std::size_t start = header + 4;
    std::string payload = input_.substr(start, size);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ input_[header + i % 4]);
    input_.erase(0, start + size);

    if (control) return Message{opcode, std::move(payload)};
    if (opcode == Continuation) {
      if (!partial_opcode_) {
        error_ = true;
        return std::nullopt;
      }
    } else if (opcode == Text || opcode == Binary) {
      if (partial_opcode_) {
        error_ = true;
        return std::nullopt;
      }
      partial_opcode_ = opcode;
    } else {
      error_ = true;
      return std::nullopt;
    }
    partial_ += payload;
    if (partial_.size() > kMaxMessage) {
      error_ = true;
      return std::nullopt;
    }
    if (fin) {
      Message message{*partial_opcode_, std::move(partial_)};
      partial_.clear();
      partial_opcode_.reset();
      return message;
    }
  }
  return std::nullopt;
}

}  // namespace sim::ws
