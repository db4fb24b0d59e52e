# Compiler settings shared by every target of ours.

option(TESK_WARNINGS_AS_ERRORS "Treat compiler warnings as errors in our own code" ON)

# Warnings for a target of ours; third-party headers come in as system headers and stay quiet.
function(tesk_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(TESK_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
