# The chart engine: random series and view parameters through the whole draw.
vantorra_fuzz(NAME fuzz_chart_draw SOURCES chart_draw.cpp LIBS vantorra_chart)
