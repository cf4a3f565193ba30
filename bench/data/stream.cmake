# Reading and decoding recorded stream frames, against libprotobuf's generated parser.
vantorra_bench(NAME stream_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_decode_bench.cpp
  LIBS vantorra_stream)
