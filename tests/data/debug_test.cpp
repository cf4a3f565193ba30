/*
 * Pins down the debug text of ids and errors, in a compact one-line form and a pretty form spread
 * over indented lines, and the reports that print it to stderr. The formatting tests compare
 * returned strings directly. The report tests capture stderr around the calls and examine what was
 * written.
 */
#include "data/debug.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/market_id.hpp"
#include "data/order_book.hpp"
#include "data/request_error.hpp"

namespace data {
namespace {

TEST(Debug, CompactAndPrettyForms) {
  EXPECT_EQ(debug_string(MarketId{42}), "Id(42)");
  // The pretty form puts each field on its own line, indented by four spaces and followed by a
  // comma, the last one too. An error without fields stays a bare name in both forms.
  EXPECT_EQ(debug_string(MarketId{42}, true), "Id(\n    42,\n)");
  RequestError timeout{RequestError::Timeout{}};
  EXPECT_EQ(debug_string(timeout), "Timeout");
  EXPECT_EQ(debug_string(RequestError{RequestError::Unknown{"unexpected status"}}),
            "Unknown(\"unexpected status\")");
  auto fetch = FetchError::request_failed(RequestError{RequestError::NetworkUnreachable{}});
  EXPECT_EQ(debug_string(fetch), "RequestFailed(NetworkUnreachable)");
  EXPECT_EQ(debug_string(fetch, true), "RequestFailed(\n    NetworkUnreachable,\n)");
  EXPECT_EQ(debug_string(OrderBookError{OrderBookError::MissingSide{Side::Both}}, true),
            "MissingSide(\n    Both,\n)");
}

// The body is printed as a byte string: quotes and newlines are escaped, and a byte such as 0xff
// that is not valid UTF-8 appears as \xff, so the output stays printable.
TEST(Debug, BadStatusIsARecordWithEscapedBytes) {
  RequestError bad{RequestError::BadStatus{
      ErrorStatus::Forbidden, std::make_shared<const std::string>("{\"e\":\"\xff\n\"}")}};
  EXPECT_EQ(debug_string(bad),
            "BadStatus { status: Forbidden, response: b\"{\\\"e\\\":\\\"\\xff\\n\\\"}\" }");
  EXPECT_EQ(debug_string(FetchError::request_failed(bad), true),
            "RequestFailed(\n"
            "    BadStatus {\n"
            "        status: Forbidden,\n"
            "        response: b\"{\\\"e\\\":\\\"\\xff\\n\\\"}\",\n"
            "    },\n"
            ")");
}

// A service decides how long its error bodies are: the text shows their start and their size.
TEST(Debug, BadStatusShowsTheStartOfALongBody) {
  // Up to 200 bytes are shown whole, and longer bodies get their full size added. In the third
  // case 199 + 2 + 800 makes 1001 bytes, and the cut moves back to 199 to keep the two-byte
  // character together.
  const struct {
    std::string body;
    std::string shown;  // between b" and "
    const char* size;   // nullptr: shown whole
  } cases[] = {
      {std::string(200, 'x'), std::string(200, 'x'), nullptr},
      {std::string(65536, 'x'), std::string(200, 'x'), "65536"},
      // Not inside a character: "é" would straddle the 200th byte.
      {std::string(199, 'x') + "\xc3\xa9" + std::string(800, 'y'), std::string(199, 'x'), "1001"},
      {std::string(300, '\0'),
       [] {
         // The limit counts bytes of the body, not printed characters: 200 zero bytes become 400
         // characters of text.
         std::string escaped;
         for (int i = 0; i < 200; ++i) escaped += "\\0";
         return escaped;
       }(),
       "300"},
  };
  for (const auto& c : cases) {
    RequestError bad{RequestError::BadStatus{ErrorStatus::BadRequest,
                                             std::make_shared<const std::string>(c.body)}};
    std::string expected = "BadStatus { status: BadRequest, response: b\"" + c.shown + "\"";
    if (c.size) expected += std::string(", response_bytes: ") + c.size;
    EXPECT_EQ(debug_string(bad), expected + " }");
  }
}

// Of five equal reports the first, second and fourth are printed, while the third and fifth stay
// silent. A different value starts the count again, and after reset() even the same value counts
// as new.
TEST(Debug, ARepeatedReportIsSaidLessAndLessOften) {
  RepeatedReport report;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 5; ++i) report.report("error", MarketId{1});
  report.report("error", MarketId{2});
  report.report("error", MarketId{2});
  report.reset();
  report.report("error", MarketId{2});
  const std::string text = testing::internal::GetCapturedStderr();
  // Each report: "[file:line] " and its text, up to the next report.
  std::vector<std::string> said;
  for (std::size_t at = text.find("] "); at != std::string::npos;) {
    // The pretty values contain newlines themselves, so only a newline followed by an opening
    // bracket starts the next report.
    const std::size_t next = text.find("\n[", at);
    // The last report has no successor, so its end is the end of the text without the final
    // newline.
    const std::size_t end = next == std::string::npos ? text.size() - 1 : next;
    said.push_back(text.substr(at + 2, end - at - 2));
    at = next == std::string::npos ? next : text.find("] ", next);
  }
  EXPECT_EQ(said, (std::vector<std::string>{
                      "error = Id(\n    1,\n)",
                      "error = Id(\n    1,\n) (the same, 2 times in a row)",
                      "error = Id(\n    1,\n) (the same, 4 times in a row)",
                      "error = Id(\n    2,\n)",
                      "error = Id(\n    2,\n) (the same, 2 times in a row)",
                      "error = Id(\n    2,\n)",
                  }));
}

TEST(Debug, ReportNamesFileLineExpressionAndValue) {
  testing::internal::CaptureStderr();
  auto here = std::source_location::current();
  // The printed line is the one where the location was captured, not the line of this call.
  debug_report(here, "market", MarketId{7});
  std::string text = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text, "[tests/data/debug_test.cpp:" + std::to_string(here.line()) +
                      "] market = Id(\n    7,\n)\n");
}

}  // namespace
}  // namespace data
