# Whether freed memory leaves the resident set, which only a build without the sanitizers (whose
# allocator keeps what is freed) can tell.
if(VANTORRA_UNINSTRUMENTED_TESTS)
  vantorra_test(NAME platform_free_memory_tests
    SOURCES free_memory_test.cpp
    LIBS vantorra_platform
    LABELS uninstrumented)
endif()
