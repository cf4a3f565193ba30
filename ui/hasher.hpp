#pragma once
// A 64-bit hasher (FNV-1a) for layout hashes and subscription identities: stable within a run,
// cheap, and fed field by field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace ui {

class Hasher {
 public:
  void write_bytes(const void* data, std::size_t size) {
    auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      state_ ^= p[i];
      state_ *= 0x100000001b3ULL;
    }
  }
  template <class T>
  requires std::is_trivially_copyable_v<T>
  void write(const T& value) { write_bytes(&value, sizeof value); }
  void write(std::string_view text) {
    write(text.size());
    write_bytes(text.data(), text.size());
  }
  // A widget's layout identity: its kind, then the fields its layout depends on, in order.
  template <class... T>
  void write_kind(std::string_view kind, const T&... fields) {
    write(kind);
    (write(fields), ...);
  }
  std::uint64_t finish() const { return state_; }

 private:
  std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

}  // namespace ui
