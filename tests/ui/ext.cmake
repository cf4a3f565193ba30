# Tests of the pane grid, canvas, pick list and menu, slider, checkbox and scrollable, and of
# input batches delivered event by event.
vantorra_test(NAME ui_ext_tests
  SOURCES
    pane_grid_state_test.cpp
    pane_grid_hit_test.cpp
    pane_grid_widget_test.cpp
    pick_list_test.cpp
    slider_checkbox_test.cpp
    scrollable_test.cpp
    canvas_tessellator_test.cpp
    canvas_frame_test.cpp
    canvas_widget_test.cpp
    live_view_test.cpp
    fonts.cpp
  LIBS vantorra_ui vantorra_assets test_support_symbols)
# The frame's test reads what the compiler made of the toolkit's library, in a build optimised for
# speed: a debug build (-Og) inlines almost nothing, so it promises nothing about it.
target_compile_definitions(ui_ext_tests
  PRIVATE $<$<NOT:$<CONFIG:Debug>>:VANTORRA_UI_LIBRARY="$<TARGET_FILE:vantorra_ui>">)

# Canvas edges drawn by the software renderer in a window on a private X server. The GL driver
# that the window loads keeps a few bytes to the end of the process: leak checks are off here.
vantorra_test(NAME ui_canvas_pixel_tests
  SOURCES canvas_pixels_test.cpp gl_window.cpp
  LIBS vantorra_ui vantorra_test_xvfb
  PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
