file(GLOB dashboard_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dashboard/*.cpp)
vantorra_test(NAME dashboard_tests SOURCES ${dashboard_test_sources} LIBS vantorra_dashboard)
