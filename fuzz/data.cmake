# Market data: the reply readers and the number text.
vantorra_fuzz(NAME fuzz_data_payloads SOURCES data_payloads.cpp LIBS vantorra_data)
vantorra_fuzz(NAME fuzz_data_numbers SOURCES data_numbers.cpp LIBS vantorra_data)
vantorra_fuzz(NAME fuzz_data_json_paths SOURCES data_json_paths.cpp LIBS vantorra_data)
