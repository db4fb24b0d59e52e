# Links tests/trig/link_unit.cpp, compiled with each spelling of each choice of TESK_PORTABLE_TRIG,
# against each library given: it must link where the choices agree, and fail naming the missing
# symbol of its choice (which says what to do) where they differ. A unit whose TESK_PORTABLE_TRIG
# is neither 0 nor 1 must stop at the header's #error, naming the accepted values.
#
# cmake -DCXX=... [-DFLAGS="compile and link flags"] -DSOURCE=link_unit.cpp -DINCLUDE=include/dir -DWORK=dir
#       "-DLIBRARIES=OFF=/path/libtesk_core.a;ON=/path/libtesk_core_portable_trig.a" -P check_link.cmake
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# What the linker must say is missing when a unit of this choice meets a library of the other.
set(symbol_ON "tesk_core_library_built_without_TESK_PORTABLE_TRIG_so_rebuild_it_with_the_option_or_drop_the_definition")
set(symbol_OFF
    "tesk_core_library_built_with_TESK_PORTABLE_TRIG_so_compile_every_unit_with_TESK_PORTABLE_TRIG_1_or_rebuild_it_without")

# Each unit: name, choice, its definition (none for the plain OFF).
set(units "ON-1|ON|-DTESK_PORTABLE_TRIG=1" "ON-bare|ON|-DTESK_PORTABLE_TRIG" "OFF-undefined|OFF|" "OFF-0|OFF|-DTESK_PORTABLE_TRIG=0")

set(checked 0)
foreach(entry IN LISTS LIBRARIES)
    string(REGEX MATCH "^(ON|OFF)=(.*)$" matched "${entry}")
    if(NOT matched)
        message(FATAL_ERROR "bad LIBRARIES entry: ${entry}")
    endif()
    set(library_choice "${CMAKE_MATCH_1}")
    set(library "${CMAKE_MATCH_2}")
    foreach(unit IN LISTS units)
        string(REPLACE "|" ";" unit "${unit}")
        list(GET unit 0 unit_name)
        list(GET unit 1 unit_choice)
        list(LENGTH unit fields)
        set(definition)
        if(fields GREATER 2)
            list(GET unit 2 definition)
        endif()
        execute_process(
            COMMAND "${CXX}" ${flags} -std=c++17 -O2 -I "${INCLUDE}" ${definition} "${SOURCE}" "${library}"
                -o "${WORK}/unit-${unit_name}-library-${library_choice}"
            RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
        set(symbol "${symbol_${unit_choice}}")
        set(what "a unit with ${definition}")
        if(NOT definition)
            set(what "a unit without TESK_PORTABLE_TRIG")
        endif()
        if(unit_choice STREQUAL library_choice)
            if(NOT status EQUAL 0)
                message(FATAL_ERROR "${what} does not link against the library built with TESK_PORTABLE_TRIG "
                    "${library_choice}:\n${output}")
            endif()
            message(STATUS "${what}, library ${library_choice}: links")
        else()
            if(status EQUAL 0)
                message(FATAL_ERROR "${what} links against the library built with TESK_PORTABLE_TRIG "
                    "${library_choice}: the mismatch goes unnoticed")
            endif()
            string(FIND "${output}" "${symbol}" found)
            if(found EQUAL -1)
                message(FATAL_ERROR "${what} fails to link against the library built with TESK_PORTABLE_TRIG "
                    "${library_choice}, but not for want of ${symbol}:\n${output}")
            endif()
            string(REGEX MATCH "[^\n]*${symbol}[^\n]*" line "${output}")
            message(STATUS "${what}, library ${library_choice}: refused (${line})")
        endif()
        math(EXPR checked "${checked} + 1")
    endforeach()
endforeach()
message(STATUS "${checked} links checked")

# Definitions that are neither 0 nor 1: the CMake spellings, an empty one, another number. A unit
# built with -Wundef -Werror gets the #error as its first error for the spellings the header
# knows.
set(expected "tesk_core: TESK_PORTABLE_TRIG must be 1 or 0")
foreach(case "ON|-Wundef" "OFF|-Wundef" "(empty)|-Wundef" "true|-Wundef" "2|none")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 value)
    list(GET case 1 warnings)
    if(value STREQUAL "(empty)")
        set(value "")
    endif()
    if(warnings STREQUAL "-Wundef")
        set(warnings -Wundef -Werror)
    else()
        set(warnings)
    endif()
    execute_process(
        COMMAND "${CXX}" ${flags} -std=c++17 -fsyntax-only ${warnings} -I "${INCLUDE}" "-DTESK_PORTABLE_TRIG=${value}"
            "${SOURCE}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX MATCH "[^\n]*error[^\n]*" first_error "${output}")
    if(status EQUAL 0 OR NOT first_error MATCHES "${expected}")
        message(FATAL_ERROR "-DTESK_PORTABLE_TRIG=${value} ${warnings}: status ${status}, first error \"${first_error}\", "
            "expected the header's \"${expected} ...\":\n${output}")
    endif()
    message(STATUS "-DTESK_PORTABLE_TRIG=${value} ${warnings}: stops with ${first_error}")
endforeach()
