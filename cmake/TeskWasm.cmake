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
add_link_options(
    "$<$<NOT:${_tesk_is_page}>:-sENVIRONMENT=node;-sNODERAWFS=1;-sFORCE_FILESYSTEM=1;-sWASM_ASYNC_COMPILATION=0>"
    "$<$<NOT:${_tesk_is_page}>:SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/wasm-node-streams.js>"
    -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
