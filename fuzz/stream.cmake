# The strict reader and the decoder of server frames: any bytes give an event or an error.
vantorra_fuzz(NAME fuzz_stream_decode SOURCES stream_decode.cpp LIBS vantorra_stream)
