#include "src/theme/palette.hpp"

#include <algorithm>
#include <cmath>

namespace {

using ui::Color;

struct Hsl {
  float h = 0;  // degrees, may be negative down to -60
  float s = 0;
  float l = 0;
};

Hsl to_hsl(const Color& c) {
  float max = std::max({c.r, c.g, c.b});
  float min = std::min({c.r, c.g, c.b});
  Hsl out;
  out.l = (max + min) / 2.0f;
  if (max == min) return out;
  float d = max - min;
  float sum = max + min;
  // Next to white, max + min rounds to 2 in single precision and the divisor to zero.
  float divisor = sum > 1.0f ? 2.0f - sum : sum;
  out.s = divisor > 0.0f ? std::min(d / divisor, 1.0f) : 1.0f;
  float h;
  if (max == c.r) {
    h = (c.g - c.b) / d;
  } else if (max == c.g) {
    h = 2.0f + (c.b - c.r) / d;
  } else {
    h = 4.0f + (c.r - c.g) / d;
  }
  out.h = 60.0f * h;
  return out;
}

// Rounding carries a channel just past the ends (1.0000015, -1.5e-8) near white and black.
Color clamped(float r, float g, float b, float alpha) {
  return {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f), alpha};
}

Color from_hsl(const Hsl& hsl, float alpha) {
  float c = (1.0f - std::fabs(2.0f * hsl.l - 1.0f)) * hsl.s;
  float h = (hsl.h - 360.0f * std::floor(hsl.h / 360.0f)) / 60.0f;
  float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
  float m = hsl.l - c / 2.0f;
  float r = 0, g = 0, b = 0;
  if (h < 1.0f) {
    r = c, g = x;
  } else if (h < 2.0f) {
    r = x, g = c;
  } else if (h < 3.0f) {
    g = c, b = x;
  } else if (h < 4.0f) {
    g = x, b = c;
  } else if (h < 5.0f) {
    r = x, b = c;
  } else {
    r = c, b = x;
  }
  return clamped(r + m, g + m, b + m, alpha);
}

Color shift_lightness(const Color& c, float amount) {
  Hsl hsl = to_hsl(c);
  hsl.l = std::clamp(hsl.l + amount, 0.0f, 1.0f);
  return from_hsl(hsl, 1.0f);
}

// Moves the lightness a little toward the middle, less so the nearer it is to it.
Color ease_lightness(const Color& c) {
  Hsl hsl = to_hsl(c);
  hsl.l = hsl.l < 0.5f ? hsl.l + 0.05f * std::pow(1.0f - hsl.l, 7.0f)
                       : hsl.l - 0.05f * std::pow(hsl.l, 5.0f);
  return from_hsl(hsl, 1.0f);
}

float to_linear(float x) {
  return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

float to_srgb(float m) {
  return m <= 0.0031308f ? 12.92f * m : 1.055f * std::pow(m, 0.41666666f) - 0.055f;
}

// Blends in linear light, so a half mix looks half as bright rather than darker.
Color mix(const Color& a, const Color& b, float t) {
  auto channel = [t](float x, float y) {
    float la = to_linear(x);
    float lb = to_linear(y);
    return to_srgb(la + (lb - la) * t);
  };
  return clamped(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), 1.0f);
}

}  // namespace

Theme Theme::defaults() {
  return Theme{{
      Color::rgb8(0, 0, 0),
      Color::rgb8(178, 178, 178),
      Color::rgb8(54, 61, 82),
      Color::rgb8(255, 213, 6),
      Color::rgb8(89, 106, 131),
      Color::rgb8(0, 185, 9),
      Color::rgb8(198, 6, 6),
  }};
}

Palette Palette::from_theme(const Theme& theme) {
  const auto& t = theme.colors;
  const Color& background = t[0];
  // A lightness of exactly one half (pure red) counts as light.
  const bool dark = to_hsl(background).l < 0.5f;
  const float away = dark ? 0.1f : -0.1f;  // away from the background's side of the scale
  const float faint = dark ? 0.1f : 0.4f;
  auto toward_background = [&](const Color& c, float by) { return mix(c, background, by); };

  Palette p;
  auto& e = p.entries;
  e[Palette::kBackground] = background;
  e[Palette::kPaneBackground] = ease_lightness(background);
  e[Palette::kText] = t[1];
  e[Palette::kDimText] = shift_lightness(t[1], -away);
  e[Palette::kStrongText] = shift_lightness(t[1], away);
  e[Palette::kFaintText] = toward_background(t[1], 0.8f);
  e[Palette::kMutedText] = toward_background(t[1], 0.6f);
  e[Palette::kLine] = t[2];
  e[Palette::kField] = toward_background(t[2], 0.4f);
  e[Palette::kStrongLine] = shift_lightness(t[2], away);
  e[Palette::kThirdSignalCopy] = t[4];
  // The four signal colours: unchanged, half toward the background, and that half translucent.
  auto signal = [&](std::size_t plain, std::size_t soft, std::size_t wash, const Color& c) {
    e[plain] = c;
    e[soft] = toward_background(c, 0.5f);
    e[wash] = e[soft].with_alpha(faint);
  };
  signal(Palette::kPositive, Palette::kPositiveSoft, Palette::kPositiveWash, t[5]);
  signal(Palette::kNegative, Palette::kNegativeSoft, Palette::kNegativeWash, t[6]);
  signal(Palette::kThirdSignal, Palette::kThirdSignalSoft, Palette::kThirdSignalWash, t[4]);
  signal(Palette::kFourthSignal, Palette::kFourthSignalSoft, Palette::kFourthSignalWash, t[3]);
  return p;
}
