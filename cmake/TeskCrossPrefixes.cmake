# For the cross-build toolchain files, after they set CMAKE_FIND_ROOT_PATH: the prefixes of
# CMAKE_PREFIX_PATH (the cache entry and the environment's) hold packages built for the target,
# such as an installed tesk_core. Under CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY, find_package
# would look for them only below the target's root (/usr/<triple>/opt/...); as roots of their own
# they are found where they are.
macro(tesk_cross_prefixes)
    list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
    if(DEFINED ENV{CMAKE_PREFIX_PATH})
        file(TO_CMAKE_PATH "$ENV{CMAKE_PREFIX_PATH}" _tesk_environment_prefixes)
        list(APPEND CMAKE_FIND_ROOT_PATH ${_tesk_environment_prefixes})
        unset(_tesk_environment_prefixes)
    endif()
endmacro()
