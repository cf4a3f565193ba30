// Reading the market-data payloads: the record forms, the number rules and the error cases.
#include <gtest/gtest.h>

#include <cmath>

#include "data/candle_fetch.hpp"
#include "data/market.hpp"
#include "data/order_book_fetch.hpp"
#include "data/request.hpp"
#include "data/summary_fetch.hpp"
#include "data/trade_fetch.hpp"
#include "tests/data/float_from_text.hpp"

namespace data {
namespace {

// Gives the error text of a failed read, or "(accepted)" for a body that was read, so that a
// wrongly accepted body shows up clearly in the failure output.
template <class T>
std::string error_of(std::string_view body) {
  auto r = json::read<T>(body);
  return r ? std::string("(accepted)") : r.error().message;
}

// The message is a fragment that may stand anywhere in the error text, so rows need not spell out
// what surrounds it.
struct Rejected {
  std::string_view body;
  std::string_view message;
};

// T cannot be deduced from the argument and has to be named in the call. A failed row does not
// stop the rows after it.
template <class T>
void expect_rejected(std::initializer_list<Rejected> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    std::string message = error_of<T>(c.body);
    EXPECT_NE(message.find(c.message), std::string::npos) << c.body << " gave " << message;
  }
}

TEST(OrderBookPayload, ExampleAndForms) {
  // A level may be an array of price and amount or an object with the keys p and a, and one body
  // may mix both. A bare integer such as 2 is accepted where a decimal number is expected.
  auto r = json::read<Response<EndpointOrderBook>>(
      R"({"result":{"asks":[["0.0731","1.5"],["0.0732",2]],"bids":[{"p":"0.0730","a":"0.25"}],"seqNum":1042}})");
  ASSERT_TRUE(r) << r.error().message;
  const auto& book = r->result;
  ASSERT_EQ(book.asks.size(), 2u);
  EXPECT_EQ(book.asks[0], (Order{f("0.0731"), f("1.5")}));
  EXPECT_EQ(book.asks[1].amount, (Float{2, 0}));
  // The decimals come from the text as written: "0.0730" has the value 0.073 but is expected with
  // 4 decimals.
  EXPECT_EQ(book.bids[0], (Order{Float{0.073, 4}, Float{0.25, 2}}));
  EXPECT_EQ(book.seqNum, 1042);

  // In array form the fields go by position: asks, bids, then seqNum.
  auto array_form = json::read<Response<EndpointOrderBook>>(R"({"result":[[["1.0","2"]],[],7]})");
  ASSERT_TRUE(array_form);
  EXPECT_EQ(array_form->result.asks.size(), 1u);
  EXPECT_EQ(array_form->result.seqNum, 7);
  // Keys may come in any order, and unknown ones are skipped together with whatever is nested in
  // them.
  auto any_order = json::read<Response<EndpointOrderBook>>(
      R"({"timestamp":5,"result":{"seqNum":0,"bids":[],"x":{"y":[]},"asks":[{"a":"2","p":"1.0"}]}})");
  ASSERT_TRUE(any_order) << any_order.error().message;
  EXPECT_EQ(any_order->result.asks[0], (Order{f("1.0"), f("2")}));
}

TEST(OrderBookPayload, Errors) {
  // Arrays are stricter than objects: a fourth element is an error, where an unknown key would be
  // skipped. Unquoted prices with a decimal point are refused, though integers pass. The sequence
  // number must be a non-negative integer that fits a signed 64-bit one, so 9223372036854775808,
  // which is 2 to the power 63, is one too large.
  expect_rejected<Response<EndpointOrderBook>>({
      {R"({"result":{"asks":[["1.0"]],"bids":[],"seqNum":1}})",
       "invalid length 1, expected struct Order with 2 elements"},
      {R"({"result":{"asks":[[1.5,"1"]],"bids":[],"seqNum":1}})",
       "invalid type: floating point `1.5`"},
      {R"({"result":{"asks":[],"bids":[],"seqNum":-1}})", "invalid value: integer `-1`"},
      {R"({"result":{"asks":[],"bids":[],"seqNum":1.5}})", "invalid type: floating point `1.5`"},
      {R"({"result":{"asks":[],"bids":[]}})", "missing field `seqNum`"},
      {R"({"result":{"seqNum":1}})", "missing field `asks`"},
      {R"({"result":{"asks":{},"bids":[],"seqNum":1}})", "expected a sequence"},
      {R"({"result":[[],[],1,2]})", "trailing characters"},
      {R"({"result":null})", "invalid type: null, expected struct EndpointOrderBook"},
      {R"({"result":{"asks":[],"bids":[],"seqNum":1},"result":1})", "duplicate field `result`"},
      {R"({"other":1})", "missing field `result`"},
      {R"([])", "invalid length 0, expected struct Response with 1 element"},
      {R"({"result":{"asks":[],"bids":[],"seqNum":9223372036854775808}})", "invalid value"},
      {R"({"result":{"asks":[],"bids":[],"seqNum":0}} {})", "trailing characters"},
      {R"(<html>502</html>)", ""},
      {"", "EOF"},
  });
  // An empty book is a valid book.
  auto empty =
      json::read<Response<EndpointOrderBook>>(R"({"result":{"asks":[],"bids":[],"seqNum":0}})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->result.asks.empty());
}

TEST(TopOfBookPayload, SidesAndForms) {
  // A fixed time is handed in, so the time in the result can be compared exactly.
  auto now = Timestamp(std::chrono::seconds(5));
  auto spread_of = [&](std::string_view body) {
    auto r = json::read<Response<TopOfBook>>(body);
    // EXPECT is needed here because the ASSERT macros work only in functions that return void, and
    // this lambda returns a value.
    EXPECT_TRUE(r) << body;
    return order_book::spread_of(MarketId{3}, r->result, now);
  };
  // The spread takes the first level of each side, so the ask at 9 has no effect. seqNum is just
  // another unknown key for this type.
  auto ok = spread_of(
      R"({"result":{"asks":[["0.0731","1.5"],["9","9"]],"bids":[["0.0730","0.25"]],"seqNum":4}})");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->bid, (Order{Float{0.073, 4}, Float{0.25, 2}}));
  EXPECT_EQ(ok->ask, (Order{Float{0.0731, 4}, Float{1.5, 1}}));
  EXPECT_EQ(ok->market, MarketId{3});
  EXPECT_EQ(ok->time, now);
  struct Case {
    std::string_view body;
    Side side;
  };
  // The error names the side that is empty, not the one that is present: asks without bids give
  // Side::Bid.
  for (auto [body, side] : {Case{R"({"result":{"asks":[],"bids":[]}})", Side::Both},
                            Case{R"({"result":{"asks":[["1","2"]],"bids":[]}})", Side::Bid},
                            Case{R"({"result":{"asks":[],"bids":[["1","2"]]}})", Side::Ask}}) {
    SCOPED_TRACE(body);
    auto r = spread_of(body);
    ASSERT_FALSE(r);
    EXPECT_EQ(std::get<OrderBookError::MissingSide>(r.error().value).side, side) << body;
  }
  // Crossed answers are returned as they are.
  auto crossed = spread_of(R"({"result":{"asks":[["1","1"]],"bids":[["2","1"]]}})");
  EXPECT_EQ(crossed->bid.price.value, 2);
  // The three-element array that a full order book accepts is refused here, since this type takes
  // two elements. Its messages still speak of EndpointOrderBook.
  expect_rejected<Response<TopOfBook>>({
      {R"({"result":[[],[],5]})", "trailing characters"},
      {R"({"result":{"asks":[[1.5,"1"]],"bids":[]}})", "invalid type"},
      {R"({"result":[[]]})", "struct EndpointOrderBook with 2 elements"},
  });
}

TEST(TradesPayload, ExampleAndConversion) {
  // A trade is an array of time, price, amount and side, or an object with the keys t, p, a and s.
  // Times count nanoseconds since the epoch.
  auto r = json::read<Response<std::vector<EndpointTrade>>>(
      R"({"result":[[1608000000123456789,"0.0731","0.5","b"],{"t":1608000000223456789,"p":"0.0732","a":1,"s":"s"}]})");
  ASSERT_TRUE(r) << r.error().message;
  ASSERT_EQ(r->result.size(), 2u);
  Trade first = to_trade(r->result[0]);
  EXPECT_EQ(first.price, (Float{0.0731, 4}));
  EXPECT_EQ(first.amount, (Float{0.5, 1}));
  EXPECT_EQ(first.side, Side::Bid);
  // This count is above 2 to the power 53, so it would lose its last digits if it ever passed
  // through a double.
  EXPECT_EQ(first.time.time_since_epoch().count(), 1608000000123456789);
  Trade second = to_trade(r->result[1]);
  EXPECT_EQ(second.amount, (Float{1, 0}));
  EXPECT_EQ(second.side, Side::Ask);

  // An unknown side letter is no read error: the trade is kept and to_trade leaves its side empty.
  auto keyed = json::read<EndpointTrade>(R"({"s":"x","a":"1","p":"2","t":-1500000000,"id":9})");
  ASSERT_TRUE(keyed);
  Trade odd = to_trade(*keyed);
  EXPECT_FALSE(odd.side);
  // Times before 1970 need floor: -1.5 seconds becomes second -2 plus 500000000 nanoseconds. A
  // cast that cuts towards zero would give -1 and a negative remainder.
  auto seconds = std::chrono::floor<std::chrono::seconds>(odd.time);
  EXPECT_EQ(seconds.time_since_epoch().count(), -2);  // 1969-12-31 23:59:58.5
  EXPECT_EQ((odd.time - seconds).count(), 500000000);
  // Side letters are case-sensitive, so "B" counts as unknown.
  EXPECT_FALSE(to_trade(*json::read<EndpointTrade>(R"([0,"1","1","B"])")).side);
  EXPECT_TRUE(json::read<Response<std::vector<EndpointTrade>>>(R"({"result":[]})")->result.empty());
}

TEST(TradesPayload, Errors) {
  // The side must be exactly one character, so both "" and "ab" fail in the reader, before
  // to_trade sees them. The time must be an unquoted integer within the signed 64-bit range.
  expect_rejected<EndpointTrade>({
      {R"([1,"1","1",""])", "invalid value"},
      {R"([1,"1","1","ab"])", "invalid value"},
      {R"([1.5,"1","1","b"])", "invalid type: floating point"},
      {R"(["1","1","1","b"])", "invalid type: string"},
      {R"([9223372036854775808,"1","1","b"])", "invalid value"},
      {R"({"t":1,"a":"1"})", "missing field `p`"},
      {R"([1,1.5,"1","b"])", "invalid type"},
      {R"([1,"1","1"])", "struct EndpointTrade with 4 elements"},
      {R"([1,"1","1","b",5])", "trailing characters"},
      {R"(true)", "expected struct EndpointTrade"},
  });
}

TEST(CandlesPayload, IntervalsFiltersAndErrors) {
  // Candles with a zero or negative price are dropped one by one: of the four under "1h", the
  // second has a low of 0 and the third starts with -1, so two remain. The intervals "1M" and "2d"
  // are not known and are skipped whole.
  auto r = json::read<Response<CandlePayload>>(R"({"result":{
      "1h":[[0,60,"1","2","0.5","1.5","10","20"],{"qv":"2","v":"1","c":"1","l":"0","h":"1","o":"1","ct":120,"ot":60},[120,180,"-1","1","1","1","1","1"],[180,240,"1","1","1","1","1","1"]],
      "1d":[],
      "1M":[[0,1,"1","1","1","1","1","1"]],
      "2d":[[0,1,"1","1","1","1","1","1"]],
      "5m":[[0,1,"0","1","1","1","1","1"]]}})");
  ASSERT_TRUE(r) << r.error().message;
  const auto& intervals = r->result.intervals;
  // The three are 1h, 1d and 5m. An interval keeps its entry even when its list was empty or lost
  // its sole candle to the filter.
  EXPECT_EQ(intervals.size(), 3u);
  ASSERT_EQ(intervals.at(Interval::OneHour).size(), 2u);
  EXPECT_EQ(intervals.at(Interval::OneHour)[0].ct, 60);
  EXPECT_EQ(intervals.at(Interval::OneHour)[0].v, 10);
  EXPECT_EQ(intervals.at(Interval::OneHour)[1].ct, 240);
  EXPECT_TRUE(intervals.at(Interval::OneDay).empty());
  EXPECT_TRUE(intervals.at(Interval::FiveMinute).empty());
  EXPECT_TRUE(json::read<Response<CandlePayload>>(R"({"result":{}})")->result.intervals.empty());
  // A repeated interval replaces the earlier list and is not an error, unlike a repeated field
  // such as `result`.
  auto repeated = json::read<Response<CandlePayload>>(
      R"({"result":{"1h":[[0,60,"1","1","1","1","1","1"]],"1h":[]}})");
  EXPECT_TRUE(repeated->result.intervals.at(Interval::OneHour).empty());
  // Prices and volumes of a candle must be strings: even the integer 1 is refused, which an order
  // amount would accept. The two times must be integers.
  expect_rejected<Response<CandlePayload>>({
      {R"({"result":{"1h":[[0,60,"1","2","0.5","1.5","10"]]}})", "struct Candle with 8 elements"},
      {R"({"result":{"1h":[[0,60,1,"2","0.5","1.5","10","20"]]}})", "invalid type"},
      {R"({"result":{"1h":[[0.5,60,"1","2","0.5","1.5","10","20"]]}})", "invalid type"},
      {R"({"result":{"1h":[[0,60,"1","2","0.5","1.5","","20"]]}})",
       "cannot parse float from empty string"},
      {R"({"result":{"1h":[[0,60,"1","2","0.5","1.5","abc","20"]]}})", "invalid float literal"},
      {R"({"result":{"1h":[{"ot":0}]}})", "missing field `ct`"},
      {R"({"result":{"1h":[5]}})", "expected struct Candle"},
      {R"({"result":[]})", "expected a map"},
  });
  // The request names thirteen intervals, and neither "1M" nor "2d" from the body above is among
  // them.
  EXPECT_EQ(candle::path(MarketId{42}),
            "/markets/42/ohlc/1m,3m,5m,15m,30m,1h,2h,4h,6h,12h,1d,3d,1w");
}

TEST(SummaryPayload, FormsAndErrors) {
  // The unknown keys sit at two depths here, "ts" beside the result and "open" inside the price,
  // and both are skipped.
  auto r = json::read<Response<ResponseResult>>(
      R"({"ts":1,"result":{"volumeQuote":"30.5","price":{"open":{"x":1},"change":{"absolute":"0.001","percentage":"0.0123"},"high":"0.08","low":"0.07","last":"0.07310"},"volumeBase":"15.25"}})");
  ASSERT_TRUE(r) << r.error().message;
  // The trailing zero of "0.07310" counts towards the precision, giving 5 decimals for the value
  // 0.0731.
  EXPECT_EQ(r->result.price.last, (Float{0.0731, 5}));
  EXPECT_EQ(r->result.volumeBase, 15.25);
  EXPECT_EQ(r->result.price.change.percentage, (Float{0.0123, 4}));
  auto array_form = json::read<Response<ResponseResult>>(
      R"({"result":[["12","1","0.123456789",["0.1","0.2"]],"1","2"]})");
  ASSERT_TRUE(array_form) << array_form.error().message;
  EXPECT_EQ(array_form->result.price.last.precision, 0);
  // The text has nine decimals, but the expected precision stops at 8 while the value keeps all
  // the digits.
  EXPECT_EQ(array_form->result.price.high, (Float{0.123456789, 8}));
  expect_rejected<Response<ResponseResult>>({
      {R"({"result":[["1","1","1",["0.1"]],"1","2"]})",
       "invalid length 1, expected struct Change with 2 elements"},
      {R"({"result":{"price":{"last":1.5,"low":"1","high":"1","change":["1","1"]},"volumeBase":"1","volumeQuote":"1"}})",
       "invalid type: floating point `1.5`"},
      {R"({"result":{"price":["1","1","1",["1","1"]],"volumeBase":"1"}})",
       "missing field `volumeQuote`"},
      {R"({"result":{"price":{"last":"1","low":"1","high":"1","change":{}},"volumeBase":"1","volumeQuote":"1"}})",
       "missing field `percentage`"},
      {R"({"result":{"price":{"last":"1","low":"1","high":"1","high":"1","change":["1","1"]},"volumeBase":"1","volumeQuote":"1"}})",
       "duplicate field `high`"},
      {R"({"result":{"price":["1","1","1",["1","1"]],"volumeBase":"","volumeQuote":"1"}})",
       "cannot parse float from empty string"},
      {R"({"result":{"price":["1","1","1",["1","1"]],"volumeBase":"abc","volumeQuote":"1"}})",
       "invalid float literal"},
      {R"({"result":{"price":["1","1","1",["1","1"]],"volumeBase":"1\u002e5","volumeQuote":"1"}})",
       "a string without escapes"},
      {R"({"result":null})", "invalid type: null, expected struct ResponseResult"},
  });
}

TEST(LiquidityPayload, FormsAndErrors) {
  // Only the key "100" is read from each group; "50" and "200" are skipped wherever they stand.
  // The text "inf" is a valid number and gives infinity.
  auto r = json::read<Response<Liquidity>>(
      R"({"result":{"ask":{"quote":{"100":"4","50":"1"},"base":{"100":"3"}},"bid":{"base":{"200":"9","100":"2.5"},"quote":{"100":"inf"}}}})");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->result.bid.base.within_100bp, 2.5);
  EXPECT_TRUE(std::isinf(r->result.bid.quote.within_100bp));
  EXPECT_EQ(r->result.ask.quote.within_100bp, 4);
  // By position the bid comes before the ask, and base before quote, so "3" is the base amount of
  // the ask.
  auto array_form = json::read<Response<Liquidity>>(R"({"result":[[["1"],["2"]],[["3"],["4"]]]})");
  ASSERT_TRUE(array_form);
  EXPECT_EQ(array_form->result.ask.base.within_100bp, 3);
  // Another distance does not stand in for the wanted one: a group holding just "50" fails for
  // want of `100`.
  expect_rejected<Response<Liquidity>>({
      {R"({"result":{"bid":{"base":{"50":"1"},"quote":["1"]},"ask":[["1"],["1"]]}})",
       "missing field `100`"},
      {R"({"result":{"bid":{"base":["1"]},"ask":[["1"],["1"]]}})", "missing field `quote`"},
      {R"({"result":{}})", "missing field `bid`"},
      {R"({"result":[[[2.5],["1"]],[["1"],["1"]]]})", "invalid type: floating point `2.5`"},
      {R"({"result":[[[""],["1"]],[["1"],["1"]]]})", "cannot parse float from empty string"},
  });
}

TEST(MarketListPayload, FormsAndErrors) {
  // Object and array records may be mixed in one list. The reader keeps the inactive second
  // market; leaving it out is the work of build_catalogue.
  auto r = json::read<Response<std::vector<ResponseMarket>>>(
      R"({"result":[{"id":1,"slug":"ex:btcusd","exchange":{"name":"Ex"},"instrument":{"base":{"symbol":"btc"},"quote":{"symbol":"usd"}},"active":true},
                    [2,"ex:eth-quarterly-quanto",["Ex"],[["eth"],["usd"]],false]]})");
  ASSERT_TRUE(r) << r.error().message;
  ASSERT_EQ(r->result.size(), 2u);
  EXPECT_EQ(r->result[1].instrument.base.symbol, "eth");
  EXPECT_FALSE(r->result[1].active);
  // Even the outermost object may be an array: the first bracket is the response, the second the
  // list and the third the market.
  EXPECT_TRUE(json::read<Response<std::vector<ResponseMarket>>>(
      R"([[[3,"a:b",["A"],[["x"],["y"]],true]]])"));
  // There is no default for `active`, so a record without it is refused rather than taken as
  // active or inactive.
  expect_rejected<Response<std::vector<ResponseMarket>>>({
      {R"({"result":[[1,"a:b",["A"],[["x"],["y"]]]]})", "struct ResponseMarket with 5 elements"},
      {R"({"result":[{"id":1,"slug":"a:b","exchange":["A"],"instrument":[["x"],["y"]]}]})",
       "missing field `active`"},
      {R"({"result":[[-1,"a:b",["A"],[["x"],["y"]],true]]})", "invalid value"},
      {R"({"result":[["1","a:b",["A"],[["x"],["y"]],true]]})", "invalid type"},
  });
  // The order of the ids must survive reading, because build_catalogue turns each position into a
  // rank.
  EXPECT_EQ(json::read<RelevanceResponse>(R"({"result":[7,3]})")->result,
            (std::vector<std::uint64_t>{7, 3}));
  EXPECT_EQ(json::read<RelevanceResponse>(R"([[7]])")->result, (std::vector<std::uint64_t>{7}));
}

}  // namespace
}  // namespace data
