// The control endpoints under "/_sim/" that tests use to switch faults and inspect traffic.
#include <fmt/format.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "sim/service.hpp"
#include "sim/totp.hpp"

namespace sim {
namespace {

// Without an argument the reply is {"ok": true}, the plain acknowledgement for commands that
// return no data. A braced list of pairs whose first parts are strings becomes a JSON object, so
// callers pass their fields as braces directly.
HttpResponse ok(const nlohmann::json& body = {{"ok", true}}) {
  return HttpResponse::json(200, body.dump());
}
// A problem inside a known command comes back as status 400 with the reason under "error"; an
// unknown path is signalled differently, by handle_control returning nullopt.
HttpResponse bad(std::string_view text) {
  return HttpResponse::json(400, nlohmann::json{{"error", text}}.dump());
}

// Undoes percent-encoding and form-style plus signs in one pass: "a%2Fb+c" gives "a/b c". An
// escape that is cut short or lacks hex digits stays as it is, so "50%" and "%zz" come out
// unchanged.
std::string url_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int value = 0;
      auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
      // The end check catches a single valid digit: from_chars reads the "4" of "%4g" without an
      // error but stops one character early.
      if (ec == std::errc{} && end == text.data() + i + 3) {
        out.push_back(static_cast<char>(value));
        // Two here plus the loop's own step pass the three characters of the escape.
        i += 2;
        continue;
      }
    }
    out.push_back(text[i] == '+' ? ' ' : text[i]);
  }
  return out;
}

// Starting from an explicit array makes an empty set of records come out as [] rather than null.
nlohmann::json list(const Records& records) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& [entry, bytes] : records.entries()) out.push_back(entry);
  return out;
}

// The usage events, each with its body read as JSON (it was JSON when it came).
nlohmann::json events(const Records& records) {
  nlohmann::json out = list(records);
  // The parsed form is added beside the raw "body" text, which stays in the entry.
  for (auto& entry : out)
    entry["event"] = nlohmann::json::parse(entry["body"].get<std::string>(), nullptr, false);
  return out;
}

// One hop of a redirect chain made by a route fault: /_sim/hop/N?status=S&to=TARGET.
HttpResponse hop(Service& service, const HttpRequest& request, std::string_view count_text) {
  // from_chars leaves its target alone when it cannot read a number, so an unreadable count means
  // 0, the end of the chain, and an unreadable status means 302.
  int count = 0;
  std::from_chars(count_text.data(), count_text.data() + count_text.size(), count);
  int status = 302;
  if (auto s = request.query_param("status"))
    std::from_chars(s->data(), s->data() + s->size(), status);
  // Only the last hop uses the decoded target. The hops before it pass on the raw query value,
  // which must still be encoded when the next request reads it.
  const std::string to = url_decode(request.query_param("to").value_or("/"));
  HttpResponse reply = HttpResponse::text(status, "");
  // A count of N gives N + 1 redirects: hop/2 leads to hop/1, that to hop/0, and that to the
  // target itself.
  if (count > 0) {
    reply.headers.emplace_back("Location",
                               fmt::format("/_sim/hop/{}?status={}&to={}", count - 1, status,
                                           request.query_param("to").value_or("/")));
  } else {
    service.bypass_target = to;
    reply.headers.emplace_back("Location", to);
  }
  return reply;
}

HttpResponse add_account(Service& service, const nlohmann::json& body) {
  const auto username = body.at("username").get<std::string>();
  const auto password = body.at("password").get<std::string>();
  // Checked before add, so a repeated command leaves the existing account as it was.
  if (service.accounts().find(username)) return bad("account exists");
  Account& account = service.accounts().add(
      username, body.value("email", username + "@example.invalid"), password);
  if (body.contains("totp_secret")) {
    auto secret = decode_base32(body["totp_secret"].get<std::string>());
    if (!secret) return bad("totp_secret is not base32");
    account.totp_secret = std::move(*secret);
  }
  if (body.contains("recovery_codes"))
    account.recovery_codes = body["recovery_codes"].get<std::vector<std::string>>();
  if (body.contains("security_key_file")) {
    auto key = load_security_key(body["security_key_file"].get<std::string>());
    if (!key) return bad(key.error());
    account.security_key = std::move(*key);
  }
  return ok({{"id", account.id}});
}

HttpResponse set_settings(Service& service, const nlohmann::json& body) {
  Buckets& buckets = service.settings().of(body.at("username").get<std::string>());
  // A key that is absent leaves its bucket unchanged, so a test can replace one of the three
  // alone.
  if (body.contains("dashboard")) buckets.dashboard = body["dashboard"];
  if (body.contains("main")) buckets.main = body["main"];
  if (body.contains("colorTheme")) buckets.color_theme = body["colorTheme"];
  if (auto saved = service.settings().save(); !saved) return bad(saved.error());
  return ok();
}

}  // namespace

// Returns nullopt for a path or method it does not handle, which leaves the reply to the caller.
// Hops are tried before the method is looked at, then the GET queries; past those, anything but a
// POST ends the search.
std::optional<HttpResponse> handle_control(Service& service, const HttpRequest& request) {
  std::string_view path = request.path();
  // The caller must already have matched the prefix: removing six characters from a shorter path
  // is undefined behaviour.
  path.remove_prefix(6);  // "/_sim/"
  const bool get = request.method == "GET";
  // Not limited to GET, because after a 307 or 308 the client repeats its original method, for
  // instance a POST.
  if (path.starts_with("hop/")) return hop(service, request, path.substr(4));
  if (get && path == "health") return ok();
  if (get && path == "requests") return ok(list(service.requests()));
  if (get && path == "events") return ok(events(service.events()));
  if (get && path == "crash-reports") return ok(list(service.crash_reports()));
  if (get && path == "totp") {
    Account* account = service.accounts().find(
        request.query_param("username").value_or(service.options().username));
    if (!account || !account->totp_secret) return bad("no such account with a code");
    return ok({{"code", totp_code(*account->totp_secret, Service::now_seconds())}});
  }
  if (get && path == "settings") {
    Buckets& buckets = service.settings().of(
        std::string(request.query_param("username").value_or(service.options().username)));
    return ok({{"dashboard", buckets.dashboard},
               {"main", buckets.main},
               {"colorTheme", buckets.color_theme}});
  }
  if (get && path == "security-key") return ok({{"file", service.security_key_file()}});
  if (get && path == "stream-stats") {
    const StreamStats& stats = service.stream_stats();
    return ok({{"market_frames", stats.market_frames},
               {"other_frames", stats.other_frames},
               {"skipped_frames", stats.skipped_frames},
               {"injected_frames", stats.injected_frames},
               {"stalled_readers", stats.stalled_readers}});
  }
  if (request.method != "POST") return std::nullopt;

  if (path == "drop-streams") {
    ++service.stream_cuts;
    return ok();
  }
  if (path == "reset") {
    // A fresh Faults clears the route and stream switches together. refuse_version can also come
    // from the service's options, so it goes back to the configured value rather than to false.
    service.faults() = Faults{};
    service.faults().refuse_version = service.options().refuse_version;
    service.reset_records();
    service.bypass_target.clear();
    return ok();
  }
  // An empty body counts as {}. Sent to "faults" it therefore clears every fault, while "accounts"
  // answers that a key is missing.
  auto body = request.body.empty() ? nlohmann::json::object()
                                   : nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded()) return bad("body is not JSON");
  // The at() and get() calls in the commands below throw on a missing key or a wrong type; the
  // handler at the end turns that into a 400 with the library's explanation.
  try {
    if (path == "faults") {
      auto faults = faults_from_json(body);
      if (!faults) return bad(faults.error());
      // Replaced as a whole and only after everything was read: a mistake leaves the current
      // faults in force, and a switch the command does not name returns to its default.
      service.faults() = std::move(*faults);
      return ok();
    }
    if (path == "accounts") return add_account(service, body);
    if (path == "settings") return set_settings(service, body);
    if (path == "release") {
      service.release_version() = body.at("version").get<std::string>();
      return ok();
    }
    if (path == "permissions") {
      service.run_requirements() = body.at("run").get<std::vector<std::string>>();
      return ok();
    }
  } catch (const nlohmann::json::exception& e) {
    return bad(e.what());
  }
  return std::nullopt;
}

}  // namespace sim
