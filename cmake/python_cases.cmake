# One CTest test per case of a Python end-to-end suite (tests/support/cases.py): the
# suite lists its cases at configure time (SUITE --list), and each case runs in a
# process of its own, so that `ctest -R` runs one behaviour and a failed case hides no
# other. The suites run on the system's python3, which carries Debian's modules.
#
#   glimmerwing_add_python_cases(PREFIX SCRIPT [ARGS word...] [LABELS label...]
#                                [TIMEOUT seconds] [ENVIRONMENT NAME=value...]
#                                [RESOURCE_LOCK name...])
#
# The tests are named PREFIX.CASE when PREFIX has a dot (dialog.mode.keyboard_only),
# PREFIX_CASE otherwise (xscreensaver_modes_bad_values). ARGS go before the case name.
if(EXISTS /usr/bin/python3 AND NOT DEFINED Python3_EXECUTABLE)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(glimmerwing_add_python_cases prefix script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "TIMEOUT" "ARGS;LABELS;ENVIRONMENT;RESOURCE_LOCK")
  execute_process(COMMAND ${Python3_EXECUTABLE} ${script} --list
                  OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE status)
  string(STRIP "${listed}" listed)
  if(NOT status EQUAL 0 OR listed STREQUAL "")
    message(FATAL_ERROR "${script} --list gave no cases (status ${status}): ${errors}")
  endif()
  # A case added to or removed from the suite reconfigures the build.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  string(REPLACE "\n" ";" cases "${listed}")
  if(prefix MATCHES "\\.")
    set(separator ".")
  else()
    set(separator "_")
  endif()
  foreach(case IN LISTS cases)
    set(name ${prefix}${separator}${case})
    add_test(NAME ${name} COMMAND Python3::Interpreter ${script} ${arg_ARGS} ${case})
    if(arg_LABELS)
      set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}")
    endif()
    if(arg_TIMEOUT)
      set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    endif()
    if(arg_ENVIRONMENT)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
    if(arg_RESOURCE_LOCK)
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${arg_RESOURCE_LOCK}")
    endif()
  endforeach()
endfunction()
