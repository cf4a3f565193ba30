// What a debugger finds of a code typed into a field shown in clear, once the field was cleared
// and dropped: nothing when the field holds a secret (its own copies, the display list's text
// pool and the text cache), while a plain field leaves copies the scan does find.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/memory_scan.hpp"
#include "tests/ui/fonts.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/text_input.hpp"

namespace {

using namespace ui;
using test_support::seed;

// Text kept as an application keeps a secret: every copy wiped when released.
struct WipedText {
  std::string text;
  WipedText() = default;
  explicit WipedText(std::string&& t) : text(std::move(t)) { detail::wipe(t); }
  WipedText(const WipedText& other) : text(other.text) {}
  WipedText(WipedText&& other) noexcept : text(std::move(other.text)) { detail::wipe(other.text); }
  WipedText& operator=(const WipedText& other) {
    detail::wipe(text);
    text = other.text;
    return *this;
  }
  WipedText& operator=(WipedText&& other) noexcept {
    detail::wipe(text);
    text = std::move(other.text);
    detail::wipe(other.text);
    return *this;
  }
  ~WipedText() { detail::wipe(text); }
};

// Types the code into a focused field, draws it over a few frames, clears it and drops the form;
// the text engine lives on, as the program's does.
void type_clear_and_drop(bool secret) {
  auto engine = test_fonts::make_engine();
  {
    TextInputState input;
    WipedText value;
    test::Harness<WipedText> h(*engine, {300, 100}, [&] {
      return Element<WipedText>(text_input(input, "Recovery code", value.text,
                                           [](std::string t) { return WipedText(std::move(t)); })
                                    .secret(secret)
                                    .padding(10)
                                    .size(20));
    });
    auto apply = [&](std::vector<WipedText> changes) {
      for (auto& c : changes) value = std::move(c);
      h.rebuild();
      engine->end_frame();
    };
    apply(h.click({150, 20}));
    std::string code = seed("typed code");
    const std::u32string characters(code.begin(), code.end());
    detail::wipe(code);
    for (std::size_t at = 0; at < characters.size(); at += 8)
      apply(h.type(std::u32string_view(characters).substr(at, 8)));
    apply(h.key(KeyCode::A, {.control = true}));
    apply(h.key(KeyCode::Backspace));
    if (!value.text.empty()) std::_Exit(4);
    apply({});
  }
  engine->end_frame();
}

TEST(TextInputSecret, NoCopyOfATypedCodeOutlivesTheField) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's shadow memory and quarantine make a scan of the process meaningless.
  GTEST_SKIP() << "a memory scan is not meaningful under AddressSanitizer";
#endif
  for (const bool secret : {true, false}) {
    SCOPED_TRACE(secret ? "holds a secret" : "plain");
    auto child = test_support::run_in_stopped_child([&] { type_clear_and_drop(secret); });
    ASSERT_TRUE(child) << "the child failed before it dropped the field";
    test_support::StoppedChild stopped(*child);
    // A freed buffer loses its first bytes to the allocator: its end is looked for too.
    std::vector<std::string> needles{seed("typed code")};
    needles.push_back(needles[0].substr(needles[0].size() - 12));
    const auto counts = test_support::count_in_memory(stopped.pid(), needles);
    // The next child would inherit these.
    for (auto& n : needles) detail::wipe(n);
    std::printf("%s field: %zu whole copies, %zu ends\n", secret ? "secret" : "plain", counts[0],
                counts[1]);
    if (secret) {
      EXPECT_EQ(counts[0], 0u);
      EXPECT_EQ(counts[1], 0u);
    } else {
      EXPECT_GT(counts[1], 0u) << "the scan finds what a plain field leaves";
    }
  }
}

}  // namespace
