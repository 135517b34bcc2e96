# Shared build rules for the project's own targets.

# Our own code builds with every warning as an error.
# GCC 12 at -O3 (Release) reports a false -Wrestrict inside std::string
# concatenation (GCC bug 105329); it stays off so Release builds go through.
# In a unit of several sources every source but the unit's own file is an
# included file to GCC, and -Wsubobject-linkage (a header's class using a
# type of an anonymous namespace) would flag each one; it stays off there.
# The fuzzing build (clang) keeps the warnings but does not stop on them.
function(practello_warnings target)
  if(PRACTELLO_FUZZ)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
      $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
      $<$<AND:$<CXX_COMPILER_ID:GNU>,$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>>:-Wno-subobject-linkage>)
  endif()
endfunction()

# Runs Qt's meta-object compiler for a target that declares QObject classes.
function(practello_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# One static library per layer: every .cpp and .h below its folders (DIRS,
# relative to the project; the calling folder when none is named), except a
# file named main.cpp (the program's entry point). LINKS names only layers
# below this one, so a call upward fails to link.
function(practello_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINKS" ${ARGN})
  if(NOT ARG_DIRS)
    file(RELATIVE_PATH _here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(ARG_DIRS ${_here})
  endif()
  set(_sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND _sources ${_found})
  endforeach()
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  practello_warnings(${name})
endfunction()

# The folder the program reads its skin pictures and help text from: the
# folder "Resources" beside the folder that holds the executable.
set(PRACTELLO_RESOURCES_DIR ${CMAKE_BINARY_DIR}/Resources)
set(PRACTELLO_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PRACTELLO_BIN_DIR})

# Registers a test program's tests with ctest in groups: one entry per test
# suite, or per GROUP_SIZE of its tests for a larger suite, named PREFIX.Suite
# (PREFIX.Suite#2 ...). Each entry starts the program once with a filter
# naming its tests, so the cost of starting a program (loading Qt, FFmpeg and
# their libraries) is paid per group rather than per test. The tests are
# listed from the built program (cmake/ListTestGroups.cmake); LEFT_OUT names
# tests ("Suite.Name") that this tree does not run. A group's time limit is
# TIMEOUT for its first test and TIMEOUT_EACH for each further one.
function(practello_test_groups target)
  cmake_parse_arguments(ARG "" "PREFIX;GROUP_SIZE;TIMEOUT;TIMEOUT_EACH" "ENVIRONMENT;LEFT_OUT" ${ARGN})
  set(_base ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups)
  file(GENERATE OUTPUT ${_base}_config.cmake CONTENT
"set(EXE [=[$<TARGET_FILE:${target}>]=])
set(WORKDIR [=[${CMAKE_CURRENT_BINARY_DIR}]=])
set(PREFIX [=[${ARG_PREFIX}]=])
set(GROUP_SIZE ${ARG_GROUP_SIZE})
set(TIMEOUT_FIRST ${ARG_TIMEOUT})
set(TIMEOUT_EACH ${ARG_TIMEOUT_EACH})
set(ENVIRONMENT [=[${ARG_ENVIRONMENT}]=])
set(LEFT_OUT [=[${ARG_LEFT_OUT}]=])
")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D CONFIG=${_base}_config.cmake -D OUT=${_base}.cmake
            -P ${PROJECT_SOURCE_DIR}/cmake/ListTestGroups.cmake
    BYPRODUCTS ${_base}.cmake VERBATIM)
  # Until the program is built, one entry that fails says so.
  file(WRITE ${_base}_include.cmake
"if(EXISTS [=[${_base}.cmake]=])
  include([=[${_base}.cmake]=])
else()
  add_test([=[${ARG_PREFIX}.NOT_BUILT]=] [=[${target}_was_not_built]=])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_base}_include.cmake)
endfunction()
