#pragma once
// Text that holds a password, a code or a session secret: its bytes are wiped when released and
// it has no printing or formatting path.
#include <compare>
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

  friend bool operator==(const Secret& a, const Secret& b) { return a.text_ == b.text_; }

 private:
  static void wipe(std::string& text) noexcept;

  std::string text_;
};

}  // namespace data
