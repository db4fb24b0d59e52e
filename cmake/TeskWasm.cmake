# A WebAssembly build (Emscripten, through cmake/wasm32-emscripten.cmake or Emscripten's own
# toolchain file): how our programs are linked and run.
#
# Every program runs under node, which the tests start as the cross-compiling emulator, as qemu
# starts those of the other cross builds. They are linked for node alone and with node's real
# file system (NODERAWFS): standard output then gets the program's bytes unchanged (the glue
# would otherwise decode them as UTF-8, and test case 3's name has the byte 0xD7), and Catch2's
# --out and --input-file reach real files. The wasm module is compiled synchronously: 3.1.6's
# glue otherwise loads it with fetch(), which node 18 and 20 have but which takes no file path.
# A target with the property TESK_WASM_PAGE is a page's program instead (tests/browser).

# The page of the WebAssembly build's tests, which runs programs in a browser (tests/browser).
set(TESK_BROWSER_PAGE_DIR ${PROJECT_BINARY_DIR}/tests/browser/page)

# tesk_browser_program(<target> <role> [EXPECTED <file>] [STATUS <status>] [ARGUMENTS <arguments>...])
#
# Links <target>'s sources again as a program of the page (<target>_page: for the browser,
# modularised, its standard streams caught byte for byte) and lists it for the page to run with
# <arguments>; it must exit with <status> (default 0). Role "test" is the test program, whose
# report the page shows; role "check" a program whose output must match EXPECTED, the committed
# file that its node run matches too.
function(tesk_browser_program target role)
    if(NOT EMSCRIPTEN)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "EXPECTED;STATUS" "ARGUMENTS")
    if(NOT DEFINED arg_STATUS)
        set(arg_STATUS 0)
    endif()
    set(page_target ${target}_page)
    if(NOT TARGET ${page_target})
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        list(TRANSFORM sources PREPEND "${source_dir}/" REGEX "^[^/]")
        get_target_property(libraries ${target} LINK_LIBRARIES)
        add_executable(${page_target} ${sources})
        target_link_libraries(${page_target} PRIVATE ${libraries})
        tesk_settings(${page_target})
        set_target_properties(${page_target} PROPERTIES TESK_WASM_PAGE ON RUNTIME_OUTPUT_DIRECTORY
            ${TESK_BROWSER_PAGE_DIR})
        target_link_options(${page_target} PRIVATE -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=${page_target}
            -sFORCE_FILESYSTEM=1)
        if(NOT TARGET tesk_browser_page)
            add_custom_target(tesk_browser_page ALL)
        endif()
        add_dependencies(tesk_browser_page ${page_target})
    endif()
    set(expected "null")
    if(arg_EXPECTED)
        get_filename_component(expected_name ${arg_EXPECTED} NAME)
        # The page's copies share one directory: a second file of the same name would replace the first.
        get_property(known GLOBAL PROPERTY TESK_BROWSER_EXPECTED_${expected_name})
        if(known AND NOT known STREQUAL arg_EXPECTED)
            message(FATAL_ERROR "tesk_browser_program(${target}): ${arg_EXPECTED} has the name of ${known}, which "
                "the page already holds: give the file a name of its own")
        endif()
        set_property(GLOBAL PROPERTY TESK_BROWSER_EXPECTED_${expected_name} ${arg_EXPECTED})
        configure_file(${arg_EXPECTED} ${TESK_BROWSER_PAGE_DIR}/expected/${expected_name} COPYONLY)
        set(expected "\"expected/${expected_name}\"")
    endif()
    set(arguments "")
    foreach(argument IN LISTS arg_ARGUMENTS)
        string(APPEND arguments "\"${argument}\", ")
    endforeach()
    set_property(GLOBAL APPEND PROPERTY TESK_BROWSER_PROGRAMS
        "{ role: \"${role}\", name: \"${target}\", script: \"$<TARGET_FILE_NAME:${page_target}>\", factory: \"${page_target}\", arguments: [ ${arguments}], status: ${arg_STATUS}, expected: ${expected} }")
endfunction()

if(NOT EMSCRIPTEN)
    return()
endif()

# Emscripten's toolchain names an emulator of its own (node, in some versions with an option
# that node 20 refuses): ours is node alone.
find_program(TESK_NODE NAMES node nodejs)
if(TESK_NODE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${TESK_NODE}")
else()
    unset(CMAKE_CROSSCOMPILING_EMULATOR)
    unset(CMAKE_CROSSCOMPILING_EMULATOR CACHE)
endif()

# Emscripten's linker runs its JavaScript optimiser under node, which needs Debian's acorn: a
# node that is not Debian's (nodesource's, say) does not look in /usr/share/nodejs by itself.
if(EXISTS /usr/share/nodejs/acorn)
    set(_tesk_node_path /usr/share/nodejs)
    if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
        set(_tesk_node_path "$ENV{NODE_PATH}:/usr/share/nodejs")
    endif()
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${_tesk_node_path}")
    # For the tests that run the compiler themselves.
    set(TESK_COMPILER_ENVIRONMENT "NODE_PATH=${_tesk_node_path}")
endif()

# Catch2 ends a test case with an exception and CString lets the standard string's pass:
# Emscripten's default ignores exceptions (-fignore-exceptions: a throw aborts the program).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Node programs: see above. The pre-js file tells the program which of its standard streams
# are terminals: Emscripten's glue says all three are, and Catch2 would colour a report that
# goes into a pipe or a file. EXIT_RUNTIME flushes the C streams when main returns.
set(_tesk_is_page "$<BOOL:$<TARGET_PROPERTY:TESK_WASM_PAGE>>")
set(TESK_WASM_LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/wasm-node-streams.js)
add_link_options(
    "$<$<NOT:${_tesk_is_page}>:-sENVIRONMENT=node;-sNODERAWFS=1;-sFORCE_FILESYSTEM=1;-sWASM_ASYNC_COMPILATION=0>"
    "$<$<NOT:${_tesk_is_page}>:SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/wasm-node-streams.js>"
    -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
