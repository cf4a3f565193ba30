# Market data: the reply readers, the number text, the reader's shortcuts against its general
# path and the order book against its plain form.
vantorra_fuzz(NAME fuzz_data_payloads SOURCES data_payloads.cpp LIBS vantorra_data)
vantorra_fuzz(NAME fuzz_data_numbers SOURCES data_numbers.cpp LIBS vantorra_data)
vantorra_fuzz(NAME fuzz_data_json_paths SOURCES data_json_paths.cpp LIBS vantorra_data)
vantorra_fuzz(NAME fuzz_data_order_book SOURCES data_order_book.cpp LIBS vantorra_data)
