# Canvas tessellation against a warm cache, and pane grid layout.
vantorra_bench(NAME ui_ext_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ext_bench.cpp
  LIBS vantorra_ui vantorra_bench_unfeathered)
