# Wine for the tests of a MinGW build: the commands it needs, and the build's own prefix.
#
# The prefix is set up once, here: the first start of a new prefix takes seconds and goes on in
# the background, which slows or races the first tests.

foreach(_tool wine wineserver wineboot)
    find_program(TESK_${_tool}_PROGRAM ${_tool} NO_CMAKE_FIND_ROOT_PATH)
    if(NOT TESK_${_tool}_PROGRAM)
        tesk_missing_tool("'${_tool}'" wine "The tests of this Windows build, which run under Wine,")
        set(TESK_CAN_RUN_PROGRAMS OFF)
        return()
    endif()
endforeach()

set(_prefix "${CMAKE_BINARY_DIR}/wineprefix")
if(NOT EXISTS "${_prefix}/system.reg")
    message(STATUS "Creating the Wine prefix ${_prefix}")
    set(_env env WINEPREFIX=${_prefix} WINEDEBUG=-all)
    execute_process(COMMAND ${_env} ${TESK_wineboot_PROGRAM} --init
        RESULT_VARIABLE _result OUTPUT_QUIET ERROR_QUIET)
    # A crashing program would start winedbg, which writes its dump into the program's own
    # standard output after the program's last words; Windows starts no debugger there. A
    # debugger that exits at once ends the crashed process as Windows does.
    execute_process(COMMAND ${_env} ${TESK_wine_PROGRAM} reg add
        "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug"
        /v Debugger /d "cmd.exe /c exit %ld %ld" /f
        RESULT_VARIABLE _reg_result OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND ${_env} ${TESK_wineserver_PROGRAM} --wait)
    if(NOT _result EQUAL 0 OR NOT _reg_result EQUAL 0 OR NOT EXISTS "${_prefix}/system.reg")
        file(REMOVE_RECURSE "${_prefix}")
        message(FATAL_ERROR "Could not create the Wine prefix ${_prefix} (wineboot: ${_result}, reg: ${_reg_result})")
    endif()
endif()
