# tesk_discover_tests(<target> LABELS <labels>...)
#
# Makes each Catch2 test case of <target> a CTest test of its own. The test cases are listed
# after every build of <target> (under the cross-compiling emulator when there is one) and
# read by CTest when it starts. Without Python, Catch2's own catch_discover_tests does it
# (it selects names by their bytes, which Wine's code page conversion would change).
function(tesk_discover_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS")
    if(NOT TESK_PYTHON)
        include("${TESK_CATCH2_CMAKE_DIR}/Catch.cmake")
        catch_discover_tests(${target} EXTRA_ARGS --warn NoTests PROPERTIES LABELS "${arg_LABELS}")
        return()
    endif()
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake")
    get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
    list(JOIN arg_LABELS ";" labels)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${TESK_PYTHON} "${PROJECT_SOURCE_DIR}/cmake/discover_catch_tests.py"
            "${script}" "${labels}" -- ${emulator} "$<TARGET_FILE:${target}>"
        BYPRODUCTS "${script}"
        COMMENT "Listing the test cases of ${target}"
        VERBATIM)
    # Before the first build there is no list yet: a placeholder test fails instead.
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
    file(WRITE "${include_file}"
        "if(EXISTS \"${script}\")\n"
        "    include(\"${script}\")\n"
        "else()\n"
        "    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
