# Tests of the pane grid, canvas, pick list and menu, slider, checkbox and scrollable.
vantorra_test(NAME ui_ext_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/pane_grid_state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pane_grid_hit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pane_grid_widget_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pick_list_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/slider_checkbox_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scrollable_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/canvas_tessellator_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/canvas_frame_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/canvas_widget_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
  LIBS vantorra_ui vantorra_assets)
