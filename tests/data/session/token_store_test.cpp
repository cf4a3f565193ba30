/*
 * Follows a session Token through save, load and remove, first with an in-memory store and then
 * with the Secret Service of a test session. With a store passed in, the calls are plain functions
 * and the tests supply the time; without one, save and remove are tasks that need an io_context,
 * and load uses no supplied time. A stored entry counts as a session only if it decodes, its texts
 * fit into a header and it has not expired.
 */
#include "data/session/token_store.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "data/session/stored_token.hpp"
#include "tests/data/session/utf16le.hpp"
#include "tests/support/keyring_session.hpp"
#include "tests/support/run_task.hpp"

using session::Token;
using session::token::SaveOutcome;

namespace {

using namespace std::chrono_literals;

// Runs a task to its end on a private io_context.
using test_support::run;

// A fixed time makes the expiry edges exact and independent of the clock.
const auto kNow = std::chrono::system_clock::time_point(1'800'000'000s);

// The text becomes the token field; the other texts stay the same in every Token built here.
Token token_expiring(std::chrono::system_clock::time_point at, std::string_view text = "tok") {
  return Token{data::Secret(std::string_view("ABCDEFGH12345678")),
               data::Secret(std::string_view("acct")), data::Secret(text),
               data::Secret(std::string_view("mfa")), session::token::to_count(at)};
}

using session::test::utf16le;

TEST(TokenStore, SavedTokensLoadBackWhileUnexpired) {
  platform::MemoryCredentialStore store;
  EXPECT_FALSE(session::token::load(store, kNow).has_value());

  const Token original = token_expiring(kNow + 1s, "t\xF0\x9F\x98\x80k");  // above U+FFFF
  EXPECT_EQ(session::token::save(original, store), SaveOutcome::Stored);
  // The character above U+FFFF is a surrogate pair in the blob.
  auto blob = store.read(session::token::kTargetName);
  ASSERT_TRUE(blob.has_value());
  const auto pair = utf16le(u"\xD83D\xDE00");
  // Blob and pair are both little-endian UTF-16, so a plain byte search for 3D D8 00 DE finds the
  // character.
  EXPECT_NE(std::search(blob->bytes().begin(), blob->bytes().end(), pair.begin(), pair.end()),
            blob->bytes().end());

  // Non-ASCII texts cannot go into a header, so such a stored Token is no session; an ASCII one
  // loads back equal.
  EXPECT_FALSE(session::token::load(store, kNow).has_value());
  const Token plain = token_expiring(kNow + 1s);
  EXPECT_EQ(session::token::save(plain, store), SaveOutcome::Stored);
  auto loaded = session::token::load(store, kNow);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(*loaded, plain);
  // Expiry equal to now is no session; the entry stays.
  EXPECT_FALSE(session::token::load(store, kNow + 1s).has_value());
  // Both saves went to the same entry, and a load that finds it expired does not remove it.
  EXPECT_EQ(store.size(), 1u);
}

TEST(TokenStore, AnUnwritableTokenLeavesTheEntryAndReportsIt) {
  platform::MemoryCredentialStore store;
  const Token kept = token_expiring(kNow + 1h);
  ASSERT_EQ(session::token::save(kept, store), SaveOutcome::Stored);
  testing::internal::CaptureStderr();
  // One second before 1970 cannot be encoded, so this save fails on the Token itself, although the
  // store is still available.
  EXPECT_EQ(session::token::save(token_expiring(std::chrono::system_clock::time_point(-1s)), store),
            SaveOutcome::Unwritable);
  // Now the Token is fine and the store refuses, which gives the other outcome.
  store.set_available(false);
  EXPECT_EQ(session::token::save(token_expiring(kNow + 2h), store), SaveOutcome::NotStored);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("session not stored"), std::string::npos);
  // "tok" is the token text of these sessions. The search is for those three letters anywhere, so
  // a report containing the word "token" would fail it as well.
  EXPECT_EQ(printed.find("tok"), std::string::npos);
  store.set_available(true);
  // The first Token is still there, so neither failed save touched the entry.
  EXPECT_EQ(session::token::load(store, kNow), kept);
}

TEST(TokenStore, DamagedEntriesAreNoSessionAndInjectingOnesAreRemoved) {
  platform::MemoryCredentialStore store;
  // Writes straight to the entry that load reads, so texts can be tried that do not come from
  // save.
  const auto put = [&](std::u16string_view text) {
    const auto bytes = utf16le(text);
    ASSERT_TRUE(store.write(session::token::kTargetName, "session", bytes).has_value());
  };
  // Damaged: no session, and the entry stays for the next save to replace.
  put(u"[\"I\",\"A\",\"T\",\"M\",[4000000000,0]");
  // The text lacks its closing bracket and does not decode.
  EXPECT_FALSE(session::token::load(store, kNow).has_value());
  EXPECT_EQ(store.size(), 1u);
  // Texts that would add headers or cookies: no session, and the entry goes.
  for (auto text : {u"[\"I\",\"A\",\"T\\r\\nX-Evil: 1\",\"M\",[4000000000,0]]",
                    u"[\"I\",\"A\",\"T; admin=1\",\"M\",[4000000000,0]]",
                    u"[\"I\",\"A,B\",\"T\",\"M\",[4000000000,0]]",
                    u"[\"I\\u0000\",\"A\",\"T\",\"M\",[4000000000,0]]",
                    u"[\"I\",\"A\",\"T\",\"M\\u007f\",[4000000000,0]]"}) {
    // The expiry of 4,000,000,000 seconds lies well after kNow at 1,800,000,000, so only the texts
    // can be the reason for refusal. Each round writes the entry again, and a size of 0 shows that
    // load removed it.
    put(text);
    EXPECT_FALSE(session::token::load(store, kNow).has_value());
    EXPECT_EQ(store.size(), 0u);
  }
  put(u"[\"I\",\"A\",\"T\\tU\",\"\",[4000000000,0]]");
  // A tab is allowed, unlike the other control characters tried above.
  EXPECT_TRUE(session::token::load(store, kNow).has_value());
}

TEST(TokenStore, RemoveForgetsTheSession) {
  platform::MemoryCredentialStore store;
  // Removing from an empty store has to be harmless.
  session::token::remove(store);
  ASSERT_EQ(session::token::save(token_expiring(kNow + 1h), store), SaveOutcome::Stored);
  session::token::remove(store);
  EXPECT_FALSE(session::token::load(store, kNow).has_value());
}

TEST(TokenStore, RoundTripThroughTheSecretService) {
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  // The real clock is needed because this load takes no time argument.
  const auto now = std::chrono::system_clock::now();
  const Token token = token_expiring(now + 1h);
  EXPECT_EQ(run(session::token::save(token)), SaveOutcome::Stored);
  auto loaded = session::token::load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(*loaded, token);
  boost::asio::io_context io;
  auto removed = boost::asio::co_spawn(io, session::token::remove(), boost::asio::use_future);
  // The task runs on this thread, so run has to come before get, which would otherwise wait
  // forever. get also rethrows an exception from the task.
  io.run();
  removed.get();
  EXPECT_FALSE(session::token::load().has_value());
}

TEST(TokenStore, WithoutASecretServiceTheSessionIsNotStored) {
  START_KEYRING_SESSION(bus, test_support::KeyringSession::Service::None);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(session::token::save(token_expiring(std::chrono::system_clock::now() + 1h))),
            SaveOutcome::NotStored);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no keyring"), std::string::npos);
  // Without a service, load reports no session, just as for an empty store.
  EXPECT_FALSE(session::token::load().has_value());
}

}  // namespace
