vantorra_test(NAME credential_store_tests
  SOURCES credential_store_test.cpp
  LIBS vantorra_platform test_support_keyring
  PER_CASE)
