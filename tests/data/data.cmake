# Market data and REST access.
vantorra_test(NAME data_tests
  SOURCES
    debug_test.cpp
    float_test.cpp
    interval_test.cpp
    json_test.cpp
    order_book_test.cpp
  LIBS vantorra_data)

# The request core against a scripted HTTP peer on loopback.
vantorra_test(NAME data_request_tests
  SOURCES request_test.cpp
  LIBS vantorra_data)
