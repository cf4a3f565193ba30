# Layout and drawing of a large view against merely building it.
vantorra_bench(NAME ui_core_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_bench.cpp
  LIBS vantorra_ui vantorra_assets)
