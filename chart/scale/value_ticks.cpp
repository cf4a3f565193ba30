#include "chart/scale/value_ticks.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>

#include "chart/numeric.hpp"

namespace chart::scale::floating {

namespace {

constexpr float kLinearSpan = 30.1f;
constexpr float kLogThreshold = 20.066668f;
constexpr std::array<double, 8> kMultipliers = {1, 2, 2.5, 5, 10, 20, 25, 50};
constexpr double kDegenerateRange = std::numeric_limits<double>::epsilon();
constexpr float kDegenerateSpan = std::numeric_limits<float>::epsilon();
// A run or list never holds more ticks than this: a linear step that no longer moves the
// value, or a logarithmic row millions of pixels tall, ends there.
constexpr std::size_t kMaxTicks = 1000;
// Exponents of ten beyond these give no finite, non-zero double.
constexpr std::int32_t kMinExponent = -324;
constexpr std::int32_t kMaxExponent = 308;
// The logarithmic search never looks at more candidates than this.
constexpr std::size_t kMaxCandidates = 20000;

constexpr std::array<std::uint8_t, 8> kFirst09 = {3, 6, 2, 8, 4, 5, 7, 9};
constexpr std::array<std::uint8_t, 4> kFirst08 = {4, 2, 6, 8};
constexpr std::array<std::uint8_t, 1> kFirst05 = {5};
constexpr std::array<std::uint8_t, 10> kDeep09 = {3, 6, 2, 8, 4, 5, 7, 9, 1, 0};
constexpr std::array<std::uint8_t, 5> kDeep08 = {4, 2, 6, 8, 0};
constexpr std::array<std::uint8_t, 2> kDeep05 = {5, 0};

struct LogCandidate {
  double base = 0;
  double step = 0;
  std::int32_t exponent = 0;
  std::uint8_t digit = 0;
  double value() const { return base + step * digit; }
};

// 10^k for every exponent the search can reach, computed once.
double power_of_ten(std::int32_t k) {
  static const auto table = [] {
    std::array<double, kMaxExponent - kMinExponent + 2> powers{};
    for (std::int32_t e = kMinExponent - 1; e <= kMaxExponent; ++e) {
      const std::int32_t slot = e - kMinExponent + 1;
      powers[static_cast<std::size_t>(slot)] = std::pow(10.0, static_cast<double>(e));
    }
    return powers;
  }();
  if (k < kMinExponent - 1 || k > kMaxExponent) return std::pow(10.0, static_cast<double>(k));
  const std::int32_t slot = k - kMinExponent + 1;
  return table[static_cast<std::size_t>(slot)];
}

std::int32_t clamped_exponent(double value) {
  return std::clamp(saturating_exponent(std::log10(value)), kMinExponent, kMaxExponent);
}

std::string label_of(double value) {
  return fixed(value, decimals_from(saturating_exponent(std::log10(value))));
}

FloatTicks linear(const RowScale& scale) {
  const double d = std::fabs(scale.value_at(kLinearSpan) - scale.value_at(0.0));
  const double e = power_of_ten(saturating_exponent(std::log10(d)));
  double step = d;
  for (const double m : kMultipliers) {
    if (m * e / d >= 1) {
      step = m * e;
      break;
    }
  }
  const std::uint8_t decimals = decimals_from(
      saturating_exponent(std::log10(std::fmax(std::fabs(scale.max - scale.min) * 0.5, 1e-9))));
  const double s = sign_of(scale.max - scale.min);
  const double start = scale.min - (std::fmod(scale.min, step) + step) * s;
  const double end = scale.max - std::fmod(scale.max, step) * s;
  return FloatTicks(FloatTicks::Linear{start, end, s * step, decimals});
}

// Of the interval from digit to digit + 1 (in units of `step` above `base`): the first of the
// fractions 0.9, 0.8 and 0.5 whose stretch up to the interval's end spans the threshold on
// screen, in tenths; 0 when none does.
int fraction_reaching(const RowScale& scale, double digit, double step, double base) {
  const float y_end = scale.y_f32((digit + 1) * step + base);
  // Every fraction lies between the interval's start and end, so an interval that spans well
  // under the threshold as a whole has none that reaches it.
  const float y_start = scale.y_f32(digit * step + base);
  if (std::fabs(y_end - y_start) < kLogThreshold - 1) return 0;
  for (const double fraction : {0.9, 0.8, 0.5}) {
    const float y_from = scale.y_f32((digit + fraction) * step + base);
    if (std::fabs(y_end - y_from) >= kLogThreshold)
      return static_cast<int>(std::lround(fraction * 10));
  }
  return 0;
}

template <std::size_t N9, std::size_t N8, std::size_t N5>
std::span<const std::uint8_t> digits_for(int tenths, const std::array<std::uint8_t, N9>& l9,
                                         const std::array<std::uint8_t, N8>& l8,
                                         const std::array<std::uint8_t, N5>& l5) {
  switch (tenths) {
    case 9:
      return l9;
    case 8:
      return l8;
    case 5:
      return l5;
    default:
      return {};
  }
}

// The values of a logarithmic row's ticks in priority order.
std::vector<double> logarithmic_values(const RowScale& scale) {
  const double at_bottom = scale.value_at(scale.bottom), at_top = scale.value_at(scale.top);
  const double low = std::fmin(at_bottom, at_top), high = std::fmax(at_bottom, at_top);
  const std::int32_t kl = clamped_exponent(low), kh = clamped_exponent(high);

  std::vector<LogCandidate> queue;
  for (std::int32_t k = kl; k <= kh; ++k) queue.push_back({0, power_of_ten(k), k, 1});
  // First-level digits: the fractions 0.9, 0.8 and 0.5 of the lowest decade.
  const double o = power_of_ten(kl);
  const auto first = digits_for(fraction_reaching(scale, 0, o, 0), kFirst09, kFirst08, kFirst05);
  for (std::int32_t k = kl; k <= kh && !first.empty(); ++k)
    for (const std::uint8_t c : first) queue.push_back({0, power_of_ten(k), k, c});

  std::vector<double> out;
  for (std::size_t head = 0; head < queue.size() && head < kMaxCandidates && out.size() < kMaxTicks;
       ++head) {
    const LogCandidate candidate = queue[head];
    const double v = candidate.value();
    if (low <= v && v <= high) out.push_back(v);
    const double next = (candidate.digit + 1) * candidate.step + candidate.base;
    if (!(v <= high && next >= low)) continue;
    const int tenths = fraction_reaching(scale, candidate.digit, candidate.step, candidate.base);
    const auto deeper = digits_for(tenths, kDeep09, kDeep08, kDeep05);
    if (deeper.empty()) continue;
    const std::int32_t exponent = std::max(candidate.exponent - 1, kMinExponent - 1);
    for (const std::uint8_t c : deeper) queue.push_back({v, power_of_ten(exponent), exponent, c});
  }
  return out;
}

FloatTicks logarithmic(const RowScale& scale) {
  FloatTicks::List out;
  for (const double v : logarithmic_values(scale)) out.ticks.emplace_back(v, label_of(v));
  return FloatTicks(std::move(out));
}

bool degenerate(const RowScale& scale) {
  return std::fabs(scale.max - scale.min) < kDegenerateRange ||
         std::fabs(scale.bottom - scale.top) < kDegenerateSpan || !std::isfinite(scale.min) ||
         !std::isfinite(scale.max);
}

}  // namespace

std::uint8_t decimals_from(std::int32_t n) {
  const std::int64_t d = std::int64_t{4} - n;  // no overflow in 64 bits
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(d, 0, 8));
}

std::string fixed(double value, int decimals) {
  // The longest fixed text of a double: sign, 309 integer digits, point and 8 decimals.
  std::array<char, 330> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return {};
  return std::string(buffer.data(), result.ptr);
}

std::uint8_t needed_decimals(double value) {
  if (!std::isfinite(value)) return 0;
  // The longest such text: sign, 309 integer digits, point and the decimals.
  std::array<char, 330> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, kMostNeededDecimals);
  if (result.ec != std::errc()) return kMostNeededDecimals;
  // Correctly rounded, so the text with its trailing zeros dropped reads back the same.
  std::uint8_t decimals = kMostNeededDecimals;
  for (const char* last = result.ptr - 1; decimals > 0 && *last == '0'; --last) --decimals;
  return decimals;
}

FloatTicks ticks(const RowScale& scale) {
  if (degenerate(scale)) {
    if (scale.logarithmic) return FloatTicks(FloatTicks::List{});
    return FloatTicks(FloatTicks::Linear{scale.min, scale.max, 0, 0});
  }
  return scale.logarithmic ? logarithmic(scale) : linear(scale);
}

TickLabels tick_labels(const RowScale& scale) {
  TickLabels out;
  if (scale.logarithmic) {
    // Their labels print the value by its magnitude, which the axes do for the few they show.
    out.by_magnitude = true;
    if (!degenerate(scale))
      for (const double v : logarithmic_values(scale)) out.ticks.emplace_back(v, std::string());
    return out;
  }
  FloatTicks ticks = floating::ticks(scale);
  if (const auto* run = std::get_if<FloatTicks::Linear>(&ticks.value))
    out.decimals = run->decimals;
  else
    out.by_magnitude = true;
  out.flat = degenerate(scale);
  while (auto tick = ticks.next()) out.ticks.push_back(std::move(*tick));
  return out;
}

std::optional<Tick> FloatTicks::next() {
  if (auto* list = std::get_if<List>(&value)) {
    if (taken_ >= list->ticks.size()) return std::nullopt;
    return list->ticks[taken_++];
  }
  const Linear& run = std::get<Linear>(value);
  // Besides the run's own end: a step too small to move the current value, or a run that
  // would never end, stops after what it has given.
  if (run.step == 0 || stuck_ || taken_ >= kMaxTicks) return std::nullopt;
  if (current_ > run.end + run.step) return std::nullopt;
  std::string label = fixed(current_, run.decimals);
  double parsed = 0;
  std::from_chars(label.data(), label.data() + label.size(), parsed);
  const double advanced = current_ + run.step;
  stuck_ = advanced == current_;
  current_ = advanced;
  ++taken_;
  return Tick{parsed, std::move(label)};
}

}  // namespace chart::scale::floating
