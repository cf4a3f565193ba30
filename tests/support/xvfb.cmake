# A private X server for window tests.
add_library(vantorra_test_xvfb STATIC ${CMAKE_CURRENT_LIST_DIR}/xvfb.cpp)
target_link_libraries(vantorra_test_xvfb PUBLIC vantorra_platform)
