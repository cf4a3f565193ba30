# The stream client under the load of 100 markets at about 100,000 messages a second, against the
# local service, with a frame-counting reader as the baseline. Built once the client library exists.
if(TARGET vantorra_stream_client AND TARGET sim_stream_client)
  vantorra_bench(NAME stream_client_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_client_bench.cpp
    LIBS vantorra_stream_client test_support_sim sim_stream_client sim_test_client)
endif()
