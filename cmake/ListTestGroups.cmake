# Run after a test program is built (cmake -P): lists its tests and writes
# the ctest file that runs them in groups. Reads CONFIG, written when the
# tree is configured, for the program, the name prefix, the group size, the
# environment, the timeouts and the tests left out.
cmake_minimum_required(VERSION 3.25)
include(${CONFIG})

execute_process(COMMAND ${EXE} --gtest_list_tests
                OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _rc
                TIMEOUT 60 WORKING_DIRECTORY ${WORKDIR})
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_rc}):\n${_errors}")
endif()

# gtest lists "Suite." lines, each followed by its tests indented by two
# spaces; a parameterised name may carry a "  # GetParam() = ..." comment.
string(REPLACE ";" "\\;" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_suites)
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE " *#.*$" "" _line "${_line}")
  if(_line MATCHES "^  (.+)$")
    set(_name "${_suite}.${CMAKE_MATCH_1}")
    if(NOT _name IN_LIST LEFT_OUT)
      list(APPEND _tests_${_suite} "${_name}")
    endif()
  elseif(_line MATCHES "^([^ ].*)\\.$")
    set(_suite "${CMAKE_MATCH_1}")
    list(APPEND _suites "${_suite}")
  endif()
endforeach()

# One ctest entry per suite, or per run of GROUP_SIZE tests of a larger one
# ("engine.Suite#2"): each entry starts the program once.
set(_text "")
foreach(_suite IN LISTS _suites)
  list(LENGTH _tests_${_suite} _count)
  if(_count EQUAL 0)
    continue()
  endif()
  math(EXPR _groups "(${_count} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
  math(EXPR _last "${_groups} - 1")
  foreach(_g RANGE ${_last})
    math(EXPR _first "${_g} * ${GROUP_SIZE}")
    list(SUBLIST _tests_${_suite} ${_first} ${GROUP_SIZE} _group)
    list(LENGTH _group _n)
    list(JOIN _group ":" _filter)
    set(_entry "${PREFIX}.${_suite}")
    if(_groups GREATER 1)
      math(EXPR _number "${_g} + 1")
      string(APPEND _entry "#${_number}")
    endif()
    math(EXPR _timeout "${TIMEOUT_FIRST} + (${_n} - 1) * ${TIMEOUT_EACH}")
    string(APPEND _text
      "add_test([=[${_entry}]=] [=[${EXE}]=] [=[--gtest_filter=${_filter}]=])\n"
      "set_tests_properties([=[${_entry}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=]"
      " TIMEOUT ${_timeout} ENVIRONMENT [=[${ENVIRONMENT}]=])\n")
  endforeach()
endforeach()
file(WRITE ${OUT} "${_text}")
