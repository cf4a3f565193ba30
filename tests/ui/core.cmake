vantorra_test(NAME ui_core_tests
  SOURCES
    layout_test.cpp
    text_test.cpp
    text_engine_test.cpp
    button_test.cpp
    text_input_test.cpp
    text_focus_test.cpp
    runtime_test.cpp
    overlay_test.cpp
    run_test.cpp
    frame_times_test.cpp
    gl_damage_test.cpp
    window_resizes_test.cpp
    initial_size_test.cpp
    modifier_keys_test.cpp
    fonts.cpp
  LIBS vantorra_ui vantorra_assets)

# What a text input leaves of a typed secret in memory: a scan of the process, which only a build
# without the sanitizers can make.
if(VANTORRA_UNINSTRUMENTED_TESTS)
  vantorra_test(NAME ui_secret_tests
    SOURCES text_input_secret_test.cpp fonts.cpp
    LIBS vantorra_ui vantorra_assets
    LABELS uninstrumented)
endif()

# The gallery: every core widget in one window (by hand: build/tests/ui/ui_gallery).
add_executable(ui_gallery gallery/gallery.cpp)
target_link_libraries(ui_gallery PRIVATE vantorra_ui vantorra_assets)

# The gallery on a private X server, checked through a screenshot.
vantorra_test(NAME ui_gallery_tests
  SOURCES gallery_screenshot_test.cpp
  LIBS vantorra_test_xvfb)
target_compile_definitions(ui_gallery_tests PRIVATE GALLERY_PATH="$<TARGET_FILE:ui_gallery>")
add_dependencies(ui_gallery_tests ui_gallery)

# Closing the window through the X protocol (needs the X11 client headers). The GL driver that
# the window loads keeps a few bytes to the end of the process: leak checks are off here.
find_package(X11)
if(X11_FOUND)
  vantorra_test(NAME ui_run_close_tests
    SOURCES run_close_test.cpp x11_close.cpp
      window_focus_test.cpp x11_input.cpp gl_backend_test.cpp gl_window.cpp run_batch_test.cpp
      fonts.cpp
    LIBS vantorra_ui vantorra_assets vantorra_test_xvfb X11::X11
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  # Xlib's global Window, Font and macros clash with the toolkit's names in a unity batch.
  set_source_files_properties(x11_close.cpp x11_input.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()

# Compiled, never run: instantiates every template of the toolkit (see the file), so that the
# compiler and scripts/check-tidy see each template's body whatever the application uses.
add_library(ui_template_instances OBJECT template_instances.cpp)
target_link_libraries(ui_template_instances PRIVATE vantorra_ui)
