# Order-book deltas on deep books: the store's book against the plain sorted-vector book.
vantorra_bench(NAME order_book_bench SOURCES order_book_bench.cpp LIBS vantorra_data)
