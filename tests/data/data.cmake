# Market data and REST access.
vantorra_test(NAME data_tests
  SOURCES
    float_test.cpp
    interval_test.cpp
    json_test.cpp
    order_book_test.cpp
  LIBS vantorra_data)
