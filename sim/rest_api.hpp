// The market-data REST API under "/v2": market list, ranking and the per-market endpoints.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sim/http_types.hpp"
#include "sim/universe.hpp"

namespace sim {

// Answers a request whose path starts with "/v2"; nullopt when no endpoint has that path.
std::optional<HttpResponse> handle_api(Universe& universe, const HttpRequest& request);

// The payloads (without the "result" envelope), also used by the tests.
std::string markets_json(const Universe& universe);
std::string ranking_json(const Universe& universe);
std::string order_book_json(const Market& market, std::size_t limit);
std::string trades_json(const Market& market, std::size_t limit);
std::string candles_json(const Market& market, std::string_view keys);  // keys "1m,3m,..."
std::string summary_json(const Market& market);
std::string liquidity_json(const Market& market);

}  // namespace sim
