# libcurl's entry points, loading the library on their first call (curl_on_demand.cpp): a library
# of its own that the HTTP users link instead of libcurl.
add_library(vantorra_curl STATIC ${CMAKE_CURRENT_LIST_DIR}/curl_on_demand.cpp)
target_include_directories(vantorra_curl
  PUBLIC $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(vantorra_curl PRIVATE ${CMAKE_DL_LIBS})
