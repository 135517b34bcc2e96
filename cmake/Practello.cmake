# Shared build rules for the project's own targets.

# Our own code builds with every warning as an error.
# GCC 12 at -O3 (Release) reports a false -Wrestrict inside std::string
# concatenation (GCC bug 105329); it stays off so Release builds go through.
# The fuzzing build (clang) keeps the warnings but does not stop on them.
function(practello_warnings target)
  if(PRACTELLO_FUZZ)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
      $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  endif()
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
