vantorra_bench(NAME dashboard_bench SOURCES dashboard_bench.cpp
               LIBS vantorra_dashboard simdjson::simdjson)
