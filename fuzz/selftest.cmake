# The engine itself: targets with a planted fault each run must stop on within a few seconds.
vantorra_fuzz(NAME fuzz_selftest SOURCES selftest.cpp)
vantorra_fuzz(NAME fuzz_selftest_float_cast SOURCES selftest_float_cast.cpp)
