# One CTest for each scenario of an end-to-end test script, NAME.<scenario>, as the script lists
# them (tests/helpers/scenarios.py): the script is the one list, and configuring runs again when
# it changes, so a scenario added to it is a test at the next build.
#
#   add_scenario_tests(NAME SCRIPT ARGUMENTS arguments... PROPERTIES property value...)
function(add_scenario_tests name script)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ARGUMENTS;PROPERTIES")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
    execute_process(COMMAND ${Python3_EXECUTABLE} -B ${script} --list
                    OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE status)
    string(REGEX MATCHALL "[^\n]+" scenarios "${listed}")
    if(NOT status EQUAL 0 OR NOT scenarios)
        message(FATAL_ERROR "${script} --list named no scenarios (status ${status}): ${errors}")
    endif()
    foreach(scenario IN LISTS scenarios)
        add_test(NAME ${name}.${scenario}
                 COMMAND ${Python3_EXECUTABLE} ${script} ${arg_ARGUMENTS} --scenario ${scenario})
        if(arg_PROPERTIES)
            set_tests_properties(${name}.${scenario} PROPERTIES ${arg_PROPERTIES})
        endif()
    endforeach()
endfunction()
