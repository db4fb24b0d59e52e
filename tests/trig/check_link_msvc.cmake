# cl's and clang-cl's check of the TESK_PORTABLE_TRIG choice: units of different choices in one
# link stop it with /FAILIFMISMATCH naming the rule, units of one choice pass it. clang-cl
# compiles in MSVC mode against the stub standard headers of tests/msvc, and lld-link links
# without any runtime (no MSVC or Windows SDK exists here; the runtime's symbols stay unresolved).
#
# cmake -DCLANG_CL=... -DLLD_LINK=... -DSTUBS=tests/msvc/stubs -DINCLUDE=include/dir -DSOURCE=tests/trig
#       -DWORK=dir -P check_link_msvc.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(compile "${CLANG_CL}" /nologo --target=x86_64-pc-windows-msvc /X -imsvc "${STUBS}" /std:c++17 /permissive- /O2
    /I "${INCLUDE}")

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(status "${status}" PARENT_SCOPE)
    set(output "${output}" PARENT_SCOPE)
endfunction()

foreach(unit "rotation-on|link_unit.cpp|/DTESK_PORTABLE_TRIG=1" "draw-off|package_game/draw.cpp|"
        "draw-on|package_game/draw.cpp|/DTESK_PORTABLE_TRIG=1")
    string(REPLACE "|" ";" unit "${unit}")
    list(GET unit 0 name)
    list(GET unit 1 source)
    list(LENGTH unit fields)
    set(definition)
    if(fields GREATER 2)
        list(GET unit 2 definition)
    endif()
    run(compile ${compile} ${definition} /c "/Fo${WORK}/${name}.obj" -- "${SOURCE}/${source}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "clang-cl does not compile ${source} ${definition}:\n${output}")
    endif()
endforeach()

set(link "${LLD_LINK}" /nodefaultlib /entry:main /subsystem:console /force:unresolved)
set(expected "mismatch detected for 'TESK_PORTABLE_TRIG_of_tesk_core_and_every_unit_must_agree'")
run(link ${link} "${WORK}/rotation-on.obj" "${WORK}/draw-off.obj" "/out:${WORK}/mismatched.exe")
string(FIND "${output}" "${expected}" found)
if(status EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "units of both choices in one link: status ${status}, expected \"${expected}\":\n${output}")
endif()
string(REGEX MATCH "[^\n]*${expected}[^\n]*" line "${output}")
message(STATUS "units of both choices: ${line}")
run(link ${link} "${WORK}/rotation-on.obj" "${WORK}/draw-on.obj" "/out:${WORK}/matched.exe")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "units of one choice do not link:\n${output}")
endif()
message(STATUS "units of one choice: link")
