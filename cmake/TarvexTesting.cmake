include(GoogleTest)
find_package(GTest REQUIRED)

# The rigctld programs that the rigctld-facing tests run against: the one on PATH (the distribution's) and
# one in each folder of TARVEX_RIGCTLD_DIRS (colon-separated; scripts/test.sh builds Hamlib's newer releases
# and passes their folders in the environment of that name). tarvex_hamlib_versions and
# tarvex_hamlib_dir_<version> say which versions they are and where.
if(DEFINED ENV{TARVEX_RIGCTLD_DIRS})
  set(TARVEX_RIGCTLD_DIRS "$ENV{TARVEX_RIGCTLD_DIRS}" CACHE STRING "Folders of more rigctld programs to test against" FORCE)
endif()
set(tarvex_hamlib_versions)
find_program(TARVEX_SYSTEM_RIGCTLD rigctld)
set(rigctld_dirs)
if(TARVEX_SYSTEM_RIGCTLD)
  get_filename_component(system_dir "${TARVEX_SYSTEM_RIGCTLD}" DIRECTORY)
  list(APPEND rigctld_dirs "${system_dir}")
endif()
if(TARVEX_RIGCTLD_DIRS)
  string(REPLACE ":" ";" more_dirs "${TARVEX_RIGCTLD_DIRS}")
  list(APPEND rigctld_dirs ${more_dirs})
endif()
foreach(dir IN LISTS rigctld_dirs)
  execute_process(COMMAND "${dir}/rigctld" --version OUTPUT_VARIABLE said RESULT_VARIABLE failed)
  if(failed OR NOT said MATCHES "Hamlib ([0-9]+\\.[0-9]+(\\.[0-9]+)*)")
    message(FATAL_ERROR "${dir}/rigctld does not say which Hamlib it is: ${said}")
  endif()
  set(version "${CMAKE_MATCH_1}")
  if(NOT version IN_LIST tarvex_hamlib_versions)
    list(APPEND tarvex_hamlib_versions "${version}")
    set(tarvex_hamlib_dir_${version} "${dir}")
  endif()
endforeach()

list(SORT tarvex_hamlib_versions COMPARE NATURAL)

# tarvex_add_gtest(<target> SOURCES <files...> LIBRARIES <libs...> [ENVIRONMENT <VAR=value...>] [LABELS <labels...>]
#                  [LAUNCHER <command...>] [EACH_HAMLIB | OLDEST_AND_NEWEST_HAMLIB])
# One GoogleTest executable, its cases registered with CTest one by one. Its main() fails skipped tests when
# the environment has CI set to true, 1 or yes (any case). A LAUNCHER runs the listing and every case
# (dbus-run-session --). With EACH_HAMLIB the cases are registered once for each rigctld above, named
# "<case>/hamlib-<version>" and labelled hamlib-<version>; that rigctld comes first on their PATH, and
# TARVEX_HAMLIB_VERSION names it. OLDEST_AND_NEWEST_HAMLIB does the same for the oldest and the newest
# version only: for long tables whose other axis (radios) matters more than the releases in between.
function(tarvex_add_gtest target)
  cmake_parse_arguments(ARG "EACH_HAMLIB;OLDEST_AND_NEWEST_HAMLIB" "" "SOURCES;LIBRARIES;ENVIRONMENT;LABELS;LAUNCHER"
                        ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} tarvex_test_main)
  if(ARG_LAUNCHER)
    # gtest_discover_tests runs the test program through this property's command.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
  endif()
  if(NOT ARG_EACH_HAMLIB AND NOT ARG_OLDEST_AND_NEWEST_HAMLIB)
    tarvex_discover_gtests(${target} "" "${ARG_ENVIRONMENT}" "${ARG_LABELS}")
    return()
  endif()
  if(NOT tarvex_hamlib_versions)
    message(FATAL_ERROR "${target} needs rigctld (Debian: libhamlib-utils)")
  endif()
  set(versions ${tarvex_hamlib_versions})
  if(ARG_OLDEST_AND_NEWEST_HAMLIB)
    list(GET versions 0 oldest)
    list(GET versions -1 newest)
    set(versions ${oldest})
    if(NOT newest STREQUAL oldest)
      list(APPEND versions ${newest})
    endif()
  endif()
  foreach(version IN LISTS versions)
    set(environment ${ARG_ENVIRONMENT})
    list(APPEND environment "PATH=${tarvex_hamlib_dir_${version}}:$ENV{PATH}" "TARVEX_HAMLIB_VERSION=${version}")
    set(labels ${ARG_LABELS})
    list(APPEND labels "hamlib-${version}")
    tarvex_discover_gtests(${target} "/hamlib-${version}" "${environment}" "${labels}")
  endforeach()
endfunction()

# The cases of target, named with suffix, with their environment and labels (lists). The properties are set by
# a file of our own that CTest reads after the discovered cases: passed through gtest_discover_tests, a list
# of more than one entry would be split into separate arguments.
function(tarvex_discover_gtests target suffix environment labels)
  string(MAKE_C_IDENTIFIER "${target}${suffix}_tests" list)
  # Listed when CTest runs, so that a build directory configured again lists its cases without a rebuild.
  gtest_discover_tests(${target} TEST_SUFFIX "${suffix}" TEST_LIST ${list} DISCOVERY_TIMEOUT 60
                       DISCOVERY_MODE PRE_TEST)
  set(properties)
  if(environment)
    string(APPEND properties " ENVIRONMENT [==[${environment}]==]")
  endif()
  if(labels)
    string(APPEND properties " LABELS [==[${labels}]==]")
  endif()
  if(properties)
    set(file "${CMAKE_CURRENT_BINARY_DIR}/${list}_properties.cmake")
    file(WRITE "${file}" "if(${list})\n  set_tests_properties(\${${list}} PROPERTIES${properties})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
  endif()
endfunction()
