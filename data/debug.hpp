#pragma once
// The one standard-error report of unexpected failures: "[file:line] expression = value", with
// the value in its multi-line debug form (one field or element per line, four spaces per level).
// Types opt in by declaring `void debug(DebugWriter&, const T&)` next to them; types that hold
// secrets (Secret, Token, identities) have none, so they cannot be printed by accident.
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class DebugWriter {
 public:
  explicit DebugWriter(bool pretty) : pretty_(pretty) {}

  void raw(std::string_view text) { out_ += text; }
  void string(std::string_view text);  // "text" with escapes
  void bytes(std::string_view data);   // b"..." with escapes
  void number(std::uint64_t value) { out_ += std::to_string(value); }
  void number(std::int64_t value) { out_ += std::to_string(value); }

  // Name(field, ...)
  class Tuple {
   public:
    template <class T>
    Tuple& field(const T& value) {
      w_.begin_item(count_++ == 0 ? "(" : ",");
      debug(w_, value);
      return *this;
    }
    void finish() { w_.end_items(count_, ")"); }

   private:
    friend class DebugWriter;
    explicit Tuple(DebugWriter& w) : w_(w) {}
    DebugWriter& w_;
    int count_ = 0;
  };

  // Name { key: value, ... }
  class Struct {
   public:
    template <class T>
    Struct& field(std::string_view key, const T& value) {
      w_.begin_item(count_++ == 0 ? " {" : ",");
      w_.out_ += key;
      w_.out_ += ": ";
      debug(w_, value);
      return *this;
    }
    void finish() { w_.end_items(count_, "}", true); }

   private:
    friend class DebugWriter;
    explicit Struct(DebugWriter& w) : w_(w) {}
    DebugWriter& w_;
    int count_ = 0;
  };

  Tuple tuple(std::string_view name) {
    out_ += name;
    return Tuple(*this);
  }
  Struct record(std::string_view name) {
    out_ += name;
    return Struct(*this);
  }

  template <class T>
  void list(const std::vector<T>& items) {
    int count = 0;
    for (const T& item : items) {
      begin_item(count++ == 0 ? "[" : ",");
      debug(*this, item);
    }
    if (count == 0) out_ += '[';
    end_items(count, "]");
  }

  std::string take() && { return std::move(out_); }

 private:
  void begin_item(std::string_view opener);
  void end_items(int count, std::string_view closer, bool spaced = false);

  bool pretty_;
  int level_ = 0;
  std::string out_;
};

// The start of a text taken from outside (a reply body, a value in it) that an error text or a
// report shows: at most `bytes` bytes, cut where a UTF-8 character begins. Outside texts may be
// megabytes long.
inline constexpr std::size_t kShownBytes = 200;
std::string_view shown_prefix(std::string_view text, std::size_t bytes = kShownBytes);

// Bytes shown as b"..." (a response body).
struct DebugBytes {
  std::string_view data;
};
inline void debug(DebugWriter& w, DebugBytes b) { w.bytes(b.data); }

inline void debug(DebugWriter& w, std::uint64_t value) { w.number(value); }
inline void debug(DebugWriter& w, std::int64_t value) { w.number(value); }
inline void debug(DebugWriter& w, std::string_view text) { w.string(text); }
inline void debug(DebugWriter& w, const std::string& text) { w.string(text); }

template <class T>
std::string debug_string(const T& value, bool pretty = false) {
  DebugWriter w(pretty);
  debug(w, value);
  return std::move(w).take();
}

// "[file:line] expression = text", without a line end.
std::string debug_report_line(const std::source_location& where, std::string_view expression,
                              std::string_view text);

// Writes "[file:line] expression = text\n" to standard error in one piece.
void debug_report_text(const std::source_location& where, std::string_view expression,
                       std::string_view text);

template <class T>
void debug_report(const std::source_location& where, std::string_view expression, const T& value) {
  debug_report_text(where, expression, debug_string(value, true));
}

template <class T>
void debug_report(std::string_view expression, const T& value,
                  const std::source_location& where = std::source_location::current()) {
  debug_report_text(where, expression, debug_string(value, true));
}

// The report of a failure that may come back on every retry: said the first time, then again only
// the 2nd, 4th, 8th ... time in a row, with that count, so a service that fails each attempt the
// same way cannot fill the log. A different failure, or reset() after a success, starts afresh.
class RepeatedReport {
 public:
  template <class T>
  void report(std::string_view expression, const T& value,
              const std::source_location& where = std::source_location::current()) {
    report_text(where, expression, debug_string(value, true));
  }
  void report_text(const std::source_location& where, std::string_view expression,
                   std::string text);
  void reset() {
    last_.clear();
    times_ = 0;
  }

 private:
  std::string last_;
  std::uint64_t times_ = 0;
};

}  // namespace data
