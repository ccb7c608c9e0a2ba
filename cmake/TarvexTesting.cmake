include(GoogleTest)
find_package(GTest REQUIRED)

# tarvex_add_gtest(<target> SOURCES <files...> LIBRARIES <libs...> [ENVIRONMENT <VAR=value...>] [LABELS <labels...>]
#                  [LAUNCHER <command...>])
# One GoogleTest executable, its cases registered with CTest one by one. Its main() fails skipped tests when
# the environment has CI=true. A LAUNCHER runs the listing and every case (dbus-run-session --).
function(tarvex_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;ENVIRONMENT;LABELS;LAUNCHER" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} tarvex_test_main)
  if(ARG_LAUNCHER)
    # gtest_discover_tests runs the test program through this property's command.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
  endif()
  # An empty property value would swallow the next property name, so add only what is set.
  set(properties)
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
