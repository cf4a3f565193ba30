// The access grant's reply: the object and array forms and the reader's complaints.
#include "data/stream/access.hpp"

#include <gtest/gtest.h>

namespace stream {
namespace {

TEST(AccessView, ReadsTheObjectAndTheArrayForm) {
  // The array form goes by position: token, nonce, then access list. The object goes by name, so
  // its order is free and the unknown `extra`, nested values included, is skipped. The last text
  // adds whitespace around the value.
  for (const char* text : {R"({"nonce":"n","accessList":["a","b"],"extra":{"x":[1]},"token":"t"})",
                           R"(["t","n",["a","b"]])", " [\"t\", \"n\", [\"a\", \"b\"]] \n"}) {
    auto access = data::json::read<AccessView>(text);
    ASSERT_TRUE(access) << text << ": " << access.error().message;
    EXPECT_EQ(access->token.expose(), "t");
    EXPECT_EQ(access->nonce.expose(), "n");
    EXPECT_EQ(access->access_list, (std::vector<std::string>{"a", "b"}));
  }
}

TEST(AccessView, NamesWhatIsWrong) {
  struct Case {
    const char* text;
    const char* message_start;
  };
  // A repeated field is refused even though its second value differs, and text after a complete
  // object fails the whole read.
  for (const Case& c :
       {Case{R"({"token":"t","accessList":[]})", "missing field `nonce`"},
        Case{R"({"token":"t","token":"u","nonce":"n","accessList":[]})", "duplicate field `token`"},
        Case{R"(["t","n"])", "invalid length 2, expected struct AccessView with 3 elements"},
        Case{R"({"token":"t","nonce":"n","accessList":[]} x)", "trailing characters"},
        Case{R"(7)", "invalid type: integer `7`, expected struct AccessView"}}) {
    auto access = data::json::read<AccessView>(c.text);
    ASSERT_FALSE(access) << c.text;
    // Only the start is compared, so whatever the reader appends to a message does not matter
    // here.
    EXPECT_TRUE(access.error().message.starts_with(c.message_start)) << access.error().message;
  }
}

}  // namespace
}  // namespace stream
