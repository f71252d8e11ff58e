# A package build (-DZQ_PACKAGE=ON): the DS ROM and the web page are built with everything else
# and installed with it, the programs get the hardening Debian builds its packages with, and
# `cmake --build <dir> --target package` makes zovrantequimbles_<version>-1_<arch>.deb.
if(ZQ_PACKAGE)
    if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
        set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install path prefix" FORCE)
    endif()
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2> -fstack-protector-strong -fstack-clash-protection
                        -fcf-protection)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zovrantequimbles)
set(CPACK_PACKAGE_VERSION "${ZQ_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PACKAGE_CONTACT "The zovrantequimbles authors <authors@example.org>")
set(CPACK_PACKAGE_VENDOR "The zovrantequimbles authors")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://zovrantequimbles.example.org/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "robot looks for kitten among odd things, on a model of the DS")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "You are a robot on a field of character cells. Twenty odd things lie about,
each with a one-line description; one of them is kitten. Walk into things
until you find kitten, then press Start for a fresh field.
.
The game was written for the Nintendo DS; it plays here in a window on an
exact model of the DS hardware it uses, or in a terminal. The package also
holds the game as a ROM for a DS or an emulator, a static web page of it, and
a runner that plays key scripts with no window and reports what the screens
show.")
# The libraries the programs link are looked up by dpkg-shlibdeps, not typed here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_ZQ_OBJCOPY "${CMAKE_OBJCOPY}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Two packages from the one build: the game's programs, and the libretro core.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game libretro)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME zovrantequimbles)
set(CPACK_DEBIAN_LIBRETRO_PACKAGE_NAME libretro-zovrantequimbles)
set(CPACK_DEBIAN_LIBRETRO_PACKAGE_SECTION games)
# Any libretro frontend loads it; Debian's own cores name RetroArch first.
set(CPACK_DEBIAN_LIBRETRO_PACKAGE_RECOMMENDS "retroarch | libretro-frontend")
set(CPACK_DEBIAN_LIBRETRO_DESCRIPTION "robot looks for kitten, as a libretro core
You are a robot on a field of character cells. Twenty odd things lie about,
each with a one-line description; one of them is kitten. Walk into things
until you find kitten, then press Start for a fresh field.
.
This package provides the game, on an exact model of the DS hardware it was
written for, as a core for libretro frontends such as RetroArch and GNOME
Games. It needs no content; a recording of a game (.keys) given as content is
played back, then the keys are the player's. Save states are supported.")
include(CPack)
