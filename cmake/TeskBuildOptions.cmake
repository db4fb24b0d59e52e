# Compiler settings shared by every target of ours.

option(TESK_WARNINGS_AS_ERRORS "Treat compiler warnings as errors in our own code" ON)

# Warnings for a target of ours; third-party headers come in as system headers and stay quiet.
function(tesk_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(TESK_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Instruction set level for every target, e.g. x86-64-v3; empty keeps the compiler's default.
# Results must not change with it (see tests/digest).
set(TESK_MARCH "" CACHE STRING "Value for -march on every target (empty: the compiler's default)")
if(TESK_MARCH)
    add_compile_options(-march=${TESK_MARCH})
endif()
