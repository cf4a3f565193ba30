file(GLOB stream_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/stream/*_test.cpp)
vantorra_test(NAME stream_tests SOURCES ${stream_test_sources}
  LIBS vantorra_stream test_support_symbols)
# The wire reader's test reads what the compiler made of the stream library.
target_compile_definitions(stream_tests
  PRIVATE VANTORRA_STREAM_LIBRARY="$<TARGET_FILE:vantorra_stream>")
