# Cross-build for WebAssembly with Emscripten (Debian's emscripten package, or any other
# install) and run the programs under node. This file finds Emscripten's own toolchain file and
# includes it; cmake/TeskWasm.cmake sets up how our programs run, with this file or Emscripten's
# own (emcmake) alike.

# Emscripten's file says x86 unless told otherwise: wasm32 is what the code runs on.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)

# Emscripten's root: EMSCRIPTEN in the environment, then what em-config says, then Debian's place.
set(_tesk_emscripten_roots "$ENV{EMSCRIPTEN}")
find_program(TESK_EM_CONFIG em-config)
if(TESK_EM_CONFIG)
    execute_process(COMMAND ${TESK_EM_CONFIG} EMSCRIPTEN_ROOT
        OUTPUT_VARIABLE _tesk_em_root OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _tesk_em_result)
    if(_tesk_em_result EQUAL 0)
        list(APPEND _tesk_emscripten_roots "${_tesk_em_root}")
    endif()
endif()
list(APPEND _tesk_emscripten_roots /usr/share/emscripten /usr/lib/emscripten)
set(_tesk_emscripten_toolchain "")
foreach(_root IN LISTS _tesk_emscripten_roots)
    if(_root AND EXISTS "${_root}/cmake/Modules/Platform/Emscripten.cmake")
        set(_tesk_emscripten_toolchain "${_root}/cmake/Modules/Platform/Emscripten.cmake")
        break()
    endif()
endforeach()
if(NOT _tesk_emscripten_toolchain)
    message(FATAL_ERROR "Emscripten's CMake toolchain file (cmake/Modules/Platform/Emscripten.cmake) not found: "
        "install the Debian package emscripten (scripts/setup.sh does), or set EMSCRIPTEN to Emscripten's root")
endif()
include("${_tesk_emscripten_toolchain}")
