# Secrets kept between runs, in the Secret Service of the desktop session.
target_sources(vantorra_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/credential_store.cpp)
target_link_libraries(vantorra_platform PRIVATE PkgConfig::LIBSECRET)
