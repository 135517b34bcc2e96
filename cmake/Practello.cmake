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

# One static library per subsystem folder: every .cpp below the folder,
# except a file named main.cpp (the program's entry point).
function(practello_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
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
