// What a debugger finds of a request's secrets once the exchange is over: the session cookies,
// a password in a form and the secrets of the reply are wiped wherever the request core or the
// transport kept them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "data/environment.hpp"
#include "data/request.hpp"
#include "data/session/token.hpp"
#include "tests/data/http_peer.hpp"
#include "tests/support/memory_scan.hpp"
#include "tests/support/run_task.hpp"

namespace data {
namespace {

using test_support::seed;

constexpr const char* kSecrets[] = {"session token", "mfa token", "password", "reply token",
                                    "reply body"};

TEST(RequestSecrets, NoCopyOutlivesTheExchange) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's shadow memory and quarantine make a scan of the process meaningless.
  GTEST_SKIP() << "a memory scan is not meaningful under AddressSanitizer";
#endif
  // The peer lives in this process; the child sends to it. Its answers carry secrets too.
  test::HttpPeer peer([](const test::SeenRequest&) {
    return test::Answer{
        test::reply(200, "{\"access\":\"" + seed("reply body") + "\"}",
                    {"Set-Cookie: vt_session_token=" + seed("reply token") + "; Path=/; HttpOnly",
                     "Set-Cookie: vt_session_mfa_token=" + seed("reply token") + "; Path=/"})};
  });
  const std::string base = "http://127.0.0.1:" + std::to_string(peer.port());
  auto child = test_support::run_in_stopped_child([&] {
    const environment::Addresses addresses{base + "/v2", base, "ws://127.0.0.1:1"};
    {
      session::Token token{Secret(seed("client id")), Secret(seed("account")),
                           Secret(seed("session token")), Secret(seed("mfa token")),
                           session::kUnixEpochCount + 1700000000LL * session::kCountsPerSecond};
      RequestBody::Form form;
      form.fields.push_back({"password", Secret(seed("password"))});
      auto request = Request::post(Url{base + "/account"}).with_session(addresses, token);
      auto reply = test_support::run(request::send(std::move(request).form(std::move(form))));
      // The reply was read whole: its secrets passed through this process.
      if (!reply || reply->body.size() < 32 || reply->headers.size() < 2) std::_Exit(4);
    }
  });
  ASSERT_TRUE(child) << "the child failed before it released its secrets";
  test_support::StoppedChild stopped(*child);
  std::vector<std::string> needles;
  for (const char* tag : kSecrets) needles.push_back(seed(tag));
  const auto counts = test_support::count_in_memory(stopped.pid(), needles);
  for (std::size_t k = 0; k < needles.size(); ++k)
    EXPECT_EQ(counts[k], 0u) << "copies of the " << kSecrets[k];
}

}  // namespace
}  // namespace data
