/*
 * Exercises the request core end to end: a test builds a request, drives the send coroutine to
 * completion with run, and checks both the returned std::expected and what a scripted HTTP peer
 * received. The peer's handler returns the reply as raw bytes, so a test can also cut a reply
 * short, stall it or leave its length unannounced. Bodies, redirects, sessions, size limits,
 * time-outs and cancellation are covered this way, while URL and header rules are mostly checked
 * without a peer. The transport settings outlive a single test, so a test that shortens them puts
 * the defaults back.
 */
#include "data/request.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "data/debug.hpp"
#include "data/environment.hpp"
#include "data/identity.hpp"
#include "sim/gzip.hpp"
#include "tests/data/http_peer.hpp"
#include "tests/support/run_task.hpp"

namespace data {
namespace {

namespace asio = boost::asio;
using namespace test;  // the scripted HTTP peer
using test_support::run;

// Blocks until the exchange is over. The request carries neither identity nor a reply limit of its
// own, so tests using it see the defaults.
std::expected<Reply, RequestError> get(const std::string& url) {
  return run(request::send(Request::get(Url{url})));
}

// Each secret has a short value of its own, so the exact Cookie header can be compared. The expiry
// is built from Unix second 1700000000 in the token's own count, and HeaderSets expects that same
// number back in vt_session_expires.
ClientIdentity identity() {
  ClientIdentity id{"VantorraDesktop", "0.2.2", {}};
  id.token.id = Secret(std::string_view("client-id"));
  id.token.account_id = Secret(std::string_view("acc"));
  id.token.token = Secret(std::string_view("tok"));
  id.token.mfa_token = Secret(std::string_view("mfa"));
  id.token.expires_at = session::kUnixEpochCount + 1700000000LL * session::kCountsPerSecond;
  return id;
}

// The table sits on the edges of the ranges: 299 still succeeds, 300 and 399 fail as one kind, and
// 400 starts the next. The 3xx replies are given no Location, so there is nowhere to follow them
// to.
TEST(Request, StatusesMapToResultsAndErrors) {
  struct Case {
    int status;
    // Reordering the alternatives of the RequestError variant changes these numbers, so the table
    // has to follow.
    int expected_index;  // RequestError variant index, or -1 for success
  };
  const Case cases[] = {{200, -1}, {299, -1}, {300, 5}, {399, 5}, {400, 6},
                        {401, 9},  {403, 6},  {404, 9}, {500, 9}, {503, 9}};
  for (auto [status, expected] : cases) {
    SCOPED_TRACE(status);
    HttpPeer peer([&](const SeenRequest&) { return Answer{reply(status, "body")}; });
    auto result = get(peer.base() + "/x");
    if (expected < 0) {
      ASSERT_TRUE(result) << status;
      EXPECT_EQ(result->status, status);
      EXPECT_EQ(result->body, "body");
      continue;
    }
    ASSERT_FALSE(result) << status;
    EXPECT_EQ(static_cast<int>(result.error().value.index()), expected) << status;
    // Only statuses from 400 up are reported through reply_status; a failed 3xx gives 0.
    EXPECT_EQ(reply_status(result.error()), status >= 400 ? status : 0);
    // 401 and 403 land in different alternatives (9 and 6), and 404 shares 401's, so the answer
    // cannot be read off the variant index alone.
    EXPECT_EQ(refuses_session(result.error()), status == 401 || status == 403);
    // This block and the next run only for the alternative that is present; the index check above
    // is what fails if the wrong one came back.
    if (auto* bad = result.error().get<RequestError::BadStatus>()) {
      EXPECT_EQ(bad->status, status == 400 ? ErrorStatus::BadRequest : ErrorStatus::Forbidden);
      EXPECT_EQ(*bad->response, "body");
    }
    if (auto* unknown = result.error().get<RequestError::Unknown>()) {
      EXPECT_EQ(unknown->text, "unexpected status");
    }
  }
}

TEST(Request, RepliesKeepEveryHeader) {
  HttpPeer peer([](const SeenRequest&) {
    return Answer{reply(200, "{}", {"X-One: 1", "Set-Cookie: a=1", "Set-Cookie: b=2"})};
  });
  auto result = get(peer.base() + "/x");
  ASSERT_TRUE(result);
  int cookies = 0;
  // Adds one for each matching entry, so the two cookies must survive as separate headers instead
  // of being merged or overwritten. This comparison is exact in case, while the header() lookup
  // below finds X-One under a lowercase name.
  for (auto& [name, value] : result->headers) cookies += name == "Set-Cookie";
  EXPECT_EQ(cookies, 2);
  EXPECT_EQ(*result->header("x-one"), "1");
}

TEST(Request, ErrorResponseOutcomes) {
  struct Case {
    int status;
    std::string body;
    int outcome;  // 0 ErrorResponse, 1 Unreadable, 2 handed back
    std::string text;
  };
  // An unknown key such as code is ignored, and an array is read by position, its first element
  // being the error. A repeated error key makes the body unreadable instead of letting one value
  // win. The 403 body would parse, but the error is handed back because only a 400 is interpreted.
  const Case cases[] = {
      {400, "", 1, ""},
      {400, R"({"error":"name taken","code":7})", 0, "name taken"},
      {400, R"(["name taken"])", 0, "name taken"},
      {400, R"({"error":"a","error":"b"})", 1, ""},
      {403, R"({"error":"no"})", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    HttpPeer peer([&](const SeenRequest&) { return Answer{reply(c.status, c.body)}; });
    auto result = get(peer.base() + "/x");
    ASSERT_FALSE(result);
    auto* bad = result.error().get<RequestError::BadStatus>();
    ASSERT_TRUE(bad);
    // The body is kept even when it is empty, so response can be dereferenced for the first row
    // too.
    EXPECT_EQ(bad->response->size(), c.body.size());
    auto outcome = ErrorResponse::deserialize(result.error());
    ASSERT_EQ(static_cast<int>(outcome.index()), c.outcome) << c.body;
    if (c.outcome == 0) {
      EXPECT_EQ(std::get<0>(outcome).error, c.text);
    }
    // The error that comes back is still the BadStatus, so a caller can go on handling it as if
    // deserialize had not been tried.
    if (c.outcome == 2) {
      EXPECT_TRUE(std::get<2>(outcome).is<RequestError::BadStatus>());
    }
  }
}

// The head promises 100 bytes and only 9 arrive. The failure is reported as a network one and not
// as a BadStatus holding half a body; a 200 cut short is reported differently, as
// ReadJsonNeedsOneWholeDocument shows.
TEST(Request, ConnectionCutInsideABadRequestBodyIsANetworkFailure) {
  HttpPeer peer([](const SeenRequest&) {
    return Answer{"HTTP/1.1 400 Bad\r\nContent-Length: 100\r\n\r\n{\"error\":"};
  });
  auto result = get(peer.base() + "/x");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<RequestError::NetworkUnreachable>());
}

TEST(Request, FollowsTenRedirectsAndRefusesTheEleventh) {
  for (int hops : {10, 11}) {
    SCOPED_TRACE(hops);
    // The path holds the number of redirects followed so far. With hops at 10 the chain runs from
    // /0 to /10 and the tenth redirect reaches the 200; with 11, /10 redirects once more and that
    // one is refused.
    HttpPeer peer([&](const SeenRequest& r) {
      int n = std::stoi(r.target.substr(1));
      if (n < hops) return Answer{reply(302, "", {"Location: /" + std::to_string(n + 1)})};
      return Answer{reply(200, "done")};
    });
    auto result = get(peer.base() + "/0");
    if (hops == 10) {
      ASSERT_TRUE(result);
      EXPECT_EQ(result->body, "done");
    } else {
      ASSERT_FALSE(result);
      EXPECT_TRUE(result.error().is<RequestError::Redirect>());
    }
  }
}

// What a redirect to another origin passes on of the request: a body never (a 307 or 308 that
// would carry one is refused), the method only where the status keeps it.
TEST(Request, RedirectToAnotherPlaceNeverCarriesTheBody) {
  enum class Body { None, Form, Json };
  struct Case {
    int status;
    Method method;
    Body body;
    const char* landed_method;  // nullptr: refused, the other place sees nothing
  };
  // What decides a 307 or 308 is whether there is a body, not the method: a GET with JSON is
  // refused, while a POST without a body goes on as a POST. A 301, 302 or 303 turns the POST into
  // a GET and drops the form, so it may proceed.
  const Case cases[] = {
      {301, Method::Post, Body::Form, "GET"},   {302, Method::Post, Body::Form, "GET"},
      {303, Method::Post, Body::Form, "GET"},   {307, Method::Post, Body::Form, nullptr},
      {308, Method::Post, Body::Form, nullptr}, {307, Method::Post, Body::Json, nullptr},
      {302, Method::Get, Body::Json, "GET"},    {308, Method::Get, Body::Json, nullptr},
      {307, Method::Get, Body::None, "GET"},    {308, Method::Post, Body::None, "POST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << static_cast<int>(c.body));
    // Both peers are open at once and so have different ports, which is enough to make them
    // different origins. This one is declared first because the handler of the other refers to it
    // and must not outlive it.
    HttpPeer other([](const SeenRequest&) { return Answer{reply(200, "there")}; });
    HttpPeer here([&](const SeenRequest&) {
      return Answer{reply(c.status, "", {"Location: " + other.base() + "/landing"})};
    });
    Request request = Request::create(c.method, Url{here.base() + "/login"});
    if (c.body == Body::Form) {
      RequestBody::Form form;
      form.fields.push_back({"password", Secret(std::string_view("vantorra-demo"))});
      request = std::move(request).form(std::move(form));
    } else if (c.body == Body::Json) {
      // Unlike form, json can fail and returns an expected; this literal can always be written, so
      // it is dereferenced unchecked.
      request = *std::move(request).json(nlohmann::json{{"code", "123456"}});
    }
    auto result = run(request::send(std::move(request)));
    if (c.landed_method == nullptr) {
      ASSERT_FALSE(result);
      EXPECT_TRUE(result.error().is<RequestError::Redirect>());
      // The refusal has to come before the second place is contacted, not after it has seen the
      // request.
      EXPECT_TRUE(other.requests().empty());
      continue;
    }
    ASSERT_TRUE(result);
    ASSERT_EQ(other.requests().size(), 1u);
    const SeenRequest landed = other.requests()[0];
    EXPECT_EQ(landed.method, c.landed_method);
    EXPECT_EQ(landed.body, "");
    // With the body gone its Content-Type must go as well, or the GET would describe content it
    // does not have.
    if (landed.method == "GET") {
      EXPECT_EQ(landed.count("Content-Type"), 0);
    }
  }
  // Within one origin a 307 carries the body on, as it asks.
  HttpPeer same([](const SeenRequest& r) {
    // A relative Location stays on this peer, so method and form are both sent again; the second
    // recorded request must contain the password.
    if (r.target == "/login") return Answer{reply(307, "", {"Location: /again"})};
    return Answer{reply(200, "here")};
  });
  RequestBody::Form form;
  form.fields.push_back({"password", Secret(std::string_view("vantorra-demo"))});
  ASSERT_TRUE(run(request::send(Request::post(Url{same.base() + "/login"}).form(std::move(form)))));
  ASSERT_EQ(same.requests().size(), 2u);
  EXPECT_NE(same.requests()[1].body.find("vantorra-demo"), std::string::npos);
}

TEST(Request, RedirectToAnotherPlaceDropsTheSession) {
  HttpPeer other([](const SeenRequest&) { return Answer{reply(200, "there")}; });
  // Two chains start here: /same goes through /final without leaving the peer, and any other path,
  // such as /away, is sent to the other origin.
  HttpPeer here([&](const SeenRequest& r) {
    if (r.target == "/same") return Answer{reply(307, "", {"Location: /final"})};
    if (r.target == "/final") return Answer{reply(200, "here")};
    return Answer{reply(302, "", {"Location: " + other.base() + "/landing"})};
  });
  const environment::Addresses addresses{here.base() + "/v2", here.base(), ""};

  auto same = run(
      request::send(Request::get(Url{here.base() + "/same"}).with_identity(addresses, identity())));
  ASSERT_TRUE(same);
  auto seen_here = here.requests();
  ASSERT_EQ(seen_here.size(), 2u);
  EXPECT_EQ(seen_here[1].count("Cookie"), 1);  // same origin keeps the session

  auto away = run(
      request::send(Request::get(Url{here.base() + "/away"}).with_identity(addresses, identity())));
  ASSERT_TRUE(away);
  EXPECT_EQ(away->body, "there");
  ASSERT_EQ(other.requests().size(), 1u);
  const SeenRequest landed = other.requests()[0];
  // Everything that ties the request to the session is gone after the change of origin: cookies,
  // Origin and the marker header. The User-Agent checked below carries no secret and stays.
  EXPECT_EQ(landed.count("Cookie"), 0);
  EXPECT_EQ(landed.count("Origin"), 0);
  EXPECT_EQ(landed.count(environment::kMarkerHeader), 0);
  EXPECT_EQ(landed.header("User-Agent"), "VantorraDesktop/0.2.2");
}

// A reply of `body` sent in chunks of 64 KiB, without announcing its length.
std::string chunked_reply(int status, std::string_view body,
                          const std::vector<std::string>& headers = {}) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
  for (const auto& h : headers) out += h + "\r\n";
  out += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  char size[32];
  // Each pass writes the piece's length in hexadecimal, then the piece: 262145 bytes become four
  // chunks headed 10000 and one headed 1. An empty body skips the loop, which matters because a
  // chunk of size zero would end the reply.
  for (std::size_t at = 0; at < body.size(); at += 65536) {
    const std::string_view piece = body.substr(at, 65536);
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    out.append(size).append(piece).append("\r\n");
  }
  // The zero-sized chunk marks the regular end; without it the reply would count as cut off
  // instead of complete.
  return out + "0\r\n\r\n";
}

// Text that packs about as well as JSON does, ten- to twentyfold.
std::string json_like(std::size_t bytes) {
  std::string out;
  // The multiplications scatter the numbers while keeping the text the same on every run: the
  // first records have id 0 with p 0.5, then id 7919 with p 31.5. Constant records would pack far
  // tighter and could trip the ratio rule meant for bombs.
  for (std::uint64_t i = 0; out.size() < bytes; ++i)
    out += "{\"id\":" + std::to_string(i * 7919 % 100003) + ",\"p\":\"" +
           std::to_string(i * 31 % 977) + ".5\"},";
  // The loop overshoots by part of a record, so the text is trimmed to the exact size. It may end
  // in the middle of a record and is not meant to be parsed.
  out.resize(bytes);
  return out;
}

TEST(Request, ReplyBodiesAreBoundedOnceUnpacked) {
  constexpr std::size_t kLimit = 256 * 1024;
  constexpr std::size_t kLarge = kMarketDataReplyLimit;
  const std::string gzip = "Content-Encoding: gzip";
  const std::string text = json_like(4 << 20);
  const std::string_view past = "larger than";
  // 64 MiB packed into 64 KiB is a ratio of about 1000, well past 200, while text from json_like
  // stays around 10 to 20 and is judged by the size limit alone.
  const std::string_view swells = "unpacked to more than 200 times its size";
  struct Case {
    const char* name;
    std::size_t limit;
    std::string raw;
    std::string_view refusal;  // empty: read whole
    std::size_t size = 0;      // of the body read whole
  };
  // The limit is inclusive: exactly kLimit bytes are read whole and one more is refused, whether
  // the length was announced, chunked or only known after unpacking. For packed replies it is the
  // unpacked size that counts. Error bodies obey the same limit.
  const Case cases[] = {
      {"plain, at the limit", kLimit, reply(200, std::string(kLimit, 'x')), "", kLimit},
      {"plain, announced past it", kLimit, reply(200, std::string(kLimit + 1, 'x')), past},
      {"chunked past it", kLimit, chunked_reply(200, std::string(kLimit + 1, 'x')), past},
      {"an error body past it", kLimit, chunked_reply(400, std::string(kLimit + 1, 'x')), past},
      {"packed text past it", kLimit, reply(200, sim::gzip_repeated(text, kLimit + 1), {gzip}),
       past},
      {"packed text within it", kLimit,
       chunked_reply(200, sim::gzip_repeated(text, kLimit), {gzip}), "", kLimit},
      {"packed megabytes within a large limit", kLarge,
       chunked_reply(200, sim::gzip_repeated(text, text.size()), {gzip}), "", text.size()},
      // Bombs: 64 MiB of spaces in 64 KiB, stopped long before the limit.
      {"a gzip bomb", kLarge, reply(200, sim::gzip_repeated(" ", 64 << 20), {gzip}), swells},
      {"a chunked gzip bomb in an error", kLarge,
       chunked_reply(400, sim::gzip_repeated(" ", 64 << 20), {gzip}), swells},
      // Encodings that were not offered are not unpacked, whatever their size.
      {"zstd", kLimit, reply(200, "x", {"Content-Encoding: zstd"}), "not offered"},
      {"gzip then br", kLimit, reply(200, "x", {"Content-Encoding: gzip, br"}), "not offered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpPeer peer([&](const SeenRequest&) { return Answer{c.raw}; });
    auto result =
        run(request::send(Request::get(Url{peer.base() + "/x"}).with_reply_limit(c.limit)));
    // Checked for refused replies too. It is the offer that the last two rows are measured
    // against: zstd and br are not in it.
    EXPECT_EQ(peer.requests().at(0).header("Accept-Encoding"), "gzip, deflate");
    if (c.refusal.empty()) {
      ASSERT_TRUE(result) << debug_string(result.error());
      EXPECT_EQ(result->body.size(), c.size);
      continue;
    }
    ASSERT_FALSE(result);
    const auto* failed = result.error().get<RequestError::DecodingFailed>();
    ASSERT_TRUE(failed) << debug_string(result.error());
    EXPECT_NE(failed->text.find(c.refusal), std::string::npos) << failed->text;
    // Stopping at a limit is the client's own decision and must not look like a connection that
    // ended early.
    EXPECT_FALSE(failed->cut_off);
  }
}

TEST(Request, EveryRequestHasAReplyLimitAndMarketDataAGenerousOne) {
  HttpPeer peer([](const SeenRequest& r) {
    // The replies are chunked, so no length is announced and the limit can only be enforced by
    // counting what arrives. One byte over kReplyLimit fails by default, while eight times that
    // passes once the request raises its limit. That second half needs kMarketDataReplyLimit to be
    // at least 8 * kReplyLimit.
    return Answer{chunked_reply(
        200, std::string(r.target == "/small" ? kReplyLimit + 1 : 8 * kReplyLimit, 'x'))};
  });
  auto small = get(peer.base() + "/small");
  ASSERT_FALSE(small);
  EXPECT_TRUE(small.error().is<RequestError::DecodingFailed>());
  auto large = run(request::send(
      Request::get(Url{peer.base() + "/large"}).with_reply_limit(kMarketDataReplyLimit)));
  ASSERT_TRUE(large);
  EXPECT_EQ(large->body.size(), 8 * kReplyLimit);
}

TEST(Request, AnErrorBodyNeverRepeatsTheSecretsTheRequestSent) {
  // A service that echoes the whole request in its refusal.
  HttpPeer peer([](const SeenRequest& r) {
    // The echo covers the request line, every header and the body, so the token parts come back
    // through the Cookie line and the password through the form.
    std::string echo = r.method + " " + r.target + "\n";
    for (const auto& [name, value] : r.headers) echo += name + ": " + value + "\n";
    return Answer{reply(400, echo + r.body)};
  });
  const environment::Addresses addresses{peer.base() + "/v2", peer.base(), ""};
  const char* secrets[] = {"client-7f3a", "session-4d21", "second-9c0e", "hunter2-secret"};
  ClientIdentity id = identity();
  id.token.id = Secret(std::string_view(secrets[0]));
  id.token.token = Secret(std::string_view(secrets[1]));
  id.token.mfa_token = Secret(std::string_view(secrets[2]));
  RequestBody::Form form;
  form.fields.push_back({"password", Secret(std::string_view(secrets[3]))});
  auto result = run(request::send(Request::post(Url{peer.base() + "/login"})
                                      .with_identity(addresses, id)
                                      .form(std::move(form))));
  ASSERT_FALSE(result);
  const auto* bad = result.error().get<RequestError::BadStatus>();
  ASSERT_TRUE(bad);
  // Refers into result, which has to stay alive for the checks below.
  const std::string& body = *bad->response;
  for (const char* secret : secrets) EXPECT_EQ(body.find(secret), std::string::npos) << secret;
  // The rest of the echo is still there, the secrets' places filled.
  EXPECT_NE(body.find("POST /login"), std::string::npos) << body;
  // The mask is as long as what it replaces: client-7f3a has 11 characters, and the semicolon
  // right after the stars pins that number.
  EXPECT_NE(body.find("_vts=***********;"), std::string::npos) << body;
  EXPECT_NE(body.find("User-Agent: VantorraDesktop/0.2.2"), std::string::npos) << body;
}

TEST(Request, StalledServerTimesOut) {
  // The second value keeps the connection open after the status line, so the client waits for
  // headers that do not come. Without it the connection would end and the failure would be a
  // network one.
  HttpPeer peer([](const SeenRequest&) { return Answer{"HTTP/1.1 200 OK\r\n", true}; });
  environment::set_transport({std::chrono::milliseconds(2000), std::chrono::milliseconds(300), {}});
  auto result = get(peer.base() + "/x");
  // Restored before the assertions, because a failing ASSERT returns at once and would leave the
  // short time-outs to later tests.
  environment::set_transport({});
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<RequestError::Timeout>());
}

TEST(Request, RefusedConnectionIsUnreachable) {
  int port;
  {
    // Opened only to obtain a port number. The peer is gone at the end of this scope, so nothing
    // listens there when the request is made, provided no other process takes the port in between.
    HttpPeer closed([](const SeenRequest&) { return Answer{}; });
    port = closed.port();
  }
  auto result = get("http://127.0.0.1:" + std::to_string(port) + "/x");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<RequestError::NetworkUnreachable>());
}

TEST(Request, CancellingAbandonsTheExchange) {
  HttpPeer peer([](const SeenRequest&) { return Answer{"HTTP/1.1 200 OK\r\n", true}; });
  using namespace asio::experimental::awaitable_operators;
  // Gives up once the peer holds the request, so that a live exchange is what gets abandoned
  // (a fixed delay loses the race on a loaded machine before the connection is even made).
  auto request_seen = [&]() -> asio::awaitable<void> {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    // Polls for at most 1000 rounds of 10 ms, about ten seconds, so a request that never arrives
    // cannot hang the test.
    for (int i = 0; i < 1000 && peer.requests().empty(); ++i) {
      timer.expires_after(std::chrono::milliseconds(10));
      co_await timer.async_wait(asio::use_awaitable);
    }
  };
  auto race = [&]() -> asio::awaitable<bool> {
    Request request = Request::get(Url{peer.base() + "/x"});
    auto sending = request::send(std::move(request));
    auto waiting = request_seen();
    // The first branch to finish cancels the other, and the combined wait resumes only when both
    // have ended. Index 1 means the wait finished first; a send that returned an error value would
    // also count as finishing and give index 0.
    auto winner = co_await (std::move(sending) || std::move(waiting));
    co_return winner.index() == 1;
  };
  EXPECT_TRUE(run(race()));
  // The cancellation has to reach the socket: the peer must see its connection closed, not merely
  // the coroutine gone.
  EXPECT_TRUE(peer.wait_client_closed(std::chrono::seconds(5)));
}

TEST(Request, AContextFreedWithAnExchangeInFlightIsNeverCalledBack) {
  std::promise<void> held;
  HttpPeer peer([&](const SeenRequest&) {
    // A promise can be set only once, so this handler relies on the peer being asked a single
    // time.
    held.set_value();
    return Answer{"HTTP/1.1 200 OK\r\n", true};
  });
  // A short time-out ends a forgotten exchange soon, and with it any delivery still bound to the
  // freed context.
  environment::set_transport({std::chrono::milliseconds(2000), std::chrono::milliseconds(300), {}});
  // The awaiting task's state, which lives as long as the task does.
  auto state = std::make_shared<int>();
  // Becomes expired only when the last owner is gone. The test moves its own pointer into the task
  // below, which leaves the coroutine's parameter as the owner, so expiry shows that the
  // coroutine's frame was destroyed.
  std::weak_ptr<int> watched = state;
  auto task = [](Url url, std::shared_ptr<int>) -> asio::awaitable<void> {
    auto sending = request::send(Request::get(std::move(url)));
    co_await std::move(sending);
  };
  auto context = std::make_unique<asio::io_context>();
  asio::co_spawn(*context, task(Url{peer.base() + "/x"}, std::move(state)), asio::detached);
  std::thread runner([&] { context->run(); });
  // Waits until the peer has the request; stopping earlier could tear the context down before any
  // exchange was in flight.
  held.get_future().wait();
  // Torn down as the program's run time and the tests' harnesses do it: stopped, joined, freed.
  context->stop();
  // The thread must have left run() before the context is freed.
  runner.join();
  context.reset();
  EXPECT_TRUE(watched.expired());  // the task went with its context, as asio's own operations do
  EXPECT_TRUE(peer.wait_client_closed(std::chrono::seconds(5)));
  environment::set_transport({});
  // Exchanges end one at a time on the transfer thread: once a later one is answered, the
  // abandoned one is behind it.
  HttpPeer next([](const SeenRequest&) { return Answer{reply(200, "later")}; });
  auto later = get(next.base() + "/y");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->body, "later");
}

TEST(Request, JsonBodyIsCompactSortedAndTyped) {
  HttpPeer peer([](const SeenRequest&) { return Answer{reply(200)}; });
  // Keys are inserted out of order on purpose, at both levels, and the expected text has them
  // sorted, without spaces and with null and 1.5 kept as they are.
  nlohmann::json value;
  value["b"] = 1;
  value["a"] = {{"y", true}, {"x", nullptr}};
  value["c"] = 1.5;
  // The Content-Type set by hand comes first so that json has something to replace; the peer must
  // see one such header, not two.
  auto request =
      Request::post(Url{peer.base() + "/x"}).header("Content-Type", "text/plain").json(value);
  ASSERT_TRUE(request);
  ASSERT_TRUE(run(request::send(std::move(*request))));
  auto seen = peer.requests().at(0);
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, R"({"a":{"x":null,"y":true},"b":1,"c":1.5})");
  EXPECT_EQ(seen.count("Content-Type"), 1);
  EXPECT_EQ(seen.header("Content-Type"), "application/json");
}

TEST(Request, JsonBodyThatCannotBeWrittenIsAnEncodingFailure) {
  // A lone 0xff byte is not valid UTF-8, so the string cannot be written as JSON. The failure
  // appears while the request is built, and the address is never contacted.
  auto request = Request::post(Url{"http://127.0.0.1:1/x"}).json(nlohmann::json("\xff"));
  ASSERT_FALSE(request);
  EXPECT_TRUE(request.error().is<RequestError::EncodingFailed>());
}

TEST(Request, MultipartFormCarriesItsFieldsInOrder) {
  HttpPeer peer([](const SeenRequest&) { return Answer{reply(200)}; });
  RequestBody::Form form;
  form.fields.push_back({"username", Secret(std::string_view("demo"))});
  form.fields.push_back({"password", Secret(std::string_view("p@ss"))});
  ASSERT_TRUE(run(request::send(Request::post(Url{peer.base() + "/login"}).form(std::move(form)))));
  auto seen = peer.requests().at(0);
  EXPECT_TRUE(seen.header("Content-Type").starts_with("multipart/form-data; boundary="));
  auto user = seen.body.find("name=\"username\"");
  auto pass = seen.body.find("name=\"password\"");
  ASSERT_NE(user, std::string::npos);
  EXPECT_LT(user, pass);
  // The value travels as it is; in a URL-encoded form the @ would have been escaped.
  EXPECT_NE(seen.body.find("p@ss"), std::string::npos);
}

TEST(Request, HeaderSets) {
  HttpPeer peer([](const SeenRequest&) { return Answer{reply(200)}; });
  const environment::Addresses addresses{peer.base() + "/v2", peer.base(), ""};
  ASSERT_TRUE(run(request::send(Request::get(Url{peer.base() + "/plain"}))));
  // The identity is applied twice, and the marker header in the next request likewise, to show
  // that a repeated call replaces its headers instead of adding a second set.
  ASSERT_TRUE(run(request::send(Request::get(Url{peer.base() + "/id"})
                                    .with_identity(addresses, identity())
                                    .with_identity(addresses, identity()))));
  ASSERT_TRUE(run(request::send(
      Request::get(Url{peer.base() + "/marker"}).with_custom_header().with_custom_header())));
  // Each request is finished before the next is sent, so the list is in the order of the calls
  // above.
  auto seen = peer.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].header("User-Agent"), "vantorra-client/0.1.0");
  EXPECT_EQ(seen[0].count("Origin") + seen[0].count("Cookie") + seen[0].count("x-vt-client"), 0);
  EXPECT_EQ(seen[1].count("User-Agent"), 1);
  EXPECT_EQ(seen[1].header("User-Agent"), "VantorraDesktop/0.2.2");
  EXPECT_EQ(seen[1].header("Origin"), peer.base());
  EXPECT_EQ(seen[1].count("x-vt-client"), 1);
  // The whole line is compared, so both the order of the cookies and the separators count. The
  // expiry has been converted back from the token's count to Unix seconds.
  EXPECT_EQ(seen[1].header("Cookie"),
            "_vts=client-id; vt_session_account_id=acc; vt_session_token=tok; "
            "vt_session_mfa_token=mfa; vt_session_expires=1700000000");
  EXPECT_EQ(seen[2].count("x-vt-client"), 1);
  EXPECT_EQ(seen[2].header("x-vt-client"), "native");
}

TEST(Request, UrlsAreTheBaseFollowedByThePath) {
  const environment::Addresses addresses{"https://api.example.test/v2", "https://example.test", ""};
  EXPECT_EQ(request::api_url(addresses, "/markets")->text, "https://api.example.test/v2/markets");
  EXPECT_EQ(request::web_url(addresses, "/desktop/permissions")->text,
            "https://example.test/desktop/permissions");
  EXPECT_EQ(request::join_url("https://a.test", "x")->text,
            "https://a.test"
            "x");
  auto bad = request::join_url("https://example.test", ":abc/markets");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().is<RequestError::InvalidUrl>());
}

TEST(Request, UrlWithoutHostIsRefusedWhenSent) {
  // The Url is built directly, without the check that join_url makes, so the missing host is
  // noticed only on sending and gives InvalidRequest instead of InvalidUrl.
  auto result = get("http:/only-a-path");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<RequestError::InvalidRequest>());
}

TEST(Request, ReadJsonNeedsOneWholeDocument) {
  // Both replies arrive complete, one with text after the document and one with a document that
  // stops halfway, so each is a decoding failure that is not marked as cut off.
  for (std::string body : {std::string(R"({"error":"x"} tail)"), std::string(R"({"error":)")}) {
    SCOPED_TRACE(body);
    HttpPeer peer([&](const SeenRequest&) { return Answer{reply(200, body)}; });
    auto result = run(request::fetch_json<ErrorResponse>(Request::get(Url{peer.base() + "/x"})));
    ASSERT_FALSE(result) << body;
    auto* failed = result.error().get<RequestError::DecodingFailed>();
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->text.starts_with("error decoding response body: ")) << failed->text;
    EXPECT_FALSE(failed->cut_off);
  }
  // A body the connection ends early is told apart: the reply itself may have been fine.
  HttpPeer cut([&](const SeenRequest&) {
    // The 13 bytes sent are a whole JSON document, yet 50 were announced; the missing bytes alone
    // must make this fail.
    return Answer{"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"error\":\"x\"}"};
  });
  auto result = run(request::fetch_json<ErrorResponse>(Request::get(Url{cut.base() + "/x"})));
  ASSERT_FALSE(result);
  auto* failed = result.error().get<RequestError::DecodingFailed>();
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->cut_off);
}

TEST(Request, HeaderValueRule) {
  // Tabs and bytes above 0x7f are allowed; line breaks, which would start a new header, and the
  // DEL character are not.
  EXPECT_TRUE(valid_header_value("caf\xc3\xa9\tok"));
  EXPECT_FALSE(valid_header_value("a\nb"));
  EXPECT_FALSE(valid_header_value("a\x7f"));
  auto request = Request::get(Url{"http://x.test/"}).header("X-Name", "\xc3\xa9");
  EXPECT_EQ(request.headers.find("x-name")->expose(), "\xc3\xa9");
  // An invalid value is treated as a programming error and ends the process with this message
  // instead of returning a failure. The death test runs the call in a child process, so the test
  // run itself goes on.
  EXPECT_DEATH((void)Request::get(Url{"http://x.test/"}).header("X-Name", "a\nb"),
               "Not valid ASCII header");
}

}  // namespace
}  // namespace data
