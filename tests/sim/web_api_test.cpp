// The web endpoints over raw HTTP: sign-in and second factors, accounts, settings and the rest.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "sim/security_key.hpp"
#include "tests/sim/sim_client.hpp"

namespace {

using sim_test::Cookies;
using sim_test::json_of;

// Sign-in id shared by the tests: the proof cookie and the session cookies are both built with it.
// A five-character id is refused with 400, as the first test shows.
constexpr const char* kId = "QWERTY1234567890";

// Runs one server process for the whole suite and resets it before each test, so tests share its
// start-up cost but not its state. A test that needs other arguments starts a process of its own.
class WebApi : public testing::Test {
 protected:
  static void SetUpTestSuite() { sim_ = new test_support::SimProcess({"--quiet"}); }
  static void TearDownTestSuite() { delete sim_; }
  // Undoes the accounts, faults and events of the test before; the usage event test, for one,
  // counts on finding exactly one event.
  void SetUp() override { sim_->reset(); }

  // Posts the fields as a multipart form with the session cookies and the server's own address as
  // Origin, as a page of the site would.
  static test_support::SimReply post_form(
      const std::string& path, const Cookies& cookies,
      const std::vector<std::pair<std::string, std::string>>& fields) {
    const auto form = sim_test::multipart(fields);
    return sim_->post(path, form.body,
                      {form.content_type, cookies.header(), "Origin: " + sim_->web_base()});
  }
  static Cookies pending_session() {
    const auto reply = sim_test::sign_in(*sim_, "demo", "vantorra-demo", kId);
    EXPECT_EQ(reply.status, 200);
    return sim_test::cookies_of(reply, kId);
  }
  static test_support::SimProcess* sim_;
};
test_support::SimProcess* WebApi::sim_ = nullptr;

// Two kinds of refusal are told apart: wrong credentials give 403, the same for a bad password and
// an unknown name, while a proof cookie that does not fit gives 400.
TEST_F(WebApi, SignInRefusesWrongPasswordsAndForgedProofs) {
  EXPECT_EQ(sim_test::sign_in(*sim_, "demo", "wrong-password").status, 403);
  EXPECT_EQ(sim_test::sign_in(*sim_, "nobody", "vantorra-demo").status, 403);
  const auto form = sim_test::multipart({{"username", "demo"}, {"password", "vantorra-demo"}});
  // The form holds the right password but the cookie was made from "other", so the two disagree
  // and the right password alone does not help.
  EXPECT_EQ(sim_->post("/account/login/basic", form.body,
                       {form.content_type, sim_test::sign_in_cookie("demo", "other", kId)})
                .status,
            400);
  // Here name and password agree with the form, and only the id is too short.
  EXPECT_EQ(
      sim_->post("/account/login/basic", form.body,
                 {form.content_type, sim_test::sign_in_cookie("demo", "vantorra-demo", "short")})
          .status,
      400);
}

// Follows a session through both steps: the password gives a pending session, which opens nothing
// until a code completes it.
TEST_F(WebApi, CodeCompletesAPendingSession) {
  const auto reply = sim_test::sign_in(*sim_, "demo", "vantorra-demo", kId);
  ASSERT_EQ(reply.status, 200);
  const auto body = json_of(reply);
  EXPECT_EQ(body["mfaRequired"], true);
  EXPECT_EQ(body["totpAvailable"], true);
  // The options carry the security key request, and this account has no key registered.
  EXPECT_TRUE(body["options"].is_null());
  const Cookies pending = sim_test::cookies_of(reply, kId);
  // An empty token marks the session as pending; the cookies of the second step fill it.
  EXPECT_EQ(pending.mfa_token, "");
  EXPECT_FALSE(pending.expires.empty());

  EXPECT_EQ(sim_->get("/desktop/permissions", {pending.header()}).status, 403);
  // The wrong code must not use up the pending session, because the right code is sent with the
  // same cookies next.
  EXPECT_EQ(
      post_form("/account/login/mfa", pending, {{"method", "totp"}, {"passcode", "000000"}}).status,
      403);
  const auto done = post_form("/account/login/mfa", pending,
                              {{"method", "totp"}, {"passcode", sim_->current_code()}});
  ASSERT_EQ(done.status, 200);
  const Cookies session = sim_test::cookies_of(done, kId);
  EXPECT_FALSE(session.mfa_token.empty());

  const auto permissions = sim_->get("/desktop/permissions", {session.header()});
  ASSERT_EQ(permissions.status, 200);
  EXPECT_EQ(json_of(permissions), nlohmann::json::parse(R"({"features":{"run":["^0.2"]}})"));
  // The version range shrinks for a session that is already signed in. By the caret rule ^0.2
  // takes any 0.2.x, while ^0.0.1 takes 0.0.1 alone, so a 0.2.2 client is shut out.
  sim_->set_faults(R"({"refuse_version":true})");
  EXPECT_EQ(json_of(sim_->get("/desktop/permissions", {session.header()}))["features"]["run"][0],
            "^0.0.1");
}

TEST_F(WebApi, RecoveryCodeRedirectsToSecurityPageAndWorksOnce) {
  // The recovery code is a start-up argument, so the shared process cannot serve here.
  test_support::SimProcess own({"--quiet", "--recovery-code", "one-time-rescue"});
  auto sign = [&] {
    return sim_test::cookies_of(sim_test::sign_in(own, "demo", "vantorra-demo", kId), kId);
  };
  const Cookies pending = sign();
  const auto form = sim_test::multipart({{"recovery-code", "one-time-rescue"}});
  const auto reply =
      own.post("/account/recover-mfa", form.body, {form.content_type, pending.header()});
  EXPECT_EQ(reply.status, 303);
  EXPECT_NE(std::find(reply.headers.begin(), reply.headers.end(), "Location: /account/security"),
            reply.headers.end());
  // The old pending cookies now open the page: recovery completes the session in place, and no new
  // cookies are taken from the reply.
  EXPECT_EQ(own.get("/desktop/permissions", {pending.header()}).status, 200);
  // A second pending session is needed to show that the code itself is spent, since the first
  // session is already complete.
  const Cookies again = sign();
  EXPECT_EQ(own.post("/account/recover-mfa", form.body, {form.content_type, again.header()}).status,
            403);
}

TEST_F(WebApi, SecurityKeyAssertionIsVerified) {
  // A software authenticator: a P-256 key the test holds, registered through the control API.
  const auto dir =
      std::filesystem::temp_directory_path() / ("sim-key-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string pem = (dir / "key.pem").string();
  // The test keeps the private key in memory to sign with, and the server reads the same key from
  // the file whose path is sent to it.
  EVP_PKEY* key = EVP_EC_gen("P-256");
  FILE* file = std::fopen(pem.c_str(), "w");
  PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  // Closing flushes the buffered text; the server opens the file during the next request and has
  // to find it whole.
  std::fclose(file);
  ASSERT_EQ(sim_->post("/_sim/accounts", nlohmann::json{{"username", "keyholder"},
                                                        {"password", "key-password"},
                                                        {"security_key_file", pem}}
                                             .dump())
                .status,
            200);

  const auto reply = sim_test::sign_in(*sim_, "keyholder", "key-password", kId);
  const auto body = json_of(reply);
  ASSERT_EQ(body["mfaRequired"], true);
  // This account has a key but no code generator, so the reply offers the key request as the only
  // second factor.
  EXPECT_EQ(body["totpAvailable"], false);
  const auto& request = body["options"]["publicKey"];
  EXPECT_EQ(request["rpId"], "127.0.0.1");
  EXPECT_EQ(request["timeout"], 60000);
  const Cookies pending = sim_test::cookies_of(reply, kId);

  // Does the work of browser and authenticator: builds the client data for an origin, signs it
  // together with the authenticator data, and posts the result for the pending session. Origin and
  // counter are parameters so that a caller can vary them.
  auto assertion = [&](const std::string& origin, std::uint32_t counter) {
    // Standard base64 from the server, base64url without padding back to it.
    auto b64 = [](std::string text) {
      // Changes the two characters in which the alphabets differ; the padding is cut off after
      // this, so "+/8=" becomes "-_8".
      for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
      while (!text.empty() && text.back() == '=') text.pop_back();
      return text;
    };
    const std::string challenge = b64(request["challenge"].get<std::string>());
    // The server hashes these exact bytes to check the signature, so the string is built by hand
    // once and the same string is both signed and sent.
    const std::string client_data = R"({"type":"webauthn.get","challenge":")" + challenge +
                                    R"(","origin":")" + origin + R"(","crossOrigin":false})";
    const std::string rp = "127.0.0.1";
    // Authenticator data in the WebAuthn layout: 32 bytes of SHA-256 over the relying party id,
    // one byte of flags and four of counter, 37 in all. The id must be the rpId that the server
    // announced.
    sim::Bytes auth_data =
        sim::sha256({reinterpret_cast<const unsigned char*>(rp.data()), rp.size()});
    // Bit 0 of the flags says that the user was present.
    auth_data.push_back(0x01);
    // The counter goes out with its highest byte first, so 1 becomes 00 00 00 01.
    for (int shift : {24, 16, 8, 0})
      auth_data.push_back(static_cast<unsigned char>(counter >> shift));
    sim::Bytes to_sign = auth_data;
    const auto client_hash = sim::sha256(
        {reinterpret_cast<const unsigned char*>(client_data.data()), client_data.size()});
    // What gets signed is the authenticator data followed by the hash of the client data, 37 + 32
    // = 69 bytes. The order is fixed by the standard; swapped, the signature would not verify.
    to_sign.insert(to_sign.end(), client_hash.begin(), client_hash.end());
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::size_t length = 0;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key);
    // With no output buffer this call only reports the greatest length a signature can have, which
    // sizes the buffer for the real call.
    EVP_DigestSign(ctx, nullptr, &length, to_sign.data(), to_sign.size());
    sim::Bytes signature(length);
    EVP_DigestSign(ctx, signature.data(), &length, to_sign.data(), to_sign.size());
    // An ECDSA signature in DER form varies in length, so the unused tail is cut off before
    // encoding.
    signature.resize(length);
    EVP_MD_CTX_free(ctx);
    const std::string id = b64(request["allowCredentials"][0]["id"].get<std::string>());
    const nlohmann::json json = {
        {"id", id},
        {"rawId", id},
        {"response",
         {{"authenticatorData", sim::encode_base64url(auth_data)},
          {"clientDataJSON",
           sim::encode_base64url(
               {reinterpret_cast<const unsigned char*>(client_data.data()), client_data.size()})},
          {"signature", sim::encode_base64url(signature)},
          {"userHandle", ""}}},
        {"type", "public-key"}};
    // Unlike a code, which travels in a form, the assertion is a JSON body and the method is named
    // in the query.
    return sim_->post(
        "/account/login/mfa?method=u2f", json.dump(),
        {"Content-Type: application/json", pending.header(), "Origin: " + sim_->web_base()});
  };
  // The signature is valid and covers this origin, so the refusal is down to the origin alone. The
  // next call succeeds with the same challenge and counter, so a refused attempt uses up neither.
  EXPECT_EQ(assertion("http://elsewhere.invalid", 1).status, 403);
  const auto done = assertion(sim_->web_base(), 1);
  ASSERT_EQ(done.status, 200) << done.body;
  const Cookies session = sim_test::cookies_of(done, kId);
  EXPECT_EQ(sim_->get("/desktop/permissions", {session.header()}).status, 200);
  // Freed only after the last assertion, since the lambda refers to the key and does not own it.
  EVP_PKEY_free(key);
  std::filesystem::remove_all(dir);
}

TEST_F(WebApi, AccountCreationExplainsRefusalsAndSignsIn) {
  struct Case {
    const char* email;
    const char* username;
    const char* password;
    const char* error;
  };
  // Each row breaks one rule and keeps the other fields acceptable, so the message can only come
  // from that rule.
  const Case refusals[] = {
      {"no-at-sign", "newuser", "long-enough", "Please enter a valid email address."},
      {"a@b.invalid", "demo", "long-enough", "This username is already taken."},
      {"a@b.invalid", "newuser", "short", "The password must have at least 8 characters."},
  };
  // The proof cookie is made from the same name and password as the form, which keeps a proof
  // mismatch from hiding the error under test.
  auto create = [&](const Case& c) {
    const auto form = sim_test::multipart({{"email", c.email},
                                           {"username", c.username},
                                           {"password", c.password},
                                           {"platform", "desktop"},
                                           {"without-trial", "false"},
                                           {"marketing", "optin"}});
    return sim_->post("/account/create", form.body,
                      {form.content_type, sim_test::sign_in_cookie(c.username, c.password, kId)});
  };
  for (const Case& c : refusals) {
    const auto reply = create(c);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(json_of(reply), nlohmann::json({{"error", c.error}}));
  }
  // The cookies of the creation reply open the permissions page at once: a new account has no
  // second factor and needs no separate sign-in.
  const auto made = create({"n@b.invalid", "newuser", "long-enough", ""});
  ASSERT_EQ(made.status, 200);
  EXPECT_EQ(sim_->get("/desktop/permissions", {sim_test::cookies_of(made, kId).header()}).status,
            200);
}

TEST_F(WebApi, SettingsBucketsKeepTheDashboardPerAccount) {
  // Turning off the second factor lets a single sign-in give a complete session, which the
  // settings pages require.
  test_support::SimProcess own({"--quiet", "--demo-mfa", "none"});
  const std::string cookie = sim_test::signed_in(own).header();
  // Each bucket has its own empty form: native and colorTheme answer with a null member, main with
  // a bare null. The main request also shows that a slash before the query is accepted.
  EXPECT_EQ(json_of(own.get("/user/settings?bucket=native", {cookie})),
            nlohmann::json::parse(R"({"dashboard":null})"));
  EXPECT_EQ(json_of(own.get("/user/settings/?bucket=main", {cookie})), nullptr);
  EXPECT_EQ(json_of(own.get("/user/settings?bucket=colorTheme", {cookie})),
            nlohmann::json::parse(R"({"currentTheme":null})"));

  const std::string dashboard =
      R"({"boards":{"next":[],"previous":[],"selected":{}},"scale_factor":1.0})";
  // The value to store is wrapped in "data", and keyPath names the member it replaces; reading the
  // bucket back gives the value without the wrapper.
  EXPECT_EQ(own.post("/user/settings?bucket=native&keyPath=dashboard",
                     R"({"data":)" + dashboard + "}", {cookie, "Content-Type: application/json"})
                .status,
            200);
  EXPECT_EQ(json_of(own.get("/user/settings?bucket=native", {cookie}))["dashboard"],
            nlohmann::json::parse(dashboard));
  // A body without "data" is refused, so it cannot be taken for a wish to clear the dashboard.
  EXPECT_EQ(own.post("/user/settings?bucket=native&keyPath=dashboard", "{}",
                     {cookie, "Content-Type: application/json"})
                .status,
            400);
  EXPECT_EQ(own.get("/user/settings?bucket=native").status, 403);

  // The control endpoint picks the account by name and needs no cookie; the account's own session
  // then sees the theme.
  own.post("/_sim/settings",
           R"({"username":"demo","colorTheme":{"currentTheme":{"colors":"#000000,#111111"}}})");
  EXPECT_EQ(
      json_of(own.get("/user/settings?bucket=colorTheme", {cookie}))["currentTheme"]["colors"],
      "#000000,#111111");
}

TEST(SettingsFile, KeepsTheDashboardAcrossRestarts) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("sim-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "settings.json").string();
  const std::string dashboard = R"({"boards":[],"update_rate":5})";
  {
    // The inner block ends this process before the second one starts on the same file, which is
    // what makes it a restart.
    test_support::SimProcess sim({"--quiet", "--demo-mfa", "none", "--settings-file", file});
    const std::string cookie = sim_test::signed_in(sim).header();
    ASSERT_EQ(sim.post("/user/settings?bucket=native&keyPath=dashboard",
                       R"({"data":)" + dashboard + "}", {cookie, "Content-Type: application/json"})
                  .status,
              200);
  }
  test_support::SimProcess sim({"--quiet", "--demo-mfa", "none", "--settings-file", file});
  // Signs in afresh, so the dashboard is found through the account and not through the old
  // session.
  const std::string cookie = sim_test::signed_in(sim).header();
  EXPECT_EQ(json_of(sim.get("/user/settings?bucket=native", {cookie}))["dashboard"],
            nlohmann::json::parse(dashboard));
  std::filesystem::remove_all(dir);
}

// A session signed in before a restart is still signed in after it, with or without a second
// factor; the file that keeps it is its owner's alone, and a pending session is not kept.
TEST(SettingsFile, KeepsSessionsAcrossRestarts) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("sim-sessions-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "settings.json").string();
  // No argument turns the second factor off here, so a demo sign-in stays pending until a code is
  // given.
  const std::vector<std::string> args = {"--quiet", "--settings-file", file};
  Cookies complete, pending;
  {
    test_support::SimProcess sim(args);
    // Two sign-ins are made side by side: this one is left pending, the other is completed with a
    // code. The restart must treat them differently.
    pending = sim_test::cookies_of(sim_test::sign_in(sim, "demo", "vantorra-demo", kId), kId);
    const Cookies waiting =
        sim_test::cookies_of(sim_test::sign_in(sim, "demo", "vantorra-demo", kId), kId);
    const auto form = sim_test::multipart({{"method", "totp"}, {"passcode", sim.current_code()}});
    const auto done =
        sim.post("/account/login/mfa", form.body, {form.content_type, waiting.header()});
    ASSERT_EQ(done.status, 200);
    complete = sim_test::cookies_of(done, kId);
    ASSERT_EQ(sim.get("/desktop/permissions", {complete.header()}).status, 200);
  }
  // An exact comparison: read and write for the owner, and no bit for group or others.
  EXPECT_EQ(std::filesystem::status(file).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  test_support::SimProcess sim(args);
  EXPECT_EQ(sim.get("/desktop/permissions", {complete.header()}).status, 200);
  // The code is fresh and right for the new process, so the 403 below comes from the pending
  // session being gone and not from a stale code.
  const auto form = sim_test::multipart({{"method", "totp"}, {"passcode", sim.current_code()}});
  EXPECT_EQ(sim.post("/account/login/mfa", form.body, {form.content_type, pending.header()}).status,
            403);
  Cookies forged = complete;
  // Keeps the length and changes only the content, so the refusal rests on the token's value and
  // not on its size.
  forged.token = std::string(forged.token.size(), '0');
  EXPECT_EQ(sim.get("/desktop/permissions", {forged.header()}).status, 403);
  std::filesystem::remove_all(dir);
}

// An account made with "Create Account" is kept in the settings file: after a restart it signs
// in, its session from before is still signed in, and its name is still taken. The file, its
// owner's alone, holds a salted hash of the password and never the password.
TEST(SettingsFile, KeepsCreatedAccountsAcrossRestarts) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("sim-accounts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "settings.json").string();
  const std::vector<std::string> args = {"--quiet", "--settings-file", file};
  const std::string password = "correct horse battery";
  // Takes the process as a parameter because the same request is sent again after each restart,
  // where it must fail on the taken name.
  const auto create = [&](const test_support::SimProcess& sim) {
    const auto form = sim_test::multipart({{"email", "newcomer@b.invalid"},
                                           {"username", "newcomer"},
                                           {"password", password},
                                           {"platform", "desktop"},
                                           {"without-trial", "false"}});
    return sim.post("/account/create", form.body,
                    {form.content_type, sim_test::sign_in_cookie("newcomer", password, kId)});
  };
  Cookies made;
  {
    test_support::SimProcess sim(args);
    const auto reply = create(sim);
    ASSERT_EQ(reply.status, 200);
    made = sim_test::cookies_of(reply, kId);
  }
  EXPECT_EQ(std::filesystem::status(file).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::ifstream in(file);
  // Reads the whole file as plain text, so the password would be found wherever in the structure
  // it stood. Finding the name first shows that the account was really written.
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(text.find("newcomer"), std::string::npos);
  EXPECT_EQ(text.find(password), std::string::npos);

  // Two rounds, because the first process after creation only loads the account. The second round
  // shows that it is still in the file after such a run.
  for (int restart = 1; restart <= 2; ++restart) {
    SCOPED_TRACE(restart);
    test_support::SimProcess sim(args);
    const auto signed_in = sim_test::sign_in(sim, "newcomer", password, kId);
    ASSERT_EQ(signed_in.status, 200);
    const Cookies fresh = sim_test::cookies_of(signed_in, kId);
    // The same id means that the stored account was loaded again, not that a new one was made
    // under the old name.
    EXPECT_EQ(fresh.account_id, made.account_id);
    EXPECT_EQ(sim.get("/desktop/permissions", {fresh.header()}).status, 200);
    EXPECT_EQ(sim.get("/desktop/permissions", {made.header()}).status, 200);
    // Shows that the stored hash is really compared, as a loaded account that took any password
    // would pass the checks above.
    EXPECT_EQ(sim_test::sign_in(sim, "newcomer", "wrong horse battery", kId).status, 403);
    EXPECT_EQ(json_of(create(sim)), nlohmann::json({{"error", "This username is already taken."}}));
    // The built-in account must still sign in beside those loaded from the file.
    EXPECT_EQ(sim_test::sign_in(sim, "demo", "vantorra-demo", kId).status, 200);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(WebApi, ReleaseUsageEventsAndStreamAccess) {
  EXPECT_EQ(json_of(sim_->get("/apps/desktop/release/stable")),
            nlohmann::json({{"version", "0.2.2"}}));
  // Kept as text because the recorded body is compared as a string: the server must store what it
  // received, not parse it and write it out again.
  const std::string event =
      R"({"name":"native.desktop.boot","properties":{"os":"linux","version":"0.2.2"}})";
  EXPECT_EQ(sim_->post("/log/mp/event", event, {"Content-Type: application/json"}).status, 200);
  const auto events = json_of(sim_->get("/_sim/events"));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["body"], event);

  // Sent without a cookie: a stream grant is given to a client that is not signed in.
  const auto access = json_of(sim_->get("/internal/stream/auth?view=native-prototype"));
  EXPECT_TRUE(access.at("token").is_string());
  EXPECT_TRUE(access.at("nonce").is_string());
  EXPECT_TRUE(access.at("accessList").is_array());

  const auto requests = json_of(sim_->get("/_sim/requests"));
  ASSERT_FALSE(requests.empty());
  // The log keeps the target with its query. Its last entry is the grant request, so the call that
  // reads the log does not appear after it.
  EXPECT_EQ(requests.back()["target"], "/internal/stream/auth?view=native-prototype");
}

}  // namespace
