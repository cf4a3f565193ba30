# The stream client: batching in isolation, the access grant's reader, and the whole client
# against the local service (plain and TLS, with its fault switches).
if(TARGET test_support_sim)
  file(GLOB stream_client_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/stream_client/*_test.cpp)
  vantorra_test(NAME stream_client_tests
    SOURCES ${stream_client_test_sources} ${CMAKE_CURRENT_LIST_DIR}/stream_client/harness.cpp
    LIBS vantorra_stream_client vantorra_session test_support_sim nlohmann_json::nlohmann_json
      Boost::url)
endif()

# What a flood of messages for markets nobody subscribed to leaves in memory: resident sizes, which
# only a build without the sanitizers can tell.
if(TARGET test_support_sim AND VANTORRA_UNINSTRUMENTED_TESTS)
  vantorra_test(NAME stream_client_memory_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_client_memory_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/stream_client/harness.cpp
    LIBS vantorra_stream_client vantorra_session test_support_sim nlohmann_json::nlohmann_json
      Boost::url
    LABELS uninstrumented)
endif()
