# Test and benchmark helpers.
if(VANTORRA_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VANTORRA_BENCH)
  find_package(benchmark REQUIRED)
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
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props} ${T_PROPERTIES})
endfunction()

# vantorra_bench(NAME <prog> SOURCES ... LIBS ...): a Google Benchmark program.
function(vantorra_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# vantorra_fuzz(NAME <prog> SOURCES ... LIBS ...): a fuzz target defining LLVMFuzzerTestOneInput,
# built only in the fuzz configuration (scripts/fuzz), which runs each for a bounded time.
function(vantorra_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} vantorra_fuzz_driver)
  set_property(GLOBAL APPEND PROPERTY VANTORRA_FUZZ_TARGETS ${F_NAME})
endfunction()
