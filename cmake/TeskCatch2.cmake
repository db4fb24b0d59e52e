# Catch2 2.x, the header-only single include from Debian's catch2 package, as the target
# tesk::catch2.
#
# Debian's Catch2::Catch2 target adds -isystem /usr/include, which in a MinGW build shadows
# MinGW's own C headers. There we point the compiler at a directory that holds only catch2/.

if(TARGET tesk::catch2)
    return()
endif()

add_library(tesk_catch2 INTERFACE)
add_library(tesk::catch2 ALIAS tesk_catch2)

if(CMAKE_CROSSCOMPILING)
    find_path(TESK_CATCH2_INCLUDE_DIR catch2/catch.hpp
        PATHS /usr/include /usr/local/include
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT TESK_CATCH2_INCLUDE_DIR)
        message(FATAL_ERROR "Catch2 2.x not found (Debian package catch2)")
    endif()
    set(_only_catch2 "${CMAKE_BINARY_DIR}/catch2-include")
    file(MAKE_DIRECTORY "${_only_catch2}")
    file(CREATE_LINK "${TESK_CATCH2_INCLUDE_DIR}/catch2" "${_only_catch2}/catch2" SYMBOLIC)
    target_include_directories(tesk_catch2 SYSTEM INTERFACE "${_only_catch2}")
    set(TESK_CATCH2_CMAKE_DIR "${TESK_CATCH2_INCLUDE_DIR}/../lib/cmake/Catch2" CACHE PATH "Catch2's CMake scripts")
else()
    find_package(Catch2 2.13 REQUIRED)
    target_link_libraries(tesk_catch2 INTERFACE Catch2::Catch2)
    set(TESK_CATCH2_CMAKE_DIR "${Catch2_DIR}" CACHE PATH "Catch2's CMake scripts")
endif()
