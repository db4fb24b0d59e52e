# Installs the library with its headers and a CMake package, so that another project can
# find_package(tesk_core CONFIG REQUIRED) and link tesk_core::tesk_core; and the programs.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TESK_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/tesk_core")

install(TARGETS tesk_core EXPORT tesk_coreTargets
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/tesk_core/include/"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(EXPORT tesk_coreTargets
    NAMESPACE tesk_core::
    DESTINATION "${TESK_INSTALL_CMAKEDIR}")

configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/tesk_coreConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/tesk_coreConfig.cmake"
    INSTALL_DESTINATION "${TESK_INSTALL_CMAKEDIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/tesk_coreConfigVersion.cmake"
    COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/tesk_coreConfig.cmake" "${PROJECT_BINARY_DIR}/tesk_coreConfigVersion.cmake"
    DESTINATION "${TESK_INSTALL_CMAKEDIR}")

foreach(program tesk_core_test velmarith_win_console)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    endif()
endforeach()
