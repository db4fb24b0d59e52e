# The choice of TESK_PORTABLE_TRIG travels with the installed package: builds the library alone
# with it, installs it, and builds a game of two units against it, with CMake's package (whose
# target defines TESK_PORTABLE_TRIG=1 for them) and with pkg-config's flags alone; the game must
# link and see the definition. The same units compiled without the definition must not link,
# for want of the symbol of their choice. The package says which choice it has (the CMake
# variable tesk_core_PORTABLE_TRIG, pkg-config's variable portable_trig), for the library built
# with and without the option, and a game whose own configure asks for TESK_PORTABLE_TRIG=ON
# does not find a library built without it, with a message that says what to rebuild.
#
#   cmake -DSOURCE=<tesk_core source> -DWORK=<scratch dir> -DCXX=<compiler> -DPKG_CONFIG=<pkg-config>
#         -P check_package_choice.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(game "${CMAKE_CURRENT_LIST_DIR}/package_game")

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "FAIL: ${what}:\n${output}")
    endif()
    set(run_output "${output}" PARENT_SCOPE)
endfunction()

foreach(choice ON OFF)
    run("configuring the library with TESK_PORTABLE_TRIG=${choice}"
        "${CMAKE_COMMAND}" -G Ninja -S "${SOURCE}" -B "${WORK}/library-${choice}" -DCMAKE_BUILD_TYPE=Release
        "-DCMAKE_CXX_COMPILER=${CXX}" -DTESK_PORTABLE_TRIG=${choice} -DTESK_BUILD_TEST_PROGRAM=OFF
        -DTESK_BUILD_LAUNCHER=OFF -DTESK_BUILD_TESTS=OFF -DBUILD_TESTING=OFF)
    run("building the library" "${CMAKE_COMMAND}" --build "${WORK}/library-${choice}")
    run("installing the library" "${CMAKE_COMMAND}" --install "${WORK}/library-${choice}" --prefix "${WORK}/prefix-${choice}")
endforeach()
set(prefix "${WORK}/prefix-ON")

# What the package says, and what it does with a game's own TESK_PORTABLE_TRIG.
foreach(case "ON||ON" "OFF||OFF" "ON|ON|ON" "ON|OFF|ON" "OFF|OFF|OFF")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 library_choice)
    list(GET case 1 game_choice)
    list(GET case 2 expected)
    set(game_option)
    if(NOT game_choice STREQUAL "")
        set(game_option -DTESK_PORTABLE_TRIG=${game_choice})
    endif()
    run("configuring a game ${game_option} against the library built with TESK_PORTABLE_TRIG=${library_choice}"
        "${CMAKE_COMMAND}" -G Ninja -S "${game}" -B "${WORK}/game-${library_choice}-${game_choice}"
        "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${WORK}/prefix-${library_choice}" ${game_option})
    if(NOT run_output MATCHES "tesk_core_PORTABLE_TRIG=${expected}\n")
        message(FATAL_ERROR "FAIL: find_package(tesk_core) of the library built with TESK_PORTABLE_TRIG=${library_choice}"
            " (game ${game_option}) does not set tesk_core_PORTABLE_TRIG to ${expected}:\n${run_output}")
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${WORK}/prefix-${library_choice}/lib/pkgconfig"
            PKG_CONFIG_LIBDIR= "${PKG_CONFIG}" --variable=portable_trig tesk_core
        OUTPUT_VARIABLE variable OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    set(expected_variable 0)
    if(library_choice STREQUAL "ON")
        set(expected_variable 1)
    endif()
    if(NOT status EQUAL 0 OR NOT variable STREQUAL expected_variable)
        message(FATAL_ERROR "FAIL: pkg-config --variable=portable_trig of the library built with "
            "TESK_PORTABLE_TRIG=${library_choice}: \"${variable}\" (status ${status}), expected ${expected_variable}")
    endif()
    message(STATUS "library ${library_choice}, game ${game_option}: tesk_core_PORTABLE_TRIG=${expected}, "
        "pkg-config's portable_trig=${variable}")
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -G Ninja -S "${game}" -B "${WORK}/game-OFF-ON" "-DCMAKE_CXX_COMPILER=${CXX}"
        "-DCMAKE_PREFIX_PATH=${WORK}/prefix-OFF" -DTESK_PORTABLE_TRIG=ON
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(expected "rebuild tesk_core with -DTESK_PORTABLE_TRIG=ON")
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
string(FIND "${flat}" "${expected}" found)
if(status EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "FAIL: a game configured with -DTESK_PORTABLE_TRIG=ON against the library built without it: "
        "status ${status}, expected a failure saying \"${expected}\":\n${output}")
endif()
string(REGEX MATCH "Reason given by package:[^.]*[.]" reason "${flat}")
message(STATUS "library OFF, game -DTESK_PORTABLE_TRIG=ON: not found: ${reason}")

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
set(symbol tesk_core_library_built_with_TESK_PORTABLE_TRIG_so_compile_every_unit_with_TESK_PORTABLE_TRIG_1_or_rebuild_it_without)
if(status EQUAL 0 OR NOT output MATCHES "${symbol}")
    message(FATAL_ERROR "FAIL: units without TESK_PORTABLE_TRIG against the library built with it: "
        "status ${status}, expected a failure for want of ${symbol}:\n${output}")
endif()
message(STATUS "without the definition the units do not link: the library lacks ${symbol}")
