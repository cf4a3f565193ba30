# The session library's readers of stored and received data.
vantorra_fuzz(NAME fuzz_session_readers SOURCES session_readers.cpp LIBS vantorra_session)
