# Targets compiled as one batch each (the rest keep CMAKE_UNITY_BUILD_BATCH_SIZE): measured under
# the sanitizers, a target's sources in one batch took 70-85 % of the processor time of its batches
# of eight, their shared headers being parsed and instantiated once; these clash in no private name.
# Included after every target is defined.
set(one_batch_targets
  vantorra_ui vantorra_platform vantorra_data vantorra_session vantorra_dashboard vantorra_chart
  vantorra_webauthn vantorra_dashboard_screen vantorra_sim_core
  data_tests stream_client_tests visualization_tests sim_tests ui_ext_tests)
foreach(target IN LISTS one_batch_targets)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE 0)
  endif()
endforeach()
