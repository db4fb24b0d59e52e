# Installs the library with its headers, its licence, a CMake package (find_package(tesk_core
# CONFIG) and tesk_core::tesk_core) and a pkg-config file (component "library"), and the
# programs that were built, from an optimised configuration (component "programs"). CPack makes
# one archive of each component:
# tesk_core-<version>-Linux.tar.gz (-win64.zip) holds the library alone, and
# tesk_core-<version>-Linux-programs.tar.gz the test program and the launcher.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TESK_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/tesk_core")

# The include directory reaches the exported target through the library's own
# $<INSTALL_INTERFACE:include>: an INCLUDES DESTINATION here would list it a second time.
install(TARGETS tesk_core EXPORT tesk_coreTargets
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT library)
# impl/Avx.h and impl/KernelSets.h declare the library's own kernels, for the library and its
# checks only.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/tesk_core/include/" "${PROJECT_BINARY_DIR}/tesk_core/include/"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" COMPONENT library
    REGEX "/impl/(Avx|KernelSets)\\.h$" EXCLUDE)
install(EXPORT tesk_coreTargets
    NAMESPACE tesk_core::
    DESTINATION "${TESK_INSTALL_CMAKEDIR}" COMPONENT library)

# ON or OFF, whichever spelling the option was given in.
if(TESK_PORTABLE_TRIG)
    set(TESK_CORE_PORTABLE_TRIG ON)
else()
    set(TESK_CORE_PORTABLE_TRIG OFF)
endif()
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/tesk_coreConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/tesk_coreConfig.cmake"
    INSTALL_DESTINATION "${TESK_INSTALL_CMAKEDIR}")
# Before 1.0 a minor version may change the interface: 0.2.x satisfies a request for 0.2.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/tesk_coreConfigVersion.cmake"
    COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/tesk_coreConfig.cmake" "${PROJECT_BINARY_DIR}/tesk_coreConfigVersion.cmake"
    "${PROJECT_SOURCE_DIR}/cmake/tesk_coreCompilerOptions.cmake"
    DESTINATION "${TESK_INSTALL_CMAKEDIR}" COMPONENT library)

# pkg-config: tesk_core.pc for an optimised build, tesk_cored.pc for a Debug one (the library's
# postfix), so that a Debug build installed beside a release one leaves tesk_core.pc alone.
set(TESK_PC_FILE "tesk_core$<$<CONFIG:Debug>:d>.pc")
# On ELF the symbol that pulls gdb's script into the program (tesk_core/src/GdbScripts.cpp).
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    set(TESK_PC_LINK_OPTIONS "-Wl,-u,tesk_core_gdb_scripts ")
else()
    set(TESK_PC_LINK_OPTIONS "")
endif()
configure_file("${PROJECT_SOURCE_DIR}/cmake/tesk_core.pc.in" "${PROJECT_BINARY_DIR}/tesk_core.pc.in" @ONLY)
file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/pkgconfig/$<CONFIG>/${TESK_PC_FILE}"
    INPUT "${PROJECT_BINARY_DIR}/tesk_core.pc.in")
install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/$<CONFIG>/${TESK_PC_FILE}"
    DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT library)

install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tesk_core" COMPONENT library)

# The debuggers' views of the math types: gdb's and lldb's script and Visual Studio's .natvis
# (the package's config hands this copy to cl's and clang-cl's linker).
install(FILES "${PROJECT_SOURCE_DIR}/tesk_core/debugger/tesk_core_printers.py"
    "${PROJECT_SOURCE_DIR}/tesk_core/debugger/tesk_core.natvis"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/tesk_core/debugger" COMPONENT library)

# The programs install from an optimised configuration only: a Debug build installed into the
# prefix of a release one, for its libtesk_cored.a, leaves the release programs in place.
get_property(_tesk_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(_tesk_multi_config)
    set(_tesk_program_configs ${CMAKE_CONFIGURATION_TYPES})
else()
    set(_tesk_program_configs ${CMAKE_BUILD_TYPE})
endif()
set(_tesk_install_programs ON)
if(_tesk_program_configs)
    list(FILTER _tesk_program_configs EXCLUDE REGEX "^[Dd][Ee][Bb][Uu][Gg]$")
    if(NOT _tesk_program_configs)
        set(_tesk_install_programs OFF)
    endif()
    set(_tesk_program_configs CONFIGURATIONS ${_tesk_program_configs})
endif()
foreach(program tesk_core_test velmarith_win_console)
    if(TARGET ${program} AND _tesk_install_programs)
        install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT programs
            ${_tesk_program_configs})
    endif()
endforeach()

set(CPACK_PACKAGE_NAME tesk_core)
set(CPACK_PACKAGE_VENDOR "the tesk_core authors")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
# The names CPack would give the archives: <name>-<version>-Linux, -win64 or -win32.
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_SYSTEM_NAME win64)
    else()
        set(CPACK_SYSTEM_NAME win32)
    endif()
else()
    set(CPACK_GENERATOR TGZ)
    set(CPACK_SYSTEM_NAME "${CMAKE_SYSTEM_NAME}")
endif()
# One archive per component; the library's keeps the package's plain name.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL library)
if((TARGET tesk_core_test OR TARGET velmarith_win_console) AND _tesk_install_programs)
    list(APPEND CPACK_COMPONENTS_ALL programs)
endif()
set(CPACK_ARCHIVE_LIBRARY_FILE_NAME "tesk_core-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
set(CPACK_ARCHIVE_PROGRAMS_FILE_NAME "tesk_core-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}-programs")
include(CPack)
cpack_add_component(library DISPLAY_NAME "tesk_core library" DESCRIPTION "The static library, its headers and its CMake and pkg-config packages")
cpack_add_component(programs DISPLAY_NAME "tesk_core programs" DESCRIPTION "The test program tesk_core_test and the console launcher")
