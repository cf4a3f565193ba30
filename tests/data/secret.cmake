vantorra_test(NAME secret_tests SOURCES secret_test.cpp LIBS vantorra_data)
