# A private session bus with an unlocked keyring for the tests of the credential store.
add_library(test_support_keyring STATIC ${CMAKE_CURRENT_LIST_DIR}/keyring_session.cpp)
target_link_libraries(test_support_keyring PUBLIC vantorra_platform PkgConfig::LIBSECRET)
