# Links tests/trig/link_unit.cpp, compiled with each choice of TESK_PORTABLE_TRIG, against each
# library given: it must link where the choices agree, and fail naming the missing symbol of
# its choice where they differ.
#
# cmake -DCXX=... [-DFLAGS="compile and link flags"] -DSOURCE=link_unit.cpp -DINCLUDE=include/dir -DWORK=dir
#       "-DLIBRARIES=OFF=/path/libtesk_core.a;ON=/path/libtesk_core_portable_trig.a" -P check_link.cmake
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(checked 0)
foreach(entry IN LISTS LIBRARIES)
    string(REGEX MATCH "^(ON|OFF)=(.*)$" matched "${entry}")
    if(NOT matched)
        message(FATAL_ERROR "bad LIBRARIES entry: ${entry}")
    endif()
    set(library_choice "${CMAKE_MATCH_1}")
    set(library "${CMAKE_MATCH_2}")
    foreach(unit_choice ON OFF)
        if(unit_choice STREQUAL "ON")
            set(definition -DTESK_PORTABLE_TRIG=1)
        else()
            set(definition)
        endif()
        execute_process(
            COMMAND "${CXX}" ${flags} -std=c++17 -O2 -I "${INCLUDE}" ${definition} "${SOURCE}" "${library}"
                -o "${WORK}/unit-${unit_choice}-library-${library_choice}"
            RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
        set(symbol "tesk_core_built_with_TESK_PORTABLE_TRIG_${unit_choice}")
        if(unit_choice STREQUAL library_choice)
            if(NOT status EQUAL 0)
                message(FATAL_ERROR "a unit with TESK_PORTABLE_TRIG ${unit_choice} does not link against the "
                    "library built with ${library_choice}:\n${output}")
            endif()
            message(STATUS "unit ${unit_choice}, library ${library_choice}: links")
        else()
            if(status EQUAL 0)
                message(FATAL_ERROR "a unit with TESK_PORTABLE_TRIG ${unit_choice} links against the library built "
                    "with ${library_choice}: the mismatch goes unnoticed")
            endif()
            string(FIND "${output}" "${symbol}" found)
            if(found EQUAL -1)
                message(FATAL_ERROR "a unit with TESK_PORTABLE_TRIG ${unit_choice} fails to link against the library "
                    "built with ${library_choice}, but not for want of ${symbol}:\n${output}")
            endif()
            string(REGEX MATCH "[^\n]*${symbol}[^\n]*" line "${output}")
            message(STATUS "unit ${unit_choice}, library ${library_choice}: refused (${line})")
        endif()
        math(EXPR checked "${checked} + 1")
    endforeach()
endforeach()
message(STATUS "${checked} links checked")
