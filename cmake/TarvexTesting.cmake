include(GoogleTest)
find_package(GTest REQUIRED)

# tarvex_add_gtest(<target> SOURCES <files...> LIBRARIES <libs...> [ENVIRONMENT <VAR=value...>] [LABELS <labels...>])
# One GoogleTest executable, its cases registered with CTest one by one. Its main() fails skipped tests when
# the environment has CI set to true, 1 or yes (any case).
function(tarvex_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} tarvex_test_main)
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
