#pragma once
// Where the service is and how requests are made: the API, web and stream addresses (settings of
// the build; the application owns its copy and hands it to every request, tests hand in a local
// service's), the request time-outs and an extra trusted certificate authority, and the default
// headers.
#include <chrono>
#include <string>
#include <string_view>

namespace data {

class HeaderMap;

namespace environment {

struct Addresses {
  std::string api_base;         // scheme, API host and "/v2"
  std::string web_base;         // scheme and web host; also the Origin of authenticated requests
  std::string stream_endpoint;  // scheme, stream host and port; no path

  friend bool operator==(const Addresses&, const Addresses&) = default;
};

struct Transport {
  std::chrono::milliseconds connect_timeout{10'000};  // TCP and TLS set-up
  std::chrono::milliseconds timeout{30'000};          // a whole exchange, stalls included
  std::string extra_ca_file;  // PEM file trusted in addition to the system's authorities
};

// The addresses this build was configured with.
Addresses build_addresses();

Transport transport();
void set_transport(Transport transport);

// The client library's User-Agent: "<library>/0.1.0".
inline constexpr std::string_view kLibraryName = "vantorra-client";
inline constexpr std::string_view kLibraryVersion = "0.1.0";

// The header that marks requests from this client (fixed name and value of the build).
inline constexpr std::string_view kMarkerHeader = "x-vt-client";
inline constexpr std::string_view kMarkerValue = "native";

// Exactly one entry: User-Agent = "<library>/<version>".
HeaderMap default_headers();

}  // namespace environment
}  // namespace data
