/*
 * Turns command line arguments into an options record, or into an error text. One pass goes
 * through the arguments from left to right, and small lambdas fetch and convert the value that
 * follows a flag, moving the shared index as they do. The first error ends the pass. Limits on the
 * numbers and the account fields are checked once the pass is over, on the final values.
 */
#include "sim/options.hpp"

#include <fmt/format.h>

#include <charconv>
#include <string_view>

namespace sim {
namespace {

// The type of the target sets the range: 70000 for the 16-bit port is out of range and fails, and
// so does -1 for an unsigned target. Trailing text fails too, since "12x" stops before the end. In
// that last case the target has already been written, so callers must drop it on failure.
template <typename T>
bool parse_number(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

std::string usage_text() {
  return R"(usage: vantorra-sim [options]
  --port N              listen on 127.0.0.1:N (0 picks a free port and prints it)
  --seed N              market universe seed (default 1)
  --markets N           how many markets the universe has, 1 to 1000 (default 52)
  --tls                 serve HTTPS/WSS with a generated test CA (its file is printed)
  --cert-dir DIR        where --tls writes ca.pem, server.pem, server.key
  --tls-common-name-only HOST
                        the server certificate names HOST in its common name alone
  --settings-file FILE  persist settings buckets as JSON in FILE
  --tick-ms N           market step and stream publish period (default 100)
  --heartbeat-ms N      stream heartbeat after N ms of silence (default 5000)
  --username NAME       demo account user name (default demo)
  --password TEXT       demo account password
  --totp-secret BASE32  demo account one-time-code secret
  --recovery-code TEXT  demo account recovery code
  --demo-mfa none|code|key|both   second factor of the demo account (default code)
  --security-key FILE   PEM P-256 private key of the demo account's software authenticator
  --release VERSION     version announced by the release check
  --refuse-version      the permission check admits no client version
  --marker-header NAME  name of the client-marker header
  --max-connections N   open connections at most; more are refused with 503 (default 1024)
  --fault JSON          initial fault switches (same JSON as POST /_sim/faults)
  --exit-with-stdin     exit when standard input closes (used by tests)
  --quiet               print only the listening line
  --help                print this text and exit
)";
}

std::expected<Options, std::string> parse_options(std::span<char* const> args) {
  // Starts from the defaults of the struct, so an absent flag leaves its default in place. A
  // repeated flag overwrites the earlier value.
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view flag = args[i];
    // Moves the loop's own index, so the value is not read again as a flag. The next argument is
    // taken whatever it looks like: `--username --quiet` sets the name to "--quiet" and does not
    // turn quiet on.
    auto value = [&]() -> std::expected<std::string_view, std::string> {
      if (i + 1 >= args.size()) return std::unexpected(fmt::format("{} needs a value", flag));
      return std::string_view(args[++i]);
    };
    auto number = [&]<typename T>(T& out) -> std::expected<void, std::string> {
      auto text = value();
      if (!text) return std::unexpected(text.error());
      if (!parse_number(*text, out))
        return std::unexpected(fmt::format("{}: not a number: {}", flag, *text));
      return {};
    };
    auto text = [&](std::string& out) -> std::expected<void, std::string> {
      auto v = value();
      if (!v) return std::unexpected(v.error());
      out = *v;
      return {};
    };
    // Starts out as success, so flags without a value pass the check at the end of the loop
    // untouched.
    std::expected<void, std::string> ok;
    if (flag == "--port")
      ok = number(options.port);
    else if (flag == "--seed")
      ok = number(options.seed);
    else if (flag == "--markets")
      ok = number(options.markets);
    else if (flag == "--tls")
      options.tls = true;
    else if (flag == "--cert-dir")
      ok = text(options.cert_dir);
    else if (flag == "--tls-common-name-only")
      ok = text(options.tls_common_name_only);
    else if (flag == "--settings-file")
      ok = text(options.settings_file);
    else if (flag == "--tick-ms")
      ok = number(options.tick_ms);
    else if (flag == "--heartbeat-ms")
      ok = number(options.heartbeat_ms);
    else if (flag == "--username")
      ok = text(options.username);
    else if (flag == "--password")
      ok = text(options.password);
    else if (flag == "--totp-secret")
      ok = text(options.totp_secret);
    else if (flag == "--recovery-code")
      ok = text(options.recovery_code);
    else if (flag == "--security-key")
      ok = text(options.security_key_file);
    else if (flag == "--release")
      ok = text(options.release_version);
    else if (flag == "--refuse-version")
      options.refuse_version = true;
    else if (flag == "--marker-header")
      ok = text(options.marker_header);
    else if (flag == "--max-connections")
      ok = number(options.max_connections);
    else if (flag == "--fault")
      ok = text(options.fault_json);
    else if (flag == "--exit-with-stdin")
      options.exit_with_stdin = true;
    else if (flag == "--quiet")
      options.quiet = true;
    else if (flag == "--demo-mfa") {
      std::string mode;
      // When the value is missing, mode stays empty and matches no name. The last branch tests ok
      // so that the "needs a value" error is kept and not replaced by the list of choices.
      ok = text(mode);
      if (mode == "none")
        options.demo_mfa = DemoMfa::None;
      else if (mode == "code")
        options.demo_mfa = DemoMfa::Code;
      else if (mode == "key")
        options.demo_mfa = DemoMfa::SecurityKey;
      else if (mode == "both")
        options.demo_mfa = DemoMfa::Both;
      else if (ok)
        ok = std::unexpected("--demo-mfa: expected none, code, key or both");
    } else if (flag == "--help" || flag == "-h") {
      // Returns at once, before the limits are checked and the later arguments are read:
      // `--markets 0 --help` succeeds, while an unknown option ahead of `--help` still fails.
      options.help = true;
      return options;
    } else {
      return std::unexpected(fmt::format("unknown option {}\n{}", flag, usage_text()));
    }
    if (!ok) return std::unexpected(ok.error());
  }
  // Checked after the loop so that the last value counts: `--markets 0 --markets 5` is accepted.
  if (options.markets < 1 || options.markets > 1000) return std::unexpected("--markets: 1 to 1000");
  if (options.tick_ms < 1 || options.tick_ms > 60'000)
    return std::unexpected("--tick-ms: 1 to 60000");
  if (options.heartbeat_ms < 1) return std::unexpected("--heartbeat-ms: at least 1");
  if (options.max_connections < 1) return std::unexpected("--max-connections: at least 1");
  // The defaults are not empty, so this fires when an empty argument was passed explicitly.
  if (options.username.empty() || options.password.empty())
    return std::unexpected("the demo account needs a user name and a password");
  return options;
}

}  // namespace sim
