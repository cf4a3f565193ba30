#include "data/stream/wire_reader.hpp"

#include <gtest/gtest.h>

#include "tests/support/library_symbols.hpp"

namespace stream::wire {
namespace {

// A frame's decode is mostly the reader's tag, varint and length calls, once or more per field:
// a compiler that sees many readers in one file may leave them out of line, and the decode then
// makes a call for every field. The stream library holds no out-of-line copy of them.
TEST(WireReader, TheCallsOfEveryFieldStayInline) {
  const auto symbols = test_support::defined_symbols(VANTORRA_STREAM_LIBRARY);
  if (!symbols) GTEST_SKIP() << "nm cannot read " << VANTORRA_STREAM_LIBRARY;
  EXPECT_FALSE(test_support::symbols_containing(*symbols, "stream::wire::").empty());
  for (const char* call : {"stream::wire::Reader::next()", "stream::wire::Reader::varint()",
                           "stream::wire::Reader::length_delimited()"})
    EXPECT_EQ(test_support::symbols_containing(*symbols, call), std::vector<std::string>{});
}

}  // namespace
}  // namespace stream::wire
