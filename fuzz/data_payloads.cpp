// Any bytes read as each market-data reply, the market list, the ranking and the server's error
// explanation give a value or an error: never a crash, never an exception.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/candle_fetch.hpp"
#include "data/market.hpp"
#include "data/order_book_fetch.hpp"
#include "data/request.hpp"
#include "data/summary_fetch.hpp"
#include "data/trade_fetch.hpp"

namespace {

template <class T>
void read_as(const std::string& text) {
  auto value = data::json::read_in_place<T>(text);
  (void)value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(bytes), size);
  data::json::reserve_padding(text);
  using data::Response;
  read_as<Response<data::EndpointOrderBook>>(text);
  read_as<Response<data::TopOfBook>>(text);
  read_as<Response<std::vector<data::EndpointTrade>>>(text);
  read_as<Response<data::CandlePayload>>(text);
  read_as<Response<data::ResponseResult>>(text);
  read_as<Response<data::Liquidity>>(text);
  read_as<Response<std::vector<data::ResponseMarket>>>(text);
  read_as<data::RelevanceResponse>(text);
  read_as<data::ErrorResponse>(text);
  // The same bytes without spare capacity take the copying path.
  auto copied = data::json::read<Response<data::EndpointOrderBook>>(std::string_view(text));
  (void)copied;
  return 0;
}
