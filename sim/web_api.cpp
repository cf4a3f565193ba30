// The web endpoints: sign-in with second factors, account creation, permissions, settings
// buckets, release info, usage events, stream access and the crash-report receiver.
#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "sim/multipart.hpp"
#include "sim/service.hpp"
#include "sim/totp.hpp"

namespace sim {
namespace {

HttpResponse error_reply(int status, std::string_view text) {
  return HttpResponse::json(status, nlohmann::json{{"error", text}}.dump());
}

HttpResponse forbidden() { return error_reply(403, "forbidden"); }

// Lowercase hex, two digits per byte, so 128 characters for SHA-512. check_sign_in_cookies
// compares this text directly, which makes an uppercase proof fail.
std::string sha512_hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha512(), nullptr);
  std::string out;
  for (unsigned int i = 0; i < length; ++i) out += fmt::format("{:02x}", digest[i]);
  return out;
}

// The sign-in cookies: "_vts" is 16 characters of [A-Z0-9]; "_vtrid" proves the client knew the
// password it sends with that id.
std::optional<std::string> check_sign_in_cookies(const HttpRequest& request,
                                                 std::string_view username,
                                                 std::string_view password) {
  auto id = request.cookie("_vts");
  auto proof = request.cookie("_vtrid");
  if (!id || id->size() != 16 || !std::all_of(id->begin(), id->end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      }))
    return std::nullopt;
  if (!proof) return std::nullopt;
  // The proof hashes username, password and id joined in this order without separators. As the id
  // is part of it, a proof made for one "_vts" value does not fit another.
  const std::string expected = sha512_hex(fmt::format("{}{}{}", username, password, *id));
  // Lengths are compared first because CRYPTO_memcmp reads expected.size() bytes from both sides;
  // its running time does not depend on where they differ.
  if (proof->size() != expected.size() ||
      CRYPTO_memcmp(proof->data(), expected.data(), expected.size()) != 0)
    return std::nullopt;
  return std::string(*id);
}

// A missing Content-Type is passed on as an empty string, so the multipart parser decides its fate
// like that of other unusable types. Null means the form could not be parsed.
std::optional<std::map<std::string, std::string>> form_of(const HttpRequest& request) {
  auto fields = parse_multipart(request.header("Content-Type").value_or(""), request.body);
  if (!fields) return std::nullopt;
  return std::move(*fields);
}

std::string rp_id_of(const Service& service) {
  std::string_view base = service.web_base();
  base.remove_prefix(base.find("://") + 3);
  return std::string(base.substr(0, base.rfind(':')));
}

// First stage of signing in. The cookies are checked before the account is looked up, and their id
// becomes the client id of the new session. An account without a second factor is done after this
// call; otherwise the session stays pending until second_factor or recover completes it.
HttpResponse sign_in(Service& service, const HttpRequest& request) {
  auto form = form_of(request);
  if (!form || !form->contains("username") || !form->contains("password"))
    return error_reply(400, "username and password are required");
  const std::string& username = (*form)["username"];
  const std::string& password = (*form)["password"];
  auto client_id = check_sign_in_cookies(request, username, password);
  if (!client_id) return error_reply(400, "invalid sign-in cookies");
  Accounts& accounts = service.accounts();
  Account* account = accounts.find(username);
  // An unknown username and a wrong password give the same reply, so the answer does not tell
  // which one was wrong.
  if (!account || !accounts.password_matches(*account, password))
    return error_reply(403, "Username or password incorrect");

  const bool complete = !account->mfa_required();
  Session& session = accounts.open_session(*account, *client_id, complete, Service::now_seconds());
  nlohmann::json body = {{"mfaRequired", !complete},
                         {"totpAvailable", account->totp_secret.has_value()}};
  // The challenge is kept in the session because verify_security_key later compares the signed
  // client data with it. The client receives it in plain base64 but has to return it inside the
  // client data as base64url. The extra brace level around the credential makes allowCredentials
  // an array with one object.
  if (account->security_key && !complete) {
    session.challenge = random_bytes(32);
    body["options"] = {{"publicKey",
                        {{"challenge", encode_base64(session.challenge)},
                         {"timeout", 60000},
                         {"rpId", rp_id_of(service)},
                         {"allowCredentials",
                          {{{"id", encode_base64(account->security_key->credential_id)},
                            {"type", "public-key"}}}}}}};
  } else {
    body["options"] = nullptr;
  }
  HttpResponse reply = HttpResponse::json(200, body.dump());
  Accounts::set_session_cookies(reply, session);
  return reply;
}

// Completes a pending session after a second factor.
HttpResponse upgrade(Accounts& accounts, Session& session, const Account& account) {
  // The token is set before the session goes to complete and to the cookie maker, so both work
  // with the new value. An account that requires no second factor gets an empty token.
  session.mfa_token = account.mfa_required() ? random_hex(16) : "";
  accounts.complete(session);
  HttpResponse reply = HttpResponse::json(200, "{}");
  Accounts::set_session_cookies(reply, session);
  return reply;
}

// Checks a WebAuthn assertion in stages: credential id, client data, authenticator data, then the
// signature over the last two. The account's counter and the session change only after all of them
// pass. Malformed input gets a 400, a well-formed assertion that does not match gets a 403.
HttpResponse verify_security_key(Service& service, Session& session, Account& account,
                                 const HttpRequest& request) {
  // An empty challenge means that sign_in offered this session no security key, so there is
  // nothing an assertion could answer.
  if (!account.security_key || session.challenge.empty()) return forbidden();
  // With exceptions switched off, a parse error gives a discarded value, which has to be tested
  // before use.
  auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return error_reply(400, "assertion is not JSON");
  // Inside this block, at() throws for a missing key and get() or value() for a wrong type. The
  // handler at the end turns these into one 400 reply, so the fields need no separate tests.
  try {
    if (body.at("type").get<std::string>() != "public-key") return forbidden();
    const auto& response = body.at("response");
    auto id = decode_base64url(body.at("id").get<std::string>());
    auto raw_id = decode_base64url(body.at("rawId").get<std::string>());
    auto auth_data = decode_base64url(response.at("authenticatorData").get<std::string>());
    auto client_data = decode_base64url(response.at("clientDataJSON").get<std::string>());
    auto signature = decode_base64url(response.at("signature").get<std::string>());
    if (!id || !raw_id || !auth_data || !client_data || !signature)
      return error_reply(400, "invalid base64url");
    // Both ids are compared after decoding, as bytes, and have to name the one credential
    // registered for the account.
    if (*id != *raw_id || *id != account.security_key->credential_id) return forbidden();

    // The client data is itself JSON, carried as base64url inside the outer JSON. The received
    // bytes are kept, since the signature depends on their exact form.
    auto client = nlohmann::json::parse(client_data->begin(), client_data->end(), nullptr, false);
    if (client.is_discarded() || !client.is_object()) return forbidden();
    if (client.value("type", "") != "webauthn.get") return forbidden();
    if (client.value("challenge", "") != encode_base64url(session.challenge)) return forbidden();
    if (client.value("origin", "") != service.web_base()) return forbidden();
    // A missing crossOrigin is refused just like true; only an explicit false passes.
    if (!client.contains("crossOrigin") || client["crossOrigin"] != false) return forbidden();

    // authenticatorData: rpIdHash (32) | flags (1) | counter (4, big-endian)
    if (auth_data->size() < 37) return forbidden();
    const std::string rp_id = rp_id_of(service);
    // The hash has 32 bytes, and the length test above makes sure that auth_data holds at least as
    // many for the comparison.
    const Bytes rp_hash =
        sha256({reinterpret_cast<const unsigned char*>(rp_id.data()), rp_id.size()});
    if (!std::equal(rp_hash.begin(), rp_hash.end(), auth_data->begin())) return forbidden();
    if (((*auth_data)[32] & 0x01) == 0) return forbidden();  // user present
    // Bytes 33 to 36, most significant first: 00 00 01 02 reads as 258. Each byte is widened to 32
    // bits before the shift, so the top one does not overflow a signed int.
    const std::uint32_t counter =
        (std::uint32_t{(*auth_data)[33]} << 24) | (std::uint32_t{(*auth_data)[34]} << 16) |
        (std::uint32_t{(*auth_data)[35]} << 8) | std::uint32_t{(*auth_data)[36]};
    // A non-zero counter has to exceed the stored one: with 7 stored, 7 is refused and 8 passes.
    if (counter != 0 && counter <= account.security_key->counter)
      return forbidden();  // a cloned key

    // The authenticator signs its data followed by the SHA-256 of the client data. The hash is
    // taken over the bytes as received, because writing the parsed JSON out again could change
    // spacing or key order and break the signature.
    Bytes signed_data = *auth_data;
    const Bytes client_hash = sha256(*client_data);
    signed_data.insert(signed_data.end(), client_hash.begin(), client_hash.end());
    if (!verify_signature(*account.security_key, signed_data, *signature)) return forbidden();
    // Stored only once the signature holds, so a rejected assertion cannot move the counter.
    account.security_key->counter = counter;
    return upgrade(service.accounts(), session, account);
  } catch (const nlohmann::json::exception&) {
    return error_reply(400, "assertion has the wrong shape");
  }
}

// Works on pending sessions only; one that is already complete gets a 403. The security key is
// chosen by the query parameter "method", the one-time code by a form field of the same name, so
// the form is not parsed for a security key, whose body is JSON.
HttpResponse second_factor(Service& service, const HttpRequest& request) {
  Session* session = service.accounts().session_of(request, Service::now_seconds());
  if (!session || session->complete) return forbidden();
  Account* account = service.accounts().find(session->account_id);
  if (!account) return forbidden();
  if (request.query_param("method") == "u2f")
    return verify_security_key(service, *session, *account, request);

  auto form = form_of(request);
  // Indexing inserts an empty string for a missing method, which then fails the comparison like
  // any wrong one. The passcode is tested with contains, so that its absence gives a 400 and not
  // the 403 of a wrong code.
  if (!form || (*form)["method"] != "totp" || !form->contains("passcode"))
    return error_reply(400, "method and passcode are required");
  // The secret is tested first, since the account may have only a security key and the optional is
  // dereferenced right after.
  if (!account->totp_secret ||
      !totp_matches(*account->totp_secret, (*form)["passcode"], Service::now_seconds()))
    return error_reply(403, "The code is incorrect");
  return upgrade(service.accounts(), *session, *account);
}

// Finishes a pending session with a recovery code in place of the second factor. Unlike upgrade,
// it leaves the session's token alone and sends no new cookies.
HttpResponse recover(Service& service, const HttpRequest& request) {
  Session* session = service.accounts().session_of(request, Service::now_seconds());
  if (!session || session->complete) return forbidden();
  Account* account = service.accounts().find(session->account_id);
  auto form = form_of(request);
  if (!account || !form || !form->contains("recovery-code")) return forbidden();
  auto& codes = account->recovery_codes;
  auto it = std::find(codes.begin(), codes.end(), (*form)["recovery-code"]);
  if (it == codes.end()) return forbidden();
  codes.erase(it);  // a recovery code works once
  // The client keeps the pending cookies as its session, so this session becomes complete as is.
  service.accounts().complete(*session);
  // Status 303 makes the client fetch the location with GET, a path that handle_web answers
  // itself.
  HttpResponse reply = HttpResponse::text(303, "");
  reply.headers.emplace_back("Location", "/account/security");
  return reply;
}

// Registers an account and signs it in with one request. The cookies follow the same rule as in
// sign_in, and all checks come before the account is created, so a refused form leaves no account
// behind.
HttpResponse create_account(Service& service, const HttpRequest& request) {
  auto form = form_of(request);
  if (!form) return error_reply(400, "The form could not be read.");
  // All five fields must be present, but the values of "platform" and "without-trial" are not
  // looked at.
  for (const char* field : {"email", "username", "password", "platform", "without-trial"})
    if (!form->contains(field))
      return error_reply(400, fmt::format("The field {} is missing.", field));
  const std::string& email = (*form)["email"];
  const std::string& username = (*form)["username"];
  const std::string& password = (*form)["password"];
  auto client_id = check_sign_in_cookies(request, username, password);
  if (!client_id) return error_reply(400, "invalid sign-in cookies");
  if (email.find('@') == std::string::npos)
    return error_reply(400, "Please enter a valid email address.");
  if (username.size() < 3) return error_reply(400, "The username must have at least 3 characters.");
  if (password.size() < 8) return error_reply(400, "The password must have at least 8 characters.");
  if (service.accounts().find(username)) return error_reply(400, "This username is already taken.");
  // Kept with the session it signs in, when the reply is made.
  Account& account = service.create_account(username, email, password);
  // The session is opened as complete, without a second-factor stage.
  Session& session =
      service.accounts().open_session(account, *client_id, true, Service::now_seconds());
  HttpResponse reply = HttpResponse::json(200, "{}");
  Accounts::set_session_cookies(reply, session);
  return reply;
}

// GET reads one of three buckets, while POST can write only the dashboard inside "native". The
// caller has already established the account. A request without a bucket parameter matches no name
// and ends as an unknown bucket.
HttpResponse settings(Service& service, const Account& account, const HttpRequest& request) {
  Buckets& buckets = service.settings().of(account.username);
  auto bucket = request.query_param("bucket");
  if (request.method == "GET") {
    // Only this bucket is wrapped in an object, with the dashboard under its own key; the other
    // two are sent as they are stored.
    if (bucket == "native")
      return HttpResponse::json(200, nlohmann::json{{"dashboard", buckets.dashboard}}.dump());
    if (bucket == "main") return HttpResponse::json(200, buckets.main.dump());
    if (bucket == "colorTheme") return HttpResponse::json(200, buckets.color_theme.dump());
    return error_reply(400, "unknown bucket");
  }
  if (request.method != "POST") return error_reply(405, "method not allowed");
  if (bucket != "native" || request.query_param("keyPath") != "dashboard")
    return error_reply(400, "unknown bucket");
  // A prefix test, so that "application/json; charset=utf-8" passes too.
  if (!request.header("Content-Type").value_or("").starts_with("application/json"))
    return error_reply(400, "expected a JSON body");
  auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("data"))
    return error_reply(400, "expected {\"data\": ...}");
  // Replaces the whole dashboard with whatever JSON value "data" holds, null included; nothing is
  // merged with the old one.
  buckets.dashboard = body["data"];
  if (auto saved = service.settings().save(); !saved) return error_reply(500, saved.error());
  return HttpResponse::json(200, "{}");
}

}  // namespace

// Tries the routes in turn and returns null when none fits, leaving the reply to the caller. For
// most routes the method is part of the match, so a GET on the sign-in path gives null and not a
// 405. The settings route matches on the path alone and judges the method in settings.
std::optional<HttpResponse> handle_web(Service& service, const HttpRequest& request) {
  const std::string_view path = request.path();
  const std::string& method = request.method;
  const auto now = Service::now_seconds();

  if (path == "/account/login/basic" && method == "POST") return sign_in(service, request);
  if (path == "/account/login/mfa" && method == "POST") return second_factor(service, request);
  if (path == "/account/recover-mfa" && method == "POST") return recover(service, request);
  if (path == "/account/create" && method == "POST") return create_account(service, request);
  if (path == "/account/security" && method == "GET")
    return HttpResponse::text(200, "Security settings of your account.");
  if (path == "/apps/desktop/download" && method == "GET")
    return HttpResponse::text(200, "Download page.");
  if (path == "/apps/desktop/release/stable" && method == "GET")
    return HttpResponse::json(200, nlohmann::json{{"version", service.release_version()}}.dump());
  if (path == "/internal/stream/auth" && method == "GET") {
    if (request.query_param("view") != "native-prototype") return error_reply(400, "unknown view");
    const StreamGrant grant = service.issue_grant();
    // The braces around "markets:*" make accessList an array with one string.
    return HttpResponse::json(200, nlohmann::json{{"token", grant.token},
                                                  {"nonce", grant.nonce},
                                                  {"accessList", {"markets:*"}}}
                                       .dump());
  }
  if (path == "/log/mp/event" && method == "POST") {
    auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_discarded()) return error_reply(400, "event is not JSON");
    // The parse above only tests that the body is JSON; the request itself is recorded. Signing in
    // is not required, and the event is merely marked with whether the sender was signed in.
    service.record_event(request, service.accounts().signed_in(request, now) != nullptr);
    return HttpResponse::json(200, "{}");
  }
  // A prefix match, so longer paths that start this way arrive here too. The reply is the same
  // fixed id for each report.
  if (path.starts_with("/crash-report") && method == "POST") {
    service.record_crash_report(request);
    return HttpResponse::json(200, R"({"id":"received"})");
  }
  if (path == "/desktop/permissions" && method == "GET") {
    if (!service.accounts().signed_in(request, now)) return forbidden();
    // Under the refuse_version fault the only range offered is "^0.0.1", which in semantic
    // versioning admits 0.0.1 and nothing else. A client with any other version that honours the
    // list then finds itself not allowed to run.
    const auto run = service.faults().refuse_version ? std::vector<std::string>{"^0.0.1"}
                                                     : service.run_requirements();
    return HttpResponse::json(200, nlohmann::json{{"features", {{"run", run}}}}.dump());
  }
  if (path == "/user/settings" || path == "/user/settings/") {
    Account* account = service.accounts().signed_in(request, now);
    if (!account) return forbidden();
    return settings(service, *account, request);
  }
  return std::nullopt;
}

}  // namespace sim
