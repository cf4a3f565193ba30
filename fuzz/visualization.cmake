# Pane bodies: view_module over random market data and module options.
vantorra_fuzz(NAME fuzz_view_module
  SOURCES view_module.cpp ${PROJECT_SOURCE_DIR}/src/font.cpp
  LIBS vantorra_visualization vantorra_assets)
