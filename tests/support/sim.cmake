# test_support_sim: starts the built vantorra-sim on a free loopback port for a test.
if(TARGET vantorra-sim)
  add_library(test_support_sim STATIC ${CMAKE_CURRENT_LIST_DIR}/sim_process.cpp)
  target_link_libraries(test_support_sim PUBLIC vantorra_platform CURL::libcurl Threads::Threads)
  target_compile_definitions(test_support_sim PRIVATE VANTORRA_SIM_EXECUTABLE="${VANTORRA_SIM_PROGRAM}")
  # Building a test that uses the service builds the service, unless one is given
  # (VANTORRA_SIM_EXECUTABLE, sim/CMakeLists.txt).
  if(NOT VANTORRA_SIM_EXECUTABLE)
    add_dependencies(test_support_sim vantorra-sim)
  endif()
endif()
