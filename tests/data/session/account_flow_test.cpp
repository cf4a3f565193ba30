// The account requests against the local service: sign-in by password, one-time code and
// recovery code, account creation, and the permissions check admitted and refused.
#include <gtest/gtest.h>
#include <strings.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <memory>
#include <nlohmann/json.hpp>

#include "data/environment.hpp"
#include "data/session/account_requests.hpp"
#include "data/session/login.hpp"
#include "data/session/permissions.hpp"
#include "data/session/token_store.hpp"
#include "tests/data/session/secret_from_text.hpp"
#include "tests/support/run_task.hpp"
#include "tests/support/sha512_hex.hpp"
#include "tests/support/sim_process.hpp"

using session::LoginOutcome;
using session::SecondFactorStart;
using session::Token;
namespace token = session::token;

namespace {

using test_support::run;
using test_support::secret;
using test_support::sha512_hex;

// Gives each test its own simulated service and helpers that sign in, arrange faulty replies and
// read back the requests the service recorded. The usual path is start(), perhaps faults(), a
// request run to its end with run(), then checks on the result and on last_request(). start() has
// to come first, as sim_ is null until then.
class AccountFlow : public testing::Test {
 protected:
  // May be called again within a test: the new service replaces the old one, and the addresses are
  // read again because they belong to the new process.
  void start(std::vector<std::string> args = {}) {
    args.push_back("--quiet");
    sim_ = std::make_unique<test_support::SimProcess>(std::move(args));
    addresses_ = {sim_->api_base(), sim_->web_base(), sim_->stream_endpoint()};
  }

  void faults(std::string_view json) { sim_->set_faults(json); }

  // The last request the service saw on this path, as it recorded it.
  nlohmann::json last_request(std::string_view path) {
    const auto list = nlohmann::json::parse(sim_->get("/_sim/requests").body);
    // Searched from the end, since later requests stand later in the list. The prefix match lets a
    // target with a query string count too.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if ((*it)["target"].get<std::string>().starts_with(path)) return *it;
    return nullptr;
  }
  // Each header is recorded as a [name, value] pair. Names compare without regard to case, as in
  // HTTP, and the first match wins; nullopt tells an absent header from an empty one.
  static std::optional<std::string> header(const nlohmann::json& request, std::string_view name) {
    for (const auto& pair : request["headers"])
      if (strcasecmp(pair[0].get<std::string>().c_str(), std::string(name).c_str()) == 0)
        return pair[1].get<std::string>();
    return std::nullopt;
  }

  // An empty password means the service's own, correct one, so this helper cannot send an empty
  // password.
  std::expected<LoginOutcome, session::LoginError> sign_in(std::string_view password = "") {
    return run(token::login(addresses_, sim_->username(),
                            secret(password.empty() ? sim_->password() : std::string(password))));
  }
  // Needs a service that asks for a one-time code; with another second factor, or none, std::get
  // throws std::bad_variant_access.
  Token pending_after_sign_in() {
    auto outcome = sign_in();
    EXPECT_TRUE(outcome.has_value());
    auto& start = std::get<LoginOutcome::SecondFactor>(outcome->value).start;
    return std::move(std::get<SecondFactorStart::Code>(start.value).pending);
  }

  std::unique_ptr<test_support::SimProcess> sim_;
  data::environment::Addresses addresses_;
};

TEST_F(AccountFlow, PasswordSignInSendsTheSignInCookiesAndIsAdmitted) {
  start({"--demo-mfa", "none"});
  auto outcome = sign_in();
  ASSERT_TRUE(outcome.has_value()) << int(outcome.error().kind());
  const Token t = std::get<LoginOutcome::LoggedIn>(outcome->value).token;
  ASSERT_EQ(t.id.size(), 16u);
  EXPECT_FALSE(t.token.empty());
  // Both sides must be in the token's own count, so the clock's time goes through to_count first.
  EXPECT_GT(t.expires_at, session::token::to_count(std::chrono::system_clock::now()));

  const auto request = last_request("/account/login/basic");
  const std::string id(t.id.expose());
  // The digest covers username, password and id joined with nothing between them.
  EXPECT_EQ(header(request, "Cookie"),
            "_vts=" + id + "; _vtrid=" + sha512_hex(sim_->username() + sim_->password() + id));
  EXPECT_EQ(header(request, "Origin"), std::nullopt);
  EXPECT_EQ(header(request, "User-Agent"), "vantorra-client/0.1.0");
  EXPECT_EQ(header(request, "x-vt-client"), "native");
  const std::string body = request["body"];
  EXPECT_LT(body.find("name=\"username\""), body.find("name=\"password\""));

  auto admitted = run(session::fetch_permissions(addresses_, t));
  ASSERT_TRUE(admitted.has_value()) << int(admitted.error().kind());
  // Admission hands back a token equal to the one passed in.
  EXPECT_EQ(*admitted, t);
  const auto check = last_request("/desktop/permissions");
  EXPECT_EQ(header(check, "Cookie"), std::string(token::session_cookie_header(t).expose()));
  EXPECT_EQ(header(check, "Origin"), sim_->web_base());
  EXPECT_EQ(header(check, "User-Agent"), "VantorraDesktop/0.2.2");

  // One admitting requirement is enough; none, or an unreadable one, is not.
  struct Case {
    std::string_view run;
    int kind;  // -1: admitted
  };
  // The results fit the 0.2.2 sent as User-Agent: it fails ^0.3 but meets >=0.2.0, and it is not
  // above itself, so >0.2.2 refuses it. The last row gives 8 although ^0.2 alone would admit, so
  // one unreadable entry spoils the whole list.
  for (auto [run_list, kind] :
       {Case{R"(["^0.3", ">=0.2.0"])", -1}, Case{R"(["^0.3"])", 10}, Case{R"([">0.2.2"])", 10},
        Case{R"([])", 10}, Case{R"(["^0.2", "no version"])", 8}}) {
    SCOPED_TRACE(run_list);
    ASSERT_EQ(sim_->post("/_sim/permissions", R"({"run":)" + std::string(run_list) + "}").status,
              200);
    auto result = run(session::recheck_permissions(addresses_, t));
    EXPECT_EQ(result.has_value() ? -1 : result.error().kind(), kind) << run_list;
  }
}

TEST_F(AccountFlow, RefusedSignInsAndSessions) {
  start({"--demo-mfa", "none"});
  auto wrong = sign_in("not the password");
  ASSERT_FALSE(wrong.has_value());
  EXPECT_TRUE(std::holds_alternative<session::LoginError::InvalidCredentials>(wrong.error().value));

  // Has the form of a real token, with a 16-character id and an expiry an hour ahead, so what
  // gives it away is that the service never issued it.
  Token stranger{
      secret("ABCDEFGHIJKLMNOP"), secret("1"), secret("forged"), secret(""),
      session::token::to_count(std::chrono::system_clock::now() + std::chrono::hours(1))};
  auto refused = run(session::fetch_permissions(addresses_, std::move(stranger)));
  ASSERT_FALSE(refused.has_value());
  ASSERT_EQ(refused.error().kind(), 6);
  const auto& error =
      std::get<session::PermissionError::RequestFailed>(refused.error().value).error;
  EXPECT_EQ(error.get<data::RequestError::BadStatus>()->status, data::ErrorStatus::Forbidden);

  // This list admits the client, as 0.2.2 satisfies ^0.2, so the refusal below comes from
  // refuse_version.
  ASSERT_EQ(sim_->post("/_sim/permissions", R"({"run":["^0.2"]})").status, 200);
  faults(R"({"refuse_version":true})");
  auto t = std::get<LoginOutcome::LoggedIn>(sign_in()->value).token;
  auto not_allowed = run(session::fetch_permissions(addresses_, std::move(t)));
  ASSERT_FALSE(not_allowed.has_value());
  EXPECT_TRUE(std::holds_alternative<session::PermissionError::VersionNotAllowed>(
      not_allowed.error().value));
}

TEST_F(AccountFlow, OneTimeCodeCompletesThePendingSession) {
  start();
  const Token pending = pending_after_sign_in();
  std::string wrong = sim_->current_code();
  // Raises the first digit by one, with 9 wrapping to 0, so the code keeps its length but is sure
  // to differ: 912345 becomes 012345 and 412345 becomes 512345.
  wrong[0] = wrong[0] == '9' ? '0' : static_cast<char>(wrong[0] + 1);
  auto refused = run(token::login_totp(addresses_, secret(wrong), pending));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind(), 10);

  // The refused try must not use up the pending session: the same one is now completed with the
  // right code.
  auto signed_in = run(token::login_totp(addresses_, secret(sim_->current_code()), pending));
  ASSERT_TRUE(signed_in.has_value()) << int(signed_in.error().kind());
  // Completion keeps the id and replaces the mfa token.
  EXPECT_EQ(signed_in->id, pending.id);
  EXPECT_NE(signed_in->mfa_token, pending.mfa_token);
  // The request itself still travels with the pending session's cookies, not the new ones.
  EXPECT_EQ(header(last_request("/account/login/mfa"), "Cookie"),
            std::string(token::session_cookie_header(pending).expose()));
  EXPECT_TRUE(run(session::fetch_permissions(addresses_, *signed_in)).has_value());
}

TEST_F(AccountFlow, RecoveryCodeTurnsThePendingSessionIntoTheSignedInOne) {
  start({"--recovery-code", "recover-me-1234"});
  const Token pending = pending_after_sign_in();
  auto wrong = run(token::recover_mfa(addresses_, secret("not-a-code"), pending));
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().kind(), 10);

  auto recovered = run(token::recover_mfa(addresses_, secret("recover-me-1234"), pending));
  ASSERT_TRUE(recovered.has_value()) << int(recovered.error().kind());
  // Unlike a one-time code, recovery changes nothing in the token: the service now admits the very
  // session that was pending.
  EXPECT_EQ(*recovered, pending);
  EXPECT_TRUE(run(session::fetch_permissions(addresses_, *recovered)).has_value());
  // A recovery code works once.
  EXPECT_FALSE(run(token::recover_mfa(addresses_, secret("recover-me-1234"), pending)).has_value());
}

TEST_F(AccountFlow, SecurityKeyOffersOpenTheKeyPageFirst) {
  start({"--demo-mfa", "both"});
  auto both = sign_in();
  ASSERT_TRUE(both.has_value());
  const auto& start_page = std::get<LoginOutcome::SecondFactor>(both->value).start;
  const auto& choice = std::get<SecondFactorStart::SecurityKeyOrCode>(start_page.value);
  // Both ways on, key or code, start from the same pending session.
  EXPECT_EQ(choice.code_pending, choice.pending);
  EXPECT_FALSE(choice.request.challenge.empty());
  EXPECT_FALSE(choice.request.rp_id.empty());
  EXPECT_EQ(choice.request.allow_credentials.size(), 1u);

  start({"--demo-mfa", "key"});
  auto key = sign_in();
  ASSERT_TRUE(key.has_value());
  EXPECT_TRUE(std::holds_alternative<SecondFactorStart::SecurityKey>(
      std::get<LoginOutcome::SecondFactor>(key->value).start.value));
}

TEST_F(AccountFlow, CreateAccountSignsTheNewAccountIn) {
  start();
  auto created = run(token::create_account(addresses_, "new@example.test", "newcomer",
                                           secret("pw-0123456"), false));
  ASSERT_TRUE(created.has_value());
  auto request = last_request("/account/create");
  // The first 21 characters are the 5 of "_vts=" and the 16 of the id; the rest of the header is
  // not compared here.
  EXPECT_EQ(header(request, "Cookie")->substr(0, 21), "_vts=" + std::string(created->id.expose()));
  EXPECT_EQ(header(request, "Origin"), std::nullopt);
  std::string body = request["body"];
  // Each search starts where the previous field was found, so the loop proves the order of the
  // fields as well as their presence.
  std::size_t at = 0;
  for (auto name : {"email", "username", "password", "platform", "without-trial"}) {
    SCOPED_TRACE(name);
    const auto next = body.find("name=\"" + std::string(name) + "\"", at);
    ASSERT_NE(next, std::string::npos) << name;
    at = next;
  }
  EXPECT_EQ(body.find("marketing"), std::string::npos);
  EXPECT_TRUE(run(session::fetch_permissions(addresses_, *created)).has_value());

  // The last argument is the marketing choice: true adds a field after without-trial, false leaves
  // it out altogether, as checked above.
  ASSERT_TRUE(run(
      token::create_account(addresses_, "b@example.test", "second", secret("pw-0123456"), true)));
  body = last_request("/account/create")["body"];
  EXPECT_GT(body.find("name=\"marketing\""), body.find("name=\"without-trial\""));
  EXPECT_NE(body.find("optin"), std::string::npos);

  auto taken = run(
      token::create_account(addresses_, "c@example.test", "newcomer", secret("pw-0123456"), false));
  ASSERT_FALSE(taken.has_value());
  ASSERT_TRUE(std::holds_alternative<session::CreateAccountError::Server>(taken.error().value));
  EXPECT_EQ(std::get<session::CreateAccountError::Server>(taken.error().value).text,
            "This username is already taken.");
}

// A JSON list of all four session cookies, so that replies using it get past the cookie check and
// are judged by their body. The expiry lies far in the future.
constexpr std::string_view kCookies =
    R"([["Set-Cookie","vt_session_account_id=7; Path=/"],["Set-Cookie","vt_session_token=t"],)"
    R"(["Set-Cookie","vt_session_mfa_token="],["Set-Cookie","vt_session_expires=4102444800"]])";

// Builds a fault document with one route. Both arguments are pasted in unescaped; rest is one or
// more JSON members without braces and must not be empty, as a comma precedes it. A rest of
// "status":400 for /a gives {"routes":[{"path":"/a","status":400}]}.
std::string route(std::string_view path, std::string_view rest) {
  return R"({"routes":[{"path":")" + std::string(path) + R"(",)" + std::string(rest) + "}]}";
}

TEST_F(AccountFlow, SignInRepliesMapToTheirErrors) {
  start({"--demo-mfa", "none"});
  faults(route("/account/login/basic",
               R"("status":200,"body":"{\"mfaRequired\":false,\"options\":null}","headers":)" +
                   std::string(kCookies)));
  auto ok = sign_in();
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(std::get<LoginOutcome::LoggedIn>(ok->value).token.account_id.expose(), "7");

  // (The redirect chain comes last: its end lets the next request through unfaulted.)
  struct Case {
    std::string rest;
    int kind;
  };
  // A reply short of session cookies gives 10, the same as a 403. With the full set the body
  // decides: broken JSON, a repeated key, or options where no second factor is required give 8,
  // and a required second factor without options gives 11. A comma in a cookie value gives 8, not
  // the 10 of an incomplete set. Eleven redirects are too many and give 5.
  const Case cases[] = {
      {R"("status":400,"body":"bad input")", 6},
      {R"("status":403,"body":"no")", 10},
      {R"("status":500)", 9},
      {R"("status":200,"body":"{}")", 10},  // no session cookies
      {R"("status":200,"body":"{}","headers":[["Set-Cookie","vt_session_account_id=7"],)"
       R"(["Set-Cookie","vt_session_token=t"],["Set-Cookie","vt_session_expires=1"]])",
       10},  // three of four
      {R"("status":200,"body":"not json","headers":)" + std::string(kCookies), 8},
      {R"("status":200,"body":"{\"mfaRequired\":true,\"mfaRequired\":true}","headers":)" +
           std::string(kCookies),
       8},
      {R"("status":200,"body":"{\"mfaRequired\":true}","headers":)" + std::string(kCookies), 11},
      {R"("status":200,"body":"{\"mfaRequired\":false,\"options\":{}}","headers":)" +
           std::string(kCookies),
       8},
      {R"("headers":[["Set-Cookie","vt_session_token=a,b"]])", 8},  // a cookie separator
      {R"("redirect_hops":11,"redirect_status":307)", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rest);
    faults(route("/account/login/basic", c.rest));
    auto outcome = sign_in();
    ASSERT_FALSE(outcome.has_value()) << c.rest;
    EXPECT_EQ(outcome.error().kind(), c.kind) << c.rest;
    if (c.kind == 6) {
      const auto& e = std::get<session::LoginError::RequestFailed>(outcome.error().value).error;
      EXPECT_EQ(*e.get<data::RequestError::BadStatus>()->response, "bad input");
    }
  }
}

// The service sends the sign-in to another host: the password never follows it there.
TEST_F(AccountFlow, ASignInRedirectedElsewhereNeverCarriesThePassword) {
  start({"--demo-mfa", "none"});
  for (const int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    // Sets the recorded requests back, so the exact counts below cover one status each.
    sim_->reset();
    // localhost leads back to the same service under another host name, so a request that follows
    // the redirect still shows up in its record.
    faults(route("/account/login/basic",
                 R"("method":"POST","redirect_hops":1,"redirect_host":"localhost",)"
                 R"("redirect_status":)" +
                     std::to_string(status)));
    auto outcome = sign_in();
    ASSERT_FALSE(outcome.has_value());
    const auto seen = nlohmann::json::parse(sim_->get("/_sim/requests").body);
    std::vector<nlohmann::json> sign_ins;
    for (const auto& request : seen)
      if (request["target"] == "/account/login/basic") sign_ins.push_back(request);
    ASSERT_FALSE(sign_ins.empty());
    // The first host did get the password, so its absence from the second request means something.
    EXPECT_NE(sign_ins[0]["body"].get<std::string>().find(sim_->password()), std::string::npos);
    if (status == 307 || status == 308) {
      // Sending the body on is what these ask for: refused.
      EXPECT_EQ(outcome.error().kind(), 5);
      EXPECT_EQ(sign_ins.size(), 1u);
      continue;
    }
    ASSERT_EQ(sign_ins.size(), 2u);
    EXPECT_EQ(sign_ins[1]["method"], "GET");
    EXPECT_EQ(sign_ins[1]["body"], "");
    // The sign-in cookies hold a digest made from the password, so they must stay behind too.
    EXPECT_FALSE(header(sign_ins[1], "Cookie"));
  }
}

TEST_F(AccountFlow, SecondFactorAndCreateRepliesMapToTheirErrors) {
  start();
  const Token pending = pending_after_sign_in();
  faults(route("/account/login/mfa", R"("status":400)"));
  EXPECT_EQ(run(token::login_totp(addresses_, secret("123456"), pending)).error().kind(), 6);
  // An empty 200, with no session cookies, gives 1; a code the service refuses gives 10.
  faults(route("/account/login/mfa", R"("status":200,"body":"")"));
  EXPECT_EQ(run(token::login_totp(addresses_, secret("123456"), pending)).error().kind(), 1);

  // Recovery succeeds only on "/account/security" exactly, after any redirects.
  faults(
      R"({"routes":[{"path":"/account/recover-mfa","status":303,"headers":[["Location","/account/security?from=recovery"]]}]})");
  // The query string does not count: the final path is still /account/security.
  EXPECT_TRUE(run(token::recover_mfa(addresses_, secret("x"), pending)).has_value());
  // A trailing slash makes it another path. The second route answers there with 200, so the
  // failure is due to the path and not to a missing page.
  faults(
      R"({"routes":[{"path":"/account/recover-mfa","status":303,"headers":[["Location","/account/security/"]]},)"
      R"({"path":"/account/security/","status":200,"body":"ok"}]})");
  EXPECT_EQ(run(token::recover_mfa(addresses_, secret("x"), pending)).error().kind(), 10);
  faults(route("/account/recover-mfa", R"("status":200,"body":"ok")"));
  EXPECT_EQ(run(token::recover_mfa(addresses_, secret("x"), pending)).error().kind(), 10);
  faults(route("/account/recover-mfa", R"("redirect_hops":11,"redirect_status":302)"));
  EXPECT_EQ(run(token::recover_mfa(addresses_, secret("x"), pending)).error().kind(), 5);

  using session::CreateAccountError;
  const auto create = [&] {
    return run(token::create_account(addresses_, "e@example.test", "someone", secret("pw-0123456"),
                                     false));
  };
  // A 403 is a failed request even with an error text in its body, while a 400 with an empty body
  // and a 200 without session cookies are both invalid replies.
  faults(route("/account/create", R"("status":403,"body":"{\"error\":\"no\"}")"));
  auto forbidden = create();
  ASSERT_TRUE(std::holds_alternative<CreateAccountError::Request>(forbidden.error().value));
  faults(route("/account/create", R"("status":400,"body":"")"));
  EXPECT_TRUE(std::holds_alternative<CreateAccountError::InvalidReply>(create().error().value));
  faults(route("/account/create", R"("status":200,"body":"{}")"));
  EXPECT_TRUE(std::holds_alternative<CreateAccountError::InvalidReply>(create().error().value));
}

}  // namespace
