#pragma once
// Variants of one piece of work timed in turn within each iteration, so that a busy machine slows
// them alike; each is summed up by the median of its iterations, which a preempted iteration
// does not move, and compared as a ratio of medians.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace bench {

class Alternating {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Alternating(std::size_t variants) : samples_(variants) {}

  // Times `work` as variant `variant` of this iteration; returns its seconds.
  template <class Work>
  double time(std::size_t variant, Work&& work) {
    const auto start = Clock::now();
    work();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    samples_[variant].push_back(seconds);
    return seconds;
  }

  // The median seconds of a variant over the iterations so far.
  double median(std::size_t variant) const {
    std::vector<double> sorted = samples_[variant];
    if (sorted.empty()) return 0;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
  }
  double ratio(std::size_t variant, std::size_t baseline) const {
    const double base = median(baseline);
    return base > 0 ? median(variant) / base : 0;
  }

 private:
  std::vector<std::vector<double>> samples_;
};

}  // namespace bench
