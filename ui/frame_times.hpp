#pragma once
// The loop's own stopwatch, switched on by whoever starts the program: per frame, how long the
// update took (routing the window's events to the widgets and updating the application with the
// messages), the view (building it, laying it out and drawing it into the display list), and
// the GL draw with the buffer swap; and the share of the window the draw drew again. One line per
// frame goes to the stream it was given, so anyone can see on their own machine where a frame's
// time goes.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace ui {

class FrameTimes {
 public:
  enum class Step { Update, View, Draw };

  // Adds the time from its making to its end to one step of the frame (nothing when off).
  class Scope {
   public:
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() {
      if (spent_) *spent_ += std::chrono::steady_clock::now() - start_;
    }

   private:
    friend class FrameTimes;
    explicit Scope(std::chrono::nanoseconds* spent)
        : spent_(spent),
          start_(spent ? std::chrono::steady_clock::now()
                       : std::chrono::steady_clock::time_point{}) {}
    std::chrono::nanoseconds* spent_;
    std::chrono::steady_clock::time_point start_;
  };

  // Off without a stream: nothing is timed or printed.
  explicit FrameTimes(std::FILE* out = nullptr) : out_(out) {}

  [[nodiscard]] Scope measure(Step step) {
    return Scope(out_ ? &spent_[static_cast<int>(step)] : nullptr);
  }

  // The share of the window the frame drew again, from 0 to 1.
  void redrawn(double share) {
    if (out_) redrawn_ = share;
  }

  // Prints the frame's line and starts the next frame at zero.
  void end_frame();

  // The line of a frame: "frame 12: update 0.41 ms, view 3.20 ms, draw 18.72 ms", followed by
  // ", redrawn 12.5 %" where the share redrawn is known.
  static std::string line(std::uint64_t frame, std::chrono::nanoseconds update,
                          std::chrono::nanoseconds view, std::chrono::nanoseconds draw,
                          std::optional<double> redrawn = std::nullopt);

 private:
  std::FILE* out_;
  std::uint64_t frame_ = 0;
  std::chrono::nanoseconds spent_[3]{};
  std::optional<double> redrawn_;
};

}  // namespace ui
