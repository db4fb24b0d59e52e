# What the library asks of the units that use it, for the compiler that builds them; used by
# the library's own target and by the installed package (tesk_coreConfig.cmake).
#
# The public headers keep strict floating point for their own code with scoped pragmas, so
# nothing is needed except for clang: in its -ffp-contract=fast mode (which -ffast-math
# implies) clang disregards contraction pragmas. -ffp-contract=on, clang's default, honours
# them, and a unit's own a * b + c still fuses; TESK_FP_CONTRACT_ON tells the headers so, and
# they then leave out what they do on FMA targets where the mode is unknown (they declare their
# operations as ones that may trap, which clang's back end does not fuse, at some cost in speed).
# A target that wants to keep its own -ffp-contract sets the property TESK_CORE_OWN_FP_CONTRACT
# to ON and gets neither.
#
# tesk_core::strict_floating_point, for units that want the inline math inlined with g++ on a
# target with fused multiply-add: g++ inlines the headers' strict code only into functions built
# with the same floating-point options, and calls a strict copy from the others.

# The options for the library's target, and the target strict_floating_point, for the
# compiler of this build (CMAKE_CXX_COMPILER_ID of whoever includes this file).
function(tesk_core_usage_options library strict)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
            set(option /clang:-ffp-contract=on)
        else()
            set(option -ffp-contract=on)
        endif()
        set_property(TARGET ${library} APPEND PROPERTY INTERFACE_COMPILE_OPTIONS
            "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:TESK_CORE_OWN_FP_CONTRACT>>>:${option}>")
        set_property(TARGET ${library} APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS
            "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:TESK_CORE_OWN_FP_CONTRACT>>>:TESK_FP_CONTRACT_ON>")
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
        set(strict_options /fp:precise)
    elseif(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
        set(strict_options /fp:precise /clang:-ffp-contract=off)
    elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set(strict_options -ffp-contract=off -fno-fast-math -fno-tree-slp-vectorize)
    else()
        set(strict_options -ffp-contract=off -fno-fast-math)
    endif()
    set_property(TARGET ${strict} APPEND PROPERTY INTERFACE_COMPILE_OPTIONS ${strict_options})
endfunction()
