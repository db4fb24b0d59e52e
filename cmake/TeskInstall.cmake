# Installs the library with its headers, its licence, a CMake package (find_package(tesk_core
# CONFIG) and tesk_core::tesk_core) and a pkg-config file, and the programs that were built;
# CPack makes an archive of the same (tesk_core-<version>-Linux.tar.gz, -win64.zip).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TESK_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/tesk_core")

install(TARGETS tesk_core EXPORT tesk_coreTargets
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/tesk_core/include/" "${PROJECT_BINARY_DIR}/tesk_core/include/"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(EXPORT tesk_coreTargets
    NAMESPACE tesk_core::
    DESTINATION "${TESK_INSTALL_CMAKEDIR}")

configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/tesk_coreConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/tesk_coreConfig.cmake"
    INSTALL_DESTINATION "${TESK_INSTALL_CMAKEDIR}")
# Before 1.0 a minor version may change the interface: 0.1.x satisfies a request for 0.1.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/tesk_coreConfigVersion.cmake"
    COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/tesk_coreConfig.cmake" "${PROJECT_BINARY_DIR}/tesk_coreConfigVersion.cmake"
    "${PROJECT_SOURCE_DIR}/cmake/tesk_coreCompilerOptions.cmake"
    DESTINATION "${TESK_INSTALL_CMAKEDIR}")

# pkg-config, with the library's name for the configuration built (Debug adds its postfix).
configure_file("${PROJECT_SOURCE_DIR}/cmake/tesk_core.pc.in" "${PROJECT_BINARY_DIR}/tesk_core.pc.in" @ONLY)
file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/pkgconfig/$<CONFIG>/tesk_core.pc"
    INPUT "${PROJECT_BINARY_DIR}/tesk_core.pc.in")
install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/$<CONFIG>/tesk_core.pc"
    DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tesk_core")

foreach(program tesk_core_test velmarith_win_console)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    endif()
endforeach()

set(CPACK_PACKAGE_NAME tesk_core)
set(CPACK_PACKAGE_VENDOR "the tesk_core authors")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
