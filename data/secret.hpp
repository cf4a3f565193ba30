#pragma once
// Text that holds a password, a code or a session secret: its bytes are wiped when released and
// it has no printing or formatting path.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace data {

class Secret {
 public:
  Secret() = default;
  // Takes the text over and wipes what the moved-from string still holds (a short text stays in
  // its inline buffer). A string that must stay with its owner converts to the view form.
  explicit Secret(std::string&& text) : text_(std::move(text)) { wipe(text); }
  explicit Secret(std::string_view text) : text_(text) {}
  Secret(const Secret& other) : text_(other.text_) {}
  Secret(Secret&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }
  Secret& operator=(const Secret& other) {
    if (this != &other) {
      wipe();
      text_ = other.text_;
    }
    return *this;
  }
  Secret& operator=(Secret&& other) noexcept {
    if (this != &other) {
      wipe();
      text_ = std::move(other.text_);
      other.wipe();
    }
    return *this;
  }
  ~Secret() { wipe(); }

  // The text, for the one place that must send or store it.
  std::string_view expose() const { return text_; }
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }

  // Overwrites the bytes (including spare capacity) with zeros and empties the text.
  void wipe() noexcept { wipe(text_); }

  // The same for any string that held a secret.
  static void wipe_string(std::string& text) noexcept { wipe(text); }
  // Appends to a string that may hold a secret: when the buffer must grow, the old one is wiped
  // before it is freed (std::string would free it as it is). `spare` more bytes stay free. The
  // buffer doubles as it grows, but not past `most` bytes unless more are needed.
  static void append_wiped(std::string& text, std::string_view more, std::size_t spare = 0,
                           std::size_t most = SIZE_MAX);

  friend bool operator==(const Secret& a, const Secret& b) { return a.text_ == b.text_; }

 private:
  static void wipe(std::string& text) noexcept;

  std::string text_;
};

// A plain string whose bytes are wiped when it is released, for buffers that may carry a secret
// among other text (reply headers and bodies, request bodies). It reads as a std::string; only
// its own release and moves wipe, so growth is the owner's care (see Secret::append_wiped).
class WipedString : public std::string {
 public:
  using std::string::string;
  WipedString() = default;
  WipedString(std::string&& text) noexcept : std::string(std::move(text)) {  // NOLINT: reads as one
    Secret::wipe_string(text);
  }
  WipedString(const std::string& text) : std::string(text) {}  // NOLINT: reads as a string
  WipedString(std::string_view text) : std::string(text) {}    // NOLINT: reads as a string
  WipedString(const WipedString&) = default;
  WipedString(WipedString&& other) noexcept : std::string(std::move(other)) {
    Secret::wipe_string(other);
  }
  WipedString& operator=(const WipedString& other) {
    if (this != &other) {
      Secret::wipe_string(*this);
      std::string::operator=(other);
    }
    return *this;
  }
  WipedString& operator=(WipedString&& other) noexcept {
    if (this != &other) {
      Secret::wipe_string(*this);
      std::string::operator=(std::move(other));
      Secret::wipe_string(other);
    }
    return *this;
  }
  WipedString& operator=(std::string_view text) {
    Secret::wipe_string(*this);
    assign(text);
    return *this;
  }
  WipedString& operator=(const std::string& text) { return *this = std::string_view(text); }
  ~WipedString() { Secret::wipe_string(*this); }
};

}  // namespace data
