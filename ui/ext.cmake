# Toolkit II: pane grid, canvas, pick list and menu, slider, checkbox, scrollable.
target_sources(vantorra_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/pane_grid/node.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pane_grid/state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pane_grid/hit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pane_grid/pane_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget/menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget/pick_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget/slider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget/checkbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget/scrollable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas/path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas/tessellator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas/frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas/canvas.cpp
)
