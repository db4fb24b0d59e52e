# The choice of TESK_PORTABLE_TRIG travels with the installed package: builds the library alone
# with it, installs it, and builds a game of two units against it, with CMake's package (whose
# target defines TESK_PORTABLE_TRIG=1 for them) and with pkg-config's flags alone; the game must
# link and see the definition. The same units compiled without the definition must not link,
# for want of the symbol of their choice.
#
#   cmake -DSOURCE=<tesk_core source> -DWORK=<scratch dir> -DCXX=<compiler> -DPKG_CONFIG=<pkg-config>
#         -P check_package_choice.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(game "${CMAKE_CURRENT_LIST_DIR}/package_game")
set(prefix "${WORK}/prefix")

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "FAIL: ${what}:\n${output}")
    endif()
    set(run_output "${output}" PARENT_SCOPE)
endfunction()

run("configuring the library with TESK_PORTABLE_TRIG"
    "${CMAKE_COMMAND}" -G Ninja -S "${SOURCE}" -B "${WORK}/library" -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_CXX_COMPILER=${CXX}" -DTESK_PORTABLE_TRIG=ON -DTESK_BUILD_TEST_PROGRAM=OFF -DTESK_BUILD_LAUNCHER=OFF
    -DTESK_BUILD_TESTS=OFF -DBUILD_TESTING=OFF)
run("building the library" "${CMAKE_COMMAND}" --build "${WORK}/library")
run("installing the library" "${CMAKE_COMMAND}" --install "${WORK}/library" --prefix "${prefix}")

run("configuring the game" "${CMAKE_COMMAND}" -G Ninja -S "${game}" -B "${WORK}/game" -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${prefix}")
run("building the game with the CMake package" "${CMAKE_COMMAND}" --build "${WORK}/game")
run("running the game" "${WORK}/game/game")
if(NOT run_output MATCHES "^portable trigonometry: ")
    message(FATAL_ERROR "FAIL: the game's unit does not see TESK_PORTABLE_TRIG: ${run_output}")
endif()
message(STATUS "CMake package: the game links and its units see TESK_PORTABLE_TRIG (${run_output})")

run("asking pkg-config" "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${prefix}/lib/pkgconfig" PKG_CONFIG_LIBDIR=
    "${PKG_CONFIG}" --cflags --libs tesk_core)
string(STRIP "${run_output}" flags)
if(NOT flags MATCHES "-DTESK_PORTABLE_TRIG=1")
    message(FATAL_ERROR "FAIL: pkg-config's flags lack -DTESK_PORTABLE_TRIG=1: ${flags}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run("building the game with pkg-config's flags" "${CXX}" -std=c++17 -O2 "${game}/main.cpp" "${game}/draw.cpp"
    ${flags} -o "${WORK}/pkg-config-game")
run("running the pkg-config game" "${WORK}/pkg-config-game")
message(STATUS "pkg-config (${flags}): the game links")

list(REMOVE_ITEM flags -DTESK_PORTABLE_TRIG=1)
execute_process(COMMAND "${CXX}" -std=c++17 -O2 "${game}/main.cpp" "${game}/draw.cpp" ${flags}
        -o "${WORK}/mismatched-game"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0 OR NOT output MATCHES "tesk_core_built_with_TESK_PORTABLE_TRIG_OFF")
    message(FATAL_ERROR "FAIL: units without TESK_PORTABLE_TRIG against the library built with it: "
        "status ${status}, expected a failure for want of tesk_core_built_with_TESK_PORTABLE_TRIG_OFF:\n${output}")
endif()
message(STATUS "without the definition the units do not link: the library lacks tesk_core_built_with_TESK_PORTABLE_TRIG_OFF")
