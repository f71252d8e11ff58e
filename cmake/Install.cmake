# What `cmake --install` puts where, laid out as Debian lays out games: the programs in
# <prefix>/games, their data in <prefix>/share/games/zovrantequimbles, manual pages in section 6,
# plus the menu entry, its icons and the AppStream metadata. Nothing else of the build tree is
# installed (the tests' GoogleTest comes from the system and installs nothing).
include(GNUInstallDirs)
# Two packages: the game's programs (this file's rules unless they say otherwise) and the
# libretro core (at the end).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)

set(ZQ_INSTALL_GAMESDIR games CACHE STRING "Where the programs go, under the prefix")
set(ZQ_INSTALL_GAMEDATADIR "${CMAKE_INSTALL_DATAROOTDIR}/games/zovrantequimbles"
    CACHE STRING "Where the ROM, the web page and the screenshots go, under the prefix")
set(ZQ_FULL_DATADIR "${CMAKE_INSTALL_PREFIX}/${ZQ_INSTALL_GAMEDATADIR}")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(zq_data_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(zq_app_id org.example.zovrantequimbles)
set(zq_packaging "${CMAKE_SOURCE_DIR}/packaging")
set(zq_out "${CMAKE_BINARY_DIR}/packaging")
set(zq_generated)

# The programs: each one a target and a manual page packaging/man/<program>.6.in.
set(ZQ_PROGRAMS zovrantequimbles zovrantequimbles-headless zovrantequimbles-term)

find_program(ZQ_GZIP gzip REQUIRED)
set(ZQ_PROVIDES "")
foreach(program IN LISTS ZQ_PROGRAMS)
    install(TARGETS ${program} RUNTIME DESTINATION "${ZQ_INSTALL_GAMESDIR}")
    configure_file("${zq_packaging}/man/${program}.6.in" "${zq_out}/man/${program}.6" @ONLY)
    add_custom_command(
        OUTPUT "${zq_out}/man/${program}.6.gz"
        COMMAND "${ZQ_GZIP}" -9 -n -f -k "${zq_out}/man/${program}.6"
        DEPENDS "${zq_out}/man/${program}.6"
        VERBATIM)
    list(APPEND zq_generated "${zq_out}/man/${program}.6.gz")
    install(FILES "${zq_out}/man/${program}.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6"
            PERMISSIONS ${zq_data_permissions})
    string(APPEND ZQ_PROVIDES "    <binary>${program}</binary>\n")
endforeach()

# The menu entry and its icons, the ROM's 32 x 32 icon at whole multiples.
# Exec names the program by its full path under the prefix given at install time, so the entry
# starts it whatever PATH the desktop has (/usr/games is not on every one).
install(CODE "
    file(READ \"${zq_packaging}/${zq_app_id}.desktop.in\" entry)
    string(REPLACE \"@GAMESDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${ZQ_INSTALL_GAMESDIR}\" entry
           \"\${entry}\")
    file(WRITE \"${zq_out}/${zq_app_id}.desktop\" \"\${entry}\")")
install(FILES "${zq_out}/${zq_app_id}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications" PERMISSIONS ${zq_data_permissions})
# The sizes that are no whole multiple of 32 come from the icons drawn at 16 and 24 pixels, so
# that every size is as sharp: 48 is the 24 doubled.
foreach(icon_size "16|icon-16|16|1" "24|icon-24|24|1" "32|icon|32|1" "48|icon-24|24|2"
        "64|icon|32|2" "128|icon|32|4" "256|icon|32|8" "512|icon|32|16")
    string(REPLACE "|" ";" icon_size "${icon_size}")
    list(GET icon_size 0 size)
    list(GET icon_size 1 drawn)
    list(GET icon_size 2 side)
    list(GET icon_size 3 factor)
    set(icon "${zq_out}/icons/${size}x${size}/zovrantequimbles.png")
    add_custom_command(
        OUTPUT "${icon}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${zq_out}/icons/${size}x${size}"
        COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/icon_images.py" png
                "${CMAKE_SOURCE_DIR}/assets/${drawn}.png" "${icon}" ${factor} ${side}
        DEPENDS "${CMAKE_SOURCE_DIR}/assets/${drawn}.png" "${CMAKE_SOURCE_DIR}/tools/icon_images.py"
        VERBATIM)
    list(APPEND zq_generated "${icon}")
    install(FILES "${icon}"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps"
            PERMISSIONS ${zq_data_permissions})
endforeach()

# AppStream metadata; its screenshots are the runner's pictures, made here and installed with
# the data (the web page's host serves them).
configure_file("${zq_packaging}/${zq_app_id}.metainfo.xml.in"
               "${zq_out}/${zq_app_id}.metainfo.xml" @ONLY)
install(FILES "${zq_out}/${zq_app_id}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo" PERMISSIONS ${zq_data_permissions})
set(zq_screenshots
    "title|--frames|10"
    "play|--keys|start wait 4 up left*7")
foreach(shot IN LISTS zq_screenshots)
    string(REPLACE "|" ";" shot "${shot}")
    list(POP_FRONT shot name)
    set(png "${zq_out}/screenshots/${name}.png")
    add_custom_command(
        OUTPUT "${png}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${zq_out}/screenshots"
        COMMAND zovrantequimbles-headless --clock 12:34:56 ${shot} --png "${png}"
        DEPENDS zovrantequimbles-headless
        VERBATIM)
    list(APPEND zq_generated "${png}")
    install(FILES "${png}" DESTINATION "${ZQ_INSTALL_GAMEDATADIR}/screenshots"
            PERMISSIONS ${zq_data_permissions})
endforeach()

# The licence and the history, as Debian keeps them for every package.
set(ZQ_PACKAGE_VERSION "${ZQ_VERSION}-1")
execute_process(
    COMMAND date -u -R -d "${ZQ_RELEASE_DATE}"
    OUTPUT_VARIABLE ZQ_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
configure_file("${zq_packaging}/changelog.Debian.in" "${zq_out}/changelog.Debian" @ONLY)
add_custom_command(
    OUTPUT "${zq_out}/changelog.Debian.gz"
    COMMAND "${ZQ_GZIP}" -9 -n -f -k "${zq_out}/changelog.Debian"
    DEPENDS "${zq_out}/changelog.Debian"
    VERBATIM)
list(APPEND zq_generated "${zq_out}/changelog.Debian.gz")
install(FILES "${zq_packaging}/copyright" "${zq_out}/changelog.Debian.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}" PERMISSIONS ${zq_data_permissions})

add_custom_target(install_files ALL DEPENDS ${zq_generated})

# The DS ROM and the web page need their cross compilers: only a package build makes them.
if(ZQ_PACKAGE)
    install(FILES "${ZQ_ROM}" DESTINATION "${ZQ_INSTALL_GAMEDATADIR}"
            PERMISSIONS ${zq_data_permissions})
    install(DIRECTORY "${ZQ_WEB_SITE}/" DESTINATION "${ZQ_INSTALL_GAMEDATADIR}/web"
            FILE_PERMISSIONS ${zq_data_permissions})
endif()

# The libretro core, laid out as Debian's own cores are: the library and its descriptor for
# GNOME Games in the multiarch libretro folder, the info file RetroArch lists cores by, an
# AppStream add-on for both frontends, and its own copyright and history.
set(ZQ_INSTALL_LIBRETRODIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/libretro"
    CACHE STRING "Where the libretro core goes, under the prefix")
set(zq_libretro_doc "${CMAKE_INSTALL_DATAROOTDIR}/doc/libretro-zovrantequimbles")
install(TARGETS zovrantequimbles_libretro LIBRARY DESTINATION "${ZQ_INSTALL_LIBRETRODIR}"
        PERMISSIONS ${zq_data_permissions} COMPONENT libretro)
configure_file("${zq_packaging}/libretro/zovrantequimbles.libretro.in"
               "${zq_out}/libretro/zovrantequimbles.libretro" @ONLY)
configure_file("${zq_packaging}/libretro/org.example.zovrantequimbles.libretro.metainfo.xml.in"
               "${zq_out}/libretro/org.example.zovrantequimbles.libretro.metainfo.xml" @ONLY)
configure_file("${zq_packaging}/libretro/changelog.Debian.in"
               "${zq_out}/libretro/changelog.Debian" @ONLY)
add_custom_command(
    OUTPUT "${zq_out}/libretro/changelog.Debian.gz"
    COMMAND "${ZQ_GZIP}" -9 -n -f -k "${zq_out}/libretro/changelog.Debian"
    DEPENDS "${zq_out}/libretro/changelog.Debian"
    VERBATIM)
add_custom_target(install_libretro_files ALL DEPENDS "${zq_out}/libretro/changelog.Debian.gz")
install(FILES "${zq_out}/libretro/zovrantequimbles.libretro"
        DESTINATION "${ZQ_INSTALL_LIBRETRODIR}" PERMISSIONS ${zq_data_permissions}
        COMPONENT libretro)
install(FILES "${ZQ_LIBRETRO_INFO_DIR}/zovrantequimbles_libretro.info"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/libretro/info"
        PERMISSIONS ${zq_data_permissions} COMPONENT libretro)
install(FILES "${zq_out}/libretro/org.example.zovrantequimbles.libretro.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo" PERMISSIONS ${zq_data_permissions}
        COMPONENT libretro)
install(FILES "${zq_packaging}/copyright" "${zq_out}/libretro/changelog.Debian.gz"
        DESTINATION "${zq_libretro_doc}" PERMISSIONS ${zq_data_permissions} COMPONENT libretro)
