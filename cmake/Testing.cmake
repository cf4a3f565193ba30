# Test and benchmark helpers.
if(VANTORRA_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VANTORRA_BENCH)
  find_package(benchmark REQUIRED)
  add_custom_target(benchmarks)
endif()

# Programs labelled e2e (the real program on a private X server) or uninstrumented (memory scans,
# resident sizes, latencies of the process itself) say nothing under the sanitizers: that build
# leaves them out. The target uninstrumented_tests builds them, and only them, in the normal build;
# scripts/test runs them there and every other test under the sanitizers.
if(VANTORRA_SANITIZE OR VANTORRA_FUZZ)
  set(VANTORRA_UNINSTRUMENTED_TESTS OFF)
else()
  set(VANTORRA_UNINSTRUMENTED_TESTS ON)
endif()
if(VANTORRA_TESTS)
  add_custom_target(uninstrumented_tests)
endif()

# vantorra_test(NAME <prog> SOURCES ... LIBS ... [LABELS ...] [PROPERTIES ...])
# One GoogleTest program whose cases CTest discovers.
function(vantorra_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(props)
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if("e2e" IN_LIST T_LABELS OR "uninstrumented" IN_LIST T_LABELS)
    add_dependencies(uninstrumented_tests ${T_NAME})
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props} ${T_PROPERTIES})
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
