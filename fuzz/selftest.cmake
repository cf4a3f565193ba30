# The engine itself: a target that must find a planted fault in a few seconds.
vantorra_fuzz(NAME fuzz_selftest SOURCES selftest.cpp)
