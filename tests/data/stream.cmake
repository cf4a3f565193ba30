file(GLOB stream_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/stream/*_test.cpp)
vantorra_test(NAME stream_tests SOURCES ${stream_test_sources} LIBS vantorra_stream)
