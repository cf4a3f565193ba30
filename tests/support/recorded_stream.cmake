#test_support_recorded_stream : the local service's markets as the client decodes them, a batch at
#a time, without a network.
if (TARGET vantorra_sim_stream AND TARGET vantorra_stream)
add_library(test_support_recorded_stream STATIC ${CMAKE_CURRENT_LIST_DIR} / recorded_stream.cpp)
    target_link_libraries(test_support_recorded_stream PUBLIC vantorra_stream vantorra_sim_stream)
        endif()
