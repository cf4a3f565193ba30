# The toolkit's core: layout, widgets, display list, text, run time, window and GL backend.
target_sources(vantorra_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/typeset/engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget/flex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget/container.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget/button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget/text_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_focus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/testing/harness.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime/runtime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/perform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/subscription.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_resizes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/initial_size.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/back_buffer_parts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl/backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl/damage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl/software_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_times.cpp
)
target_link_libraries(vantorra_ui PUBLIC glfw PkgConfig::EPOXY Freetype::Freetype PkgConfig::HARFBUZZ Boost::headers Threads::Threads
  PRIVATE vantorra_thread_start PkgConfig::UTF8PROC)
# The X headers' names (Window, Font, None...) clash with the toolkit's in a shared batch.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/window/back_buffer_parts.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
