/*
 * Supplies the build's addresses, the process-wide transport settings and the default headers.
 * transport() and set_transport() exchange whole copies under one mutex, so a reader never sees
 * half-changed settings, and a copy already taken does not follow later changes.
 */
#include "data/environment.hpp"

#include <mutex>

#include "data/request.hpp"

namespace data::environment {
namespace {

struct State {
  std::mutex mutex;
  Transport transport;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

Addresses build_addresses() {
  return {VANTORRA_API_BASE, VANTORRA_WEB_BASE, VANTORRA_STREAM_ENDPOINT};
}

Transport transport() {
  std::lock_guard lock(state().mutex);
  return state().transport;
}

void set_transport(Transport transport) {
  std::lock_guard lock(state().mutex);
  state().transport = std::move(transport);
}

HeaderMap default_headers() {
  HeaderMap headers;
  std::string agent(kLibraryName);
  agent += '/';
  agent += kLibraryVersion;
  headers.set("User-Agent", agent);
  return headers;
}

}  // namespace data::environment
