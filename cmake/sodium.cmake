# libsodium as the target PkgConfig::SODIUM: from pkg-config where there is one (Linux), otherwise
# from the CMake package vcpkg installs (Windows, where pkg-config is usually absent).
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
    pkg_check_modules(SODIUM IMPORTED_TARGET libsodium)
endif()
if(NOT TARGET PkgConfig::SODIUM)
    find_package(unofficial-sodium CONFIG REQUIRED)
    add_library(PkgConfig::SODIUM INTERFACE IMPORTED)
    target_link_libraries(PkgConfig::SODIUM INTERFACE unofficial-sodium::sodium)
endif()
