# Compiler settings shared by every target of ours.

# Off in a game's build, whose newer compiler may warn where ours does not.
option(TESK_WARNINGS_AS_ERRORS "Treat compiler warnings as errors in our own code" ${PROJECT_IS_TOP_LEVEL})

# True for cl and clang-cl, whose options are cl's.
if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC" OR (MSVC AND NOT CMAKE_CXX_COMPILER_FRONTEND_VARIANT))
    set(TESK_MSVC_FRONTEND ON)
else()
    set(TESK_MSVC_FRONTEND OFF)
endif()

# Warnings for a target of ours; third-party headers come in as system headers and stay quiet.
function(tesk_warnings target)
    if(TESK_MSVC_FRONTEND)
        target_compile_options(${target} PRIVATE /W4 /permissive-)
        if(TESK_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE /WX)
        endif()
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
        if(TESK_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
endfunction()

# Floating-point settings of our own units: no contraction into fused multiply-add and no
# fast-math, so that what the library computes is the same on every compiler and -march level.
# The public headers set the same for their own code with scoped pragmas, whatever the units
# that include them are built with.
function(tesk_strict_fp target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
        target_compile_options(${target} PRIVATE /fp:precise)
    elseif(TESK_MSVC_FRONTEND)
        # clang-cl ignores -ffp-contract, and /fp:precise alone lets it contract.
        target_compile_options(${target} PRIVATE /fp:precise /clang:-ffp-contract=off)
    elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # The same as the headers' own region (impl/StrictFloatBegin.h), so that g++ inlines it.
        target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math -fno-tree-slp-vectorize)
    else()
        target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
    endif()
endfunction()

# Instruction set level for every target, e.g. x86-64-v3; empty keeps the compiler's default.
# Results must not change with it (see tests/digest).
set(TESK_MARCH "" CACHE STRING "Value for -march on every target (empty: the compiler's default)")
if(TESK_MARCH)
    add_compile_options(-march=${TESK_MARCH})
endif()

# The settings of every target of ours: warnings and strict floating point (which also keeps
# the library's usage option for clang units off them, see cmake/tesk_coreCompilerOptions.cmake).
function(tesk_settings target)
    tesk_warnings(${target})
    tesk_strict_fp(${target})
    set_target_properties(${target} PROPERTIES TESK_CORE_OWN_FP_CONTRACT ON)
    if(TESK_WASM_LINK_DEPENDS)
        # The files that cmake/TeskWasm.cmake links into every program.
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TESK_WASM_LINK_DEPENDS})
    endif()
endfunction()
