vantorra_test(NAME session_tests
  SOURCES
    session/base64_test.cpp
    session/cookies_test.cpp
    session/create_account_error_test.cpp
    session/login_body_test.cpp
    session/permissions_reply_test.cpp
    session/semver_test.cpp
    session/stored_token_test.cpp
    session/token_store_test.cpp
  LIBS vantorra_session test_support_keyring
  PER_CASE)

# The requests against the local service.
if(TARGET test_support_sim)
  vantorra_test(NAME session_flow_tests
    SOURCES
      session/account_flow_test.cpp
      session/no_secret_output_test.cpp
    LIBS vantorra_session test_support_sim nlohmann_json::nlohmann_json OpenSSL::Crypto)
endif()
