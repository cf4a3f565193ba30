/*
 * Reduces a request error to an HTTP status and, from that, to whether the session was refused,
 * and writes errors and market ids as debug text. The session check relies on the status mapping
 * alone. The debug forms nest: a FetchError hands its inner RequestError on as a field, and a
 * visitor picks the text by the kind the variant holds.
 */
#include "data/request_error.hpp"

#include "data/debug.hpp"
#include "data/market_id.hpp"

namespace data {

std::uint16_t reply_status(const RequestError& error) {
  if (const auto* bad = error.get<RequestError::BadStatus>())
    return bad->status == ErrorStatus::BadRequest ? 400 : 403;
  // Besides BadStatus only Unknown carries a status, itself 0 when there was no reply. A
  // DecodingFailed gives 0 although a reply had come.
  if (const auto* other = error.get<RequestError::Unknown>()) return other->status;
  return 0;
}

bool refuses_session(const RequestError& error) {
  const std::uint16_t status = reply_status(error);
  // A 401 can only come from Unknown, since BadStatus maps to 400 or 403.
  return status == 401 || status == 403;
}

void debug(DebugWriter& w, ErrorStatus status) {
  w.raw(status == ErrorStatus::BadRequest ? "BadRequest" : "Forbidden");
}

void debug(DebugWriter& w, const RequestError& error) {
  // One overload per alternative and no catch-all: a kind added to the variant does not compile
  // until it has a text here.
  struct Visitor {
    DebugWriter& w;
    void operator()(const RequestError::InvalidUrl&) { w.raw("InvalidUrl"); }
    void operator()(const RequestError::InvalidBody&) { w.raw("InvalidBody"); }
    void operator()(const RequestError::InvalidRequest&) { w.raw("InvalidRequest"); }
    void operator()(const RequestError::NetworkUnreachable&) { w.raw("NetworkUnreachable"); }
    void operator()(const RequestError::Timeout&) { w.raw("Timeout"); }
    void operator()(const RequestError::Redirect&) { w.raw("Redirect"); }
    void operator()(const RequestError::BadStatus& e) {
      auto record = w.record("BadStatus");
      record.field("status", e.status);
      // The start of the body only, and its size when cut: a service decides how long it is.
      const std::string_view body = e.response ? std::string_view(*e.response) : "";
      const std::string_view shown = shown_prefix(body);
      record.field("response", DebugBytes{shown});
      if (shown.size() < body.size())
        record.field("response_bytes", static_cast<std::uint64_t>(body.size()));
      record.finish();
    }
    void operator()(const RequestError::EncodingFailed& e) {
      w.tuple("EncodingFailed").field(e.text).finish();
    }
    void operator()(const RequestError::DecodingFailed& e) {
      w.tuple("DecodingFailed").field(e.text).finish();
    }
    void operator()(const RequestError::Unknown& e) { w.tuple("Unknown").field(e.text).finish(); }
  };
  std::visit(Visitor{w}, error.value);
}

void debug(DebugWriter& w, const FetchError& error) {
  w.tuple("RequestFailed").field(error.request_error()).finish();
}

void debug(DebugWriter& w, const MarketId& id) { w.tuple("Id").field(id.value).finish(); }

}  // namespace data
