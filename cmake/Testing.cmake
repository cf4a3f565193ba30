# Test and benchmark helpers.
if(VANTORRA_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
endif()
if(VANTORRA_BENCH)
  find_package(benchmark REQUIRED)
  add_custom_target(benchmarks)
endif()

# Programs labelled e2e (the real program on a private X server) or uninstrumented (memory scans,
# resident sizes, latencies of the process itself; tests of the local service over its sockets,
# whose subject runs uninstrumented in either build) say nothing more under the sanitizers: that
# build leaves them out. The target uninstrumented_tests builds them, and only them, in the normal
# build; scripts/test runs them there and every other test under the sanitizers.
if(VANTORRA_SANITIZE OR VANTORRA_FUZZ)
  set(VANTORRA_UNINSTRUMENTED_TESTS OFF)
else()
  set(VANTORRA_UNINSTRUMENTED_TESTS ON)
endif()
if(VANTORRA_TESTS)
  add_custom_target(uninstrumented_tests)
endif()

# vantorra_test(NAME <prog> SOURCES ... LIBS ... [LABELS ...] [PROPERTIES ...] [PER_CASE])
# One GoogleTest program. CTest runs each of its suites as one test (cmake/ListTestSuites.cmake,
# after the link), or each case when PER_CASE is given: a program whose cases each need a process
# of their own (a keyring session is one per process; the end-to-end runs start their own world).
function(vantorra_test)
  cmake_parse_arguments(T "PER_CASE" "NAME" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if("e2e" IN_LIST T_LABELS OR "uninstrumented" IN_LIST T_LABELS)
    add_dependencies(uninstrumented_tests ${T_NAME})
  endif()
  set(listed "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_tests.cmake")
  add_custom_command(TARGET ${T_NAME} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${T_NAME}>
            -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR} -DOUT=${listed} -DPER_CASE=${T_PER_CASE}
            -P ${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake
    BYPRODUCTS ${listed} VERBATIM)
  set(props "")
  if(T_LABELS)
    string(APPEND props " LABELS [==[${T_LABELS}]==]")
  endif()
  foreach(word IN LISTS T_PROPERTIES)
    string(APPEND props " [==[${word}]==]")
  endforeach()
  set(apply "")
  if(props)
    string(CONCAT apply "  if(discovered_tests)\n"
                        "    set_tests_properties(\${discovered_tests} PROPERTIES${props})\n"
                        "  endif()\n")
  endif()
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_include.cmake")
  file(WRITE ${include}
    "if(EXISTS [==[${listed}]==])\n"
    "  set(discovered_tests \"\")\n"
    "  include([==[${listed}]==])\n"
    "${apply}"
    "else()\n"
    "  add_test(${T_NAME}_NOT_BUILT ${T_NAME}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# vantorra_bench(NAME <prog> SOURCES ... LIBS ...): a Google Benchmark program.
function(vantorra_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  add_dependencies(benchmarks ${B_NAME})
endfunction()

# vantorra_fuzz(NAME <prog> SOURCES ... LIBS ...): a fuzz target defining LLVMFuzzerTestOneInput,
# built only in the fuzz configuration (scripts/fuzz), which runs each for a bounded time.
function(vantorra_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} vantorra_fuzz_driver)
  set_property(GLOBAL APPEND PROPERTY VANTORRA_FUZZ_TARGETS ${F_NAME})
endfunction()
