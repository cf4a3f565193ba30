# Typed reading of market-data replies against simdjson's DOM and nlohmann::json; the store's hot
# paths. Prints the ratios to the baseline at the end of the run.
vantorra_bench(NAME data_bench SOURCES data_bench.cpp
               LIBS vantorra_data vantorra_bench_support simdjson::simdjson nlohmann_json::nlohmann_json)
