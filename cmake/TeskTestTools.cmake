# The tools that drive some of the tests: Python 3 for the test drivers, valgrind for the
# memcheck tests (tests/memcheck), Wine for the programs of a Windows cross build.
#
# A missing tool leaves its tests out with a message, or, with TESK_REQUIRE_TEST_TOOLS (the
# presets of the README's commands), stops the configure naming the package to install.

function(tesk_missing_tool what package consequence)
    if(TESK_REQUIRE_TEST_TOOLS)
        message(FATAL_ERROR "${what} not found: install the Debian package ${package} (scripts/setup.sh does). "
            "${consequence} need it; configure with -DTESK_REQUIRE_TEST_TOOLS=OFF to leave them out.")
    endif()
    message(STATUS "${what} not found: ${consequence} are left out")
endfunction()

# Test commands name the interpreter by its path, never as the imported target
# Python3::Interpreter: CMake puts the cross-compiling emulator in front of any executable
# target in a test command, and Wine reports status 0 for every Linux program it starts.
find_package(Python3 3.9 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    set(TESK_PYTHON "${Python3_EXECUTABLE}")
else()
    set(TESK_PYTHON "")
    tesk_missing_tool("Python 3.9 or newer" python3 "The tests driven by Python scripts")
endif()

# A Windows cross build's programs run under Wine, a WebAssembly build's under node
# (cmake/TeskWasm.cmake), another cross build's under the emulator its toolchain file names
# (TESK_CAN_RUN_PROGRAMS is cleared without them).
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Windows")
    include(TeskWinePrefix)
elseif(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR AND EMSCRIPTEN)
    tesk_missing_tool("node" nodejs "The tests of this WebAssembly build")
    set(TESK_CAN_RUN_PROGRAMS OFF)
elseif(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    tesk_missing_tool("An emulator for ${CMAKE_SYSTEM_PROCESSOR} (qemu-${CMAKE_SYSTEM_PROCESSOR})" qemu-user
        "The tests of this cross build")
    set(TESK_CAN_RUN_PROGRAMS OFF)
endif()
