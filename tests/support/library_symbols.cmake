# test_support_symbols: reads what a built library defines, for tests of what the compiler made.
add_library(test_support_symbols STATIC ${CMAKE_CURRENT_LIST_DIR}/library_symbols.cpp)
target_link_libraries(test_support_symbols PUBLIC vantorra_platform)
