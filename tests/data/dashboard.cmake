file(GLOB dashboard_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dashboard/*.cpp)
vantorra_test(NAME dashboard_tests SOURCES ${dashboard_test_sources} LIBS vantorra_dashboard)

# Loading and saving against the local service (its test client is defined with the service's
# own tests, when the service is built).
if(TARGET test_support_sim)
  vantorra_test(NAME dashboard_remote_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dashboard/sim/remote_test.cpp
    LIBS vantorra_dashboard sim_test_client)
endif()
