// vantorra-sim: the local market-data service the client is tested and demonstrated against.
#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "sim/http_server.hpp"
#include "sim/options.hpp"
#include "sim/service.hpp"
#include "sim/stream_session.hpp"
#include "sim/tls_files.hpp"
#include "sim/totp.hpp"

namespace {

using namespace sim;

std::expected<ssl::context, std::string> make_tls_context(const TlsFiles& files) {
  ssl::context context(ssl::context::tls_server);
  beast::error_code ec;
  // The tls_server method negotiates a version, so the old protocols are switched off one by one,
  // which leaves TLS 1.2 and later.
  context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                      ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
  context.use_certificate_chain_file(files.cert_file, ec);
  // The key is loaded only after the certificate succeeded, so ec still holds the first failure
  // when it is reported.
  if (!ec) context.use_private_key_file(files.key_file, ssl::context::pem, ec);
  if (ec) return std::unexpected("TLS set-up failed: " + ec.message());
  return context;
}

void print_banner(const Service& service, const Options& options, std::uint16_t port,
                  const std::string& ca_file) {
  // The first line is read by the tests: keep its form.
  fmt::print("vantorra-sim listening on 127.0.0.1:{}\n", port);
  if (!ca_file.empty()) fmt::print("ca-file {}\n", ca_file);
  // Output to a pipe is block-buffered, so without this flush a waiting reader would not see the
  // port. It comes before the quiet check because quiet drops only the lines below.
  std::fflush(stdout);
  if (options.quiet) return;
  fmt::print("  api base     {}/v2\n", service.web_base());
  fmt::print("  web base     {}\n", service.web_base());
  fmt::print("  stream       {}://127.0.0.1:{}/connect?format=protobuf\n",
             options.tls ? "wss" : "ws", port);
  fmt::print("  demo account user name \"{}\", password \"{}\"\n", options.username,
             options.password);
  if (options.demo_mfa == DemoMfa::Code || options.demo_mfa == DemoMfa::Both) {
    // A secret that does not decode just leaves this line out.
    if (auto secret = decode_base32(options.totp_secret))
      fmt::print("  one-time code now {} (secret {}; GET /_sim/totp gives the current one)\n",
                 totp_code(*secret, Service::now_seconds()), options.totp_secret);
  }
  if (options.demo_mfa != DemoMfa::None)
    fmt::print("  recovery code \"{}\"\n", options.recovery_code);
  if (!service.security_key_file().empty())
    fmt::print("  security key (software) {}\n", service.security_key_file());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // Skips the program name, so the parser sees only real arguments. Bad options end with status 2,
  // start-up failures with 1.
  auto options = parse_options({argv + 1, static_cast<std::size_t>(argc - 1)});
  if (!options) {
    std::cerr << options.error() << '\n';
    return 2;
  }
  if (options->help) {
    std::cout << usage_text();
    return 0;
  }
  try {
    asio::io_context io(1);
    Service service(*options);

    std::optional<ssl::context> tls;
    std::string ca_file;
    if (options->tls) {
      // The process id in the default directory name keeps simulators running side by side from
      // sharing certificate files.
      const std::string dir = options->cert_dir.empty()
                                  ? (std::filesystem::temp_directory_path() /
                                     fmt::format("vantorra-sim-tls-{}", ::getpid()))
                                        .string()
                                  : options->cert_dir;
      auto files = create_tls_files(dir, options->tls_common_name_only);
      if (!files) {
        std::cerr << files.error() << '\n';
        return 1;
      }
      auto context = make_tls_context(*files);
      if (!context) {
        std::cerr << context.error() << '\n';
        return 1;
      }
      // context below keeps a plain pointer to this value, so tls must stay in place, unmoved,
      // while the server runs. The same holds for hub.
      tls.emplace(std::move(*context));
      ca_file = files->ca_file;
    }

    auto hub = make_stream_hub(io, service);
    ServerContext context{service, tls ? &*tls : nullptr, hub.get(), {}};
    // The listener comes before service.start because with port 0 the real port is known only now,
    // and the service is given its base address with that port.
    auto port = start_server(io, context, options->port);
    if (!port) {
      std::cerr << port.error() << '\n';
      return 1;
    }
    if (auto started =
            service.start(fmt::format("{}://127.0.0.1:{}", options->tls ? "https" : "http", *port));
        !started) {
      std::cerr << started.error() << '\n';
      return 1;
    }
    // Printed only once both the listener and the service have started, so whoever reads the first
    // line can take it as the ready signal.
    print_banner(service, *options, *port, ca_file);

    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](beast::error_code, int) { io.stop(); });
    // Tests hold our standard input open; when they go away, so do we.
    asio::posix::stream_descriptor input(io);
    // The pending read writes to byte and each completion calls on_input again through a
    // reference, so both must live until io.run() returns.
    char byte;
    std::function<void(beast::error_code, std::size_t)> on_input = [&](beast::error_code ec,
                                                                       std::size_t) {
      // End of input arrives as an error too, so a closed pipe stops the loop. The bytes
      // themselves are ignored.
      if (ec) {
        io.stop();
        return;
      }
      input.async_read_some(asio::buffer(&byte, 1), on_input);
    };
    if (options->exit_with_stdin) {
      // The descriptor object closes what it owns; the duplicate leaves standard input itself
      // open.
      input.assign(::dup(STDIN_FILENO));
      input.async_read_some(asio::buffer(&byte, 1), on_input);
    }
    io.run();
    // Sessions still open refer to the hub; end here instead of unwinding them one by one.
    std::fflush(nullptr);
    // _Exit runs no destructors and need not flush stdio buffers, which is why everything is
    // flushed just before.
    std::_Exit(0);
  } catch (const std::exception& e) {
    std::cerr << "vantorra-sim: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
