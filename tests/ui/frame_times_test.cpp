/*
 * Checks the text of a frame's timing line and the measuring that feeds it. The first test calls
 * the formatter with fixed durations; the second times real sleeps, prints into a temporary file
 * and reads the lines back. A step is timed for as long as the object from measure() lives, and
 * end_frame() closes the frame.
 */
#include "ui/frame_times.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using ui::FrameTimes;

// What a stream holds from its start.
std::string contents(std::FILE* file) {
  // The stream was just written to: it has to be flushed and repositioned before C allows reading
  // from it.
  std::fflush(file);
  std::rewind(file);
  std::string out;
  char buffer[256];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) out.append(buffer, n);
  return out;
}

TEST(FrameTimes, LineNamesTheFrameAndEachStepInMilliseconds) {
  struct Row {
    std::uint64_t frame;
    std::chrono::nanoseconds update, view, draw;
    const char* expected;
  };
  // Values are rounded to two decimals: 18716 us becomes 18.72, while 86.004999 ms stays at 86.00
  // and 5 ns shows as 0.00.
  const Row rows[] = {
      {1, 0ns, 0ns, 0ns, "frame 1: update 0.00 ms, view 0.00 ms, draw 0.00 ms"},
      {12, 410us, 3'204us, 18'716us, "frame 12: update 0.41 ms, view 3.20 ms, draw 18.72 ms"},
      {123456789, 1'500ms, 5ns, 86'004'999ns,
       "frame 123456789: update 1500.00 ms, view 0.00 ms, draw 86.00 ms"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(FrameTimes::line(row.frame, row.update, row.view, row.draw), row.expected);
  // With the share of the window drawn again.
  EXPECT_EQ(FrameTimes::line(7, 410us, 3'204us, 18'716us, 0.1234),
            "frame 7: update 0.41 ms, view 3.20 ms, draw 18.72 ms, redrawn 12.3 %");
  EXPECT_EQ(FrameTimes::line(8, 0ns, 0ns, 0ns, 1.0),
            "frame 8: update 0.00 ms, view 0.00 ms, draw 0.00 ms, redrawn 100.0 %");
}

TEST(FrameTimes, PrintsOneLinePerFrameWithTheTimeOfItsSteps) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  FrameTimes times(out);
  {
    // The inner block ends the measurement; without it the update would run on into the later
    // steps.
    const auto update = times.measure(FrameTimes::Step::Update);
    std::this_thread::sleep_for(2ms);
  }
  { const auto view = times.measure(FrameTimes::Step::View); }
  times.end_frame();
  {
    const auto draw = times.measure(FrameTimes::Step::Draw);
    std::this_thread::sleep_for(3ms);
  }
  times.end_frame();
  const std::string text = contents(out);
  std::fclose(out);

  // The pattern includes the line's end, so two frames run together on one line would not match.
  const std::regex line(
      R"(frame (\d+): update (\d+\.\d\d) ms, view (\d+\.\d\d) ms, draw (\d+\.\d\d) ms\n)");
  std::smatch first, second;
  ASSERT_TRUE(std::regex_search(text, first, line)) << text;
  // A named copy, because the second match keeps iterators into the string it searched.
  const std::string rest = first.suffix();
  // Matches the whole remainder, which proves that exactly one more line follows the first.
  ASSERT_TRUE(std::regex_match(rest, second, line)) << text;
  EXPECT_EQ(first[1], "1");
  // Only a lower bound is certain, as a sleep may last longer than asked.
  EXPECT_GE(std::stod(first[2]), 2.0);  // the update slept 2 ms
  EXPECT_LT(std::stod(first[4]), 1.0);  // nothing drawn in the first frame
  // Each frame starts at zero: the second has no update, only its draw.
  EXPECT_EQ(second[1], "2");
  // Exactly zero, since the 2 ms of the first frame must not carry over.
  EXPECT_EQ(second[2], "0.00");
  EXPECT_GE(std::stod(second[4]), 3.0);
}

}  // namespace
