vantorra_test(NAME session_tests
  SOURCES
    session/semver_test.cpp
  LIBS vantorra_session)
