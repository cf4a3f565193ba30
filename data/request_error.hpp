#pragma once
// The one error of every REST request, and the error of the per-market fetches.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace data {

class DebugWriter;

enum class ErrorStatus : std::uint8_t { BadRequest, Forbidden };  // 400, 403

struct RequestError {
  struct InvalidUrl {};          // a URL text does not parse
  struct InvalidBody {};         // produced by no operation; kept for callers that match on it
  struct InvalidRequest {};      // the HTTP client refused to build the request
  struct NetworkUnreachable {};  // connecting, sending, reading, decoding failed
  struct Timeout {};             // connect or stall time-out
  struct Redirect {};            // a final 3xx, or too many redirects
  struct BadStatus {             // 400 or 403, with the whole body
    ErrorStatus status;
    std::shared_ptr<const std::string> response;
  };
  struct EncodingFailed {
    std::string text;
  };  // a record could not become a JSON body
  struct DecodingFailed {
    std::string text;
    // The connection failed while the body was read: the reply may have been fine, so callers
    // that weigh network failures count this as one.
    bool cut_off = false;
  };  // the reply is not the expected JSON, or its body could not be read whole
  struct Unknown {
    std::string text;
    std::uint16_t status = 0;  // the reply's HTTP status; 0 where there was none
  };                           // any other status: "unexpected status"

  using Value = std::variant<InvalidUrl, InvalidBody, InvalidRequest, NetworkUnreachable, Timeout,
                             Redirect, BadStatus, EncodingFailed, DecodingFailed, Unknown>;
  Value value;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
};

// The error of the order book, trades, candles, summary and liquidity requests and the market list.
struct FetchError {
  struct RequestFailed {
    RequestError error;
  };
  std::variant<RequestFailed> value;

  static FetchError request_failed(RequestError error) {
    return FetchError{RequestFailed{std::move(error)}};
  }
  const RequestError& request_error() const { return std::get<RequestFailed>(value).error; }
};

// The HTTP status of the reply a request failed on (400 and 403 included); 0 when the failure is
// not a reply's.
std::uint16_t reply_status(const RequestError& error);
// The service no longer accepts the session the request carried: a 401, or a 403 (which the
// service's data and settings endpoints answer for an unknown session).
bool refuses_session(const RequestError& error);

// Debug forms: "Timeout", Unknown("unexpected status"), BadStatus { status: BadRequest,
// response: b"..." }, RequestFailed(NetworkUnreachable).
void debug(DebugWriter&, ErrorStatus);
void debug(DebugWriter&, const RequestError&);
void debug(DebugWriter&, const FetchError&);

}  // namespace data
