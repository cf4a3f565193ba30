#include "data/debug.hpp"

#include <gtest/gtest.h>

#include "data/market_id.hpp"
#include "data/order_book.hpp"
#include "data/request_error.hpp"

namespace data {
namespace {

TEST(Debug, CompactAndPrettyForms) {
  EXPECT_EQ(debug_string(MarketId{42}), "Id(42)");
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

TEST(Debug, ReportNamesFileLineExpressionAndValue) {
  testing::internal::CaptureStderr();
  auto here = std::source_location::current();
  debug_report(here, "market", MarketId{7});
  std::string text = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text, "[tests/data/debug_test.cpp:" + std::to_string(here.line()) +
                      "] market = Id(\n    7,\n)\n");
}

}  // namespace
}  // namespace data
