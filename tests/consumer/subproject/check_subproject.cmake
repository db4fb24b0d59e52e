# Builds the game beside this script with tesk_core pulled in from source, once with
# add_subdirectory and once with FetchContent (that game built without exceptions,
# -fno-exceptions), and checks that tesk_core then behaves as a library a game can adopt: it
# brings only its library target, adds no tests to the game's ctest and no install rules to the
# game's install, leaves the game's CMAKE_BUILD_TYPE alone, looks for none of its own test tools
# (Catch2, Python, valgrind, Wine) and sets up no Wine prefix. Without exceptions a CString of a
# null pointer writes its message to standard error and aborts.
#
#   cmake -DSOURCE=<tesk_core source dir> -DWORK=<scratch dir> [-DTOOLCHAIN=<toolchain file>]
#         -P check_subproject.cmake
#
# Needs only cmake, ninja and a C++ compiler. TOOLCHAIN may be empty (a native build). In a
# cross build the game's test is listed but not run: its emulator (Wine for MinGW) need not be
# installed.
cmake_minimum_required(VERSION 3.25)

foreach(_var SOURCE WORK)
    if("${${_var}}" STREQUAL "")
        message(FATAL_ERROR "FAIL: -D${_var}=... is required (usage: cmake -DSOURCE=<tesk_core source> "
            "-DWORK=<scratch dir> [-DTOOLCHAIN=<toolchain file>] -P ${CMAKE_CURRENT_LIST_FILE})")
    endif()
endforeach()
get_filename_component(SOURCE "${SOURCE}" ABSOLUTE)
get_filename_component(WORK "${WORK}" ABSOLUTE)
if(NOT EXISTS "${SOURCE}/tesk_core/CMakeLists.txt")
    message(FATAL_ERROR "FAIL: ${SOURCE} is not tesk_core's source tree")
endif()
set(_toolchain_args "")
if(NOT "${TOOLCHAIN}" STREQUAL "")
    get_filename_component(TOOLCHAIN "${TOOLCHAIN}" ABSOLUTE)
    if(NOT EXISTS "${TOOLCHAIN}")
        message(FATAL_ERROR "FAIL: toolchain file ${TOOLCHAIN} not found")
    endif()
    set(_toolchain_args "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
endif()

set(_game_source "${CMAKE_CURRENT_LIST_DIR}")
if(CMAKE_CTEST_COMMAND)
    set(_ctest "${CMAKE_CTEST_COMMAND}")
else()
    get_filename_component(_cmake_bin "${CMAKE_COMMAND}" DIRECTORY)
    set(_ctest "${_cmake_bin}/ctest")
endif()

# CMake takes a default build type, toolchain and configuration list from the environment; a
# caller's environment must not decide whether the game's build type stays empty.
set(_clean_env "${CMAKE_COMMAND}" -E env --unset=CMAKE_BUILD_TYPE --unset=CMAKE_CONFIGURATION_TYPES
    --unset=CMAKE_TOOLCHAIN_FILE --unset=CMAKE_GENERATOR)

set(_all_failures "")

# Everything wrong with one way is collected, so that one run shows all of it. BUILD_NAME names the
# build, WAY is how the game takes tesk_core in, CXX_FLAGS are the game's CMAKE_CXX_FLAGS, and
# further arguments go to the game's configure.
function(check_way build_name way cxx_flags)
    set(failures "")
    set(bin "${WORK}/${build_name}")
    file(REMOVE_RECURSE "${bin}")
    file(MAKE_DIRECTORY "${bin}")

    execute_process(
        COMMAND ${_clean_env} "${CMAKE_COMMAND}" -G Ninja -S "${_game_source}" -B "${bin}"
            "-DTESK_SOURCE_DIR=${SOURCE}" "-DTESK_PULL_IN=${way}" "-DCMAKE_CXX_FLAGS=${cxx_flags}" ${_toolchain_args} ${ARGN}
        RESULT_VARIABLE result OUTPUT_VARIABLE configure_out ERROR_VARIABLE configure_err)
    file(WRITE "${bin}/configure.log" "${configure_out}${configure_err}")
    if(NOT result EQUAL 0)
        message("${configure_out}${configure_err}")
        set(_all_failures "${_all_failures};${build_name}: the game does not configure (status ${result}, log ${bin}/configure.log)" PARENT_SCOPE)
        message("FAIL: ${build_name}: the game does not configure (status ${result})")
        return()
    endif()

    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${bin}"
        RESULT_VARIABLE result OUTPUT_VARIABLE build_out ERROR_VARIABLE build_err)
    file(WRITE "${bin}/build.log" "${build_out}${build_err}")
    if(NOT result EQUAL 0)
        message("${build_out}${build_err}")
        set(_all_failures "${_all_failures};${build_name}: the game does not build (status ${result}, log ${bin}/build.log)" PARENT_SCOPE)
        message("FAIL: ${build_name}: the game does not build (status ${result})")
        return()
    endif()

    file(STRINGS "${bin}/CMakeCache.txt" build_type_line REGEX "^CMAKE_BUILD_TYPE:[A-Z]+=")
    string(REGEX REPLACE "^CMAKE_BUILD_TYPE:[A-Z]+=" "" build_type "${build_type_line}")

    # (1) Linked targets, from the link statements of build.ninja. Ninja names each link rule
    # <LANG>_<KIND>_LINKER__<target>_<build type>.
    file(STRINGS "${bin}/build.ninja" link_lines REGEX "^build [^:]+: [A-Za-z0-9_]+_LINKER__")
    set(linked "")
    foreach(line IN LISTS link_lines)
        string(REGEX REPLACE "^build [^:]+: ([A-Za-z0-9_]+).*$" "\\1" rule "${line}")
        string(REGEX REPLACE "^[A-Za-z0-9]+_([A-Z_]+)_LINKER__.*$" "\\1" kind "${rule}")
        string(REGEX REPLACE "^[A-Za-z0-9]+_[A-Z_]+_LINKER__" "" target "${rule}")
        string(LENGTH "_${build_type}" suffix_length)
        string(LENGTH "${target}" target_length)
        math(EXPR name_length "${target_length} - ${suffix_length}")
        string(SUBSTRING "${target}" 0 ${name_length} target)
        list(APPEND linked "${target}(${kind})")
    endforeach()
    list(SORT linked)
    set(expected_linked "game(EXECUTABLE)" "tesk_core(STATIC_LIBRARY)")
    set(extra ${linked})
    list(REMOVE_ITEM extra ${expected_linked})
    set(missing ${expected_linked})
    if(linked)
        list(REMOVE_ITEM missing ${linked})
    endif()
    if(extra)
        list(JOIN extra ", " text)
        list(APPEND failures "linked targets besides the game and tesk_core: ${text}")
    endif()
    if(missing)
        list(JOIN missing ", " text)
        list(APPEND failures "expected linked targets not in build.ninja: ${text}")
    endif()

    # (2) The game's ctest lists the game's test and nothing of tesk_core's.
    execute_process(COMMAND "${_ctest}" -N WORKING_DIRECTORY "${bin}"
        RESULT_VARIABLE result OUTPUT_VARIABLE list_out ERROR_VARIABLE list_err)
    string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" test_lines "${list_out}")
    set(tests "")
    foreach(line IN LISTS test_lines)
        string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${line}")
        string(STRIP "${name}" name)
        list(APPEND tests "${name}")
    endforeach()
    string(REGEX MATCH "Total Tests: ([0-9]+)" total "${list_out}")
    set(total "${CMAKE_MATCH_1}")
    if(NOT result EQUAL 0 OR NOT tests STREQUAL "game.runs" OR NOT total STREQUAL "1")
        list(JOIN tests ", " text)
        list(APPEND failures "ctest -N lists [${text}] (total '${total}', status ${result}), expected only game.runs")
    endif()

    # (3)
    if(NOT build_type STREQUAL "")
        list(APPEND failures "CMAKE_BUILD_TYPE in the game's cache is '${build_type}', expected empty")
    endif()

    # (4) No Wine prefix, and no Wine at configure or build time. The scratch and source paths
    # are taken out first, so that a directory name cannot look like a mention.
    file(GLOB_RECURSE tree LIST_DIRECTORIES true "${bin}/*")
    set(prefixes "")
    foreach(path IN LISTS tree)
        get_filename_component(name "${path}" NAME)
        if(name STREQUAL "wineprefix" AND IS_DIRECTORY "${path}")
            list(APPEND prefixes "${path}")
        endif()
    endforeach()
    if(prefixes)
        list(JOIN prefixes ", " text)
        list(APPEND failures "Wine prefix in the game's build tree: ${text}")
    endif()
    foreach(stage configure build)
        set(text "${${stage}_out}${${stage}_err}")
        string(REPLACE "${bin}" "<build>" text "${text}")
        string(REPLACE "${SOURCE}" "<source>" text "${text}")
        string(REPLACE "${WORK}" "<work>" text "${text}")
        string(TOLOWER "${text}" lower)
        string(REGEX MATCH "[^\n]*wine[^\n]*" mention "${lower}")
        if(mention)
            list(APPEND failures "the ${stage} output mentions Wine: '${mention}'")
        endif()
    endforeach()

    # Nothing of tesk_core's test tools is even looked for: a find_package or find_program of
    # them leaves its cache entry, whether or not the tool is installed here.
    file(STRINGS "${bin}/CMakeCache.txt" cache_lines REGEX "^[A-Za-z0-9_.-]+:[A-Z]+=")
    set(tool_entries "")
    foreach(line IN LISTS cache_lines)
        string(REGEX REPLACE ":.*$" "" entry "${line}")
        string(TOLOWER "${entry}" lower)
        if(lower MATCHES "catch2|python|valgrind|wine")
            list(APPEND tool_entries "${entry}")
        endif()
    endforeach()
    if(tool_entries)
        list(JOIN tool_entries ", " text)
        list(APPEND failures "the game's cache has entries of tesk_core's test tools: ${text}")
    endif()
    file(GLOB fetched LIST_DIRECTORIES true "${bin}/_deps/*")
    list(FILTER fetched EXCLUDE REGEX "/tesk_core-(build|src|subbuild)$")
    if(fetched)
        list(JOIN fetched ", " text)
        list(APPEND failures "content fetched besides tesk_core: ${text}")
    endif()

    # (5) The game's install holds the game alone.
    set(prefix "${WORK}/${build_name}-install")
    file(REMOVE_RECURSE "${prefix}")
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${bin}" --prefix "${prefix}"
        RESULT_VARIABLE result OUTPUT_VARIABLE install_out ERROR_VARIABLE install_err)
    file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
    list(SORT installed)
    list(JOIN installed ", " installed_text)
    if(NOT result EQUAL 0)
        list(APPEND failures "the game's install fails (status ${result}): ${install_out}${install_err}")
    elseif(NOT installed MATCHES "^bin/game(\\.exe)?$")
        list(APPEND failures "the game's install holds [${installed_text}], expected only bin/game")
    endif()

    # (6) Only a native game runs here.
    file(GLOB system_files "${bin}/CMakeFiles/*/CMakeSystem.cmake")
    set(crosscompiling FALSE)
    foreach(system_file IN LISTS system_files)
        file(STRINGS "${system_file}" cross_line REGEX "CMAKE_CROSSCOMPILING \"TRUE\"")
        if(cross_line)
            set(crosscompiling TRUE)
        endif()
    endforeach()
    if(crosscompiling)
        set(ran "not run (cross build)")
    else()
        execute_process(COMMAND "${_ctest}" --output-on-failure WORKING_DIRECTORY "${bin}"
            RESULT_VARIABLE result OUTPUT_VARIABLE test_out ERROR_VARIABLE test_err)
        if(result EQUAL 0)
            set(ran "passed")
        else()
            set(ran "FAILED")
            message("${test_out}${test_err}")
            list(APPEND failures "the game's test fails (ctest status ${result})")
        endif()
        # Without exceptions: the message, then std::abort.
        if(cxx_flags MATCHES "-fno-exceptions")
            execute_process(COMMAND "${bin}/game" --null-text
                RESULT_VARIABLE result OUTPUT_VARIABLE null_out ERROR_VARIABLE null_err)
            if(NOT result STREQUAL "Subprocess aborted" OR NOT null_err STREQUAL "CString: null character pointer\n")
                list(APPEND failures "built with -fno-exceptions, a CString of a null pointer ended with '${result}' and wrote '${null_out}' and '${null_err}', expected an abort after the message 'CString: null character pointer'")
            else()
                set(ran "${ran}, a null text aborts with its message")
            endif()
        endif()
    endif()

    list(JOIN linked ", " linked_text)
    list(JOIN tests ", " tests_text)
    if(failures)
        foreach(failure IN LISTS failures)
            message("FAIL: ${build_name}: ${failure}")
            set(_all_failures "${_all_failures};${build_name}: ${failure}")
        endforeach()
        set(_all_failures "${_all_failures}" PARENT_SCOPE)
    else()
        message("ok: ${build_name} (CMAKE_CXX_FLAGS '${cxx_flags}' ${ARGN}): linked [${linked_text}], tests [${tests_text}], "
            "installs [${installed_text}], CMAKE_BUILD_TYPE empty, no Wine prefix, no test tools looked for, "
            "game test ${ran}")
    endif()
endfunction()

check_way(add_subdirectory add_subdirectory "")
check_way(FetchContent FetchContent "-fno-exceptions")
# A game built with link-time optimisation and Intel assembler syntax, both of which reach the
# library's own sources: its jumps to the chosen kernels must still link and assemble.
cmake_host_system_information(RESULT _host_processor QUERY OS_PLATFORM)
if(_host_processor MATCHES "x86_64|AMD64" AND NOT TOOLCHAIN MATCHES "aarch64|riscv")
    check_way(lto-intel-syntax add_subdirectory "-masm=intel" -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON)
endif()

list(FILTER _all_failures EXCLUDE REGEX "^$")
if(_all_failures)
    list(LENGTH _all_failures count)
    list(JOIN _all_failures "\n  " text)
    message(FATAL_ERROR "FAIL: tesk_core as a subproject, ${count} problem(s):\n  ${text}")
endif()
