# A private X server for window tests, and screenshots of it.
add_library(vantorra_test_xvfb STATIC ${CMAKE_CURRENT_LIST_DIR}/xvfb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenshot.cpp)
target_link_libraries(vantorra_test_xvfb PUBLIC vantorra_platform)
