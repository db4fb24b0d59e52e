# Catch2 2.x as the target tesk::catch2, and TESK_CATCH2_CMAKE_DIR, the directory of its
# Catch.cmake.
#
# From an installed Catch2 2.13 (Debian's catch2 package, vcpkg's catch2 port, ...); where
# there is none, release v2.13.10 is fetched (FetchContent; FETCHCONTENT_SOURCE_DIR_CATCH2 can
# name a local copy of it instead).
#
# Debian's Catch2::Catch2 target adds -isystem /usr/include, which in a MinGW cross build shadows
# MinGW's own C headers: there the compiler gets a directory that holds only catch2/.

if(TARGET tesk::catch2)
    return()
endif()

add_library(tesk_catch2 INTERFACE)
add_library(tesk::catch2 ALIAS tesk_catch2)

if(CMAKE_CROSSCOMPILING)
    find_path(TESK_CATCH2_INCLUDE_DIR catch2/catch.hpp
        PATHS /usr/include /usr/local/include
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endif()

if(TESK_CATCH2_INCLUDE_DIR)
    set(_only_catch2 "${CMAKE_BINARY_DIR}/catch2-include")
    file(MAKE_DIRECTORY "${_only_catch2}")
    file(CREATE_LINK "${TESK_CATCH2_INCLUDE_DIR}/catch2" "${_only_catch2}/catch2" SYMBOLIC)
    target_include_directories(tesk_catch2 SYSTEM INTERFACE "${_only_catch2}")
    set(TESK_CATCH2_CMAKE_DIR "${TESK_CATCH2_INCLUDE_DIR}/../lib/cmake/Catch2" CACHE PATH "Catch2's CMake scripts")
    return()
endif()

find_package(Catch2 2.13 QUIET)
if(Catch2_FOUND)
    message(STATUS "Catch2 ${Catch2_VERSION}: ${Catch2_DIR}")
    target_link_libraries(tesk_catch2 INTERFACE Catch2::Catch2)
    set(TESK_CATCH2_CMAKE_DIR "${Catch2_DIR}" CACHE PATH "Catch2's CMake scripts")
    return()
endif()

message(STATUS "Catch2 2.13 not installed: fetching release v2.13.10")
include(FetchContent)
FetchContent_Declare(Catch2
    GIT_REPOSITORY https://github.com/catchorg/Catch2.git
    GIT_TAG v2.13.10
    GIT_SHALLOW TRUE)
FetchContent_MakeAvailable(Catch2)
target_link_libraries(tesk_catch2 INTERFACE Catch2::Catch2)
set(TESK_CATCH2_CMAKE_DIR "${catch2_SOURCE_DIR}/contrib" CACHE PATH "Catch2's CMake scripts")
