vantorra_test(NAME session_tests
  SOURCES
    session/base64_test.cpp
    session/cookies_test.cpp
    session/semver_test.cpp
    session/stored_token_test.cpp
    session/token_store_test.cpp
  LIBS vantorra_session test_support_keyring)
