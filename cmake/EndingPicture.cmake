# Pictures stay editable PNGs in the tree; the build turns them into C++ arrays.
# The system's python3 where there is one: the tests import Debian's Python packages
# (scripts/packages-test.txt), which another python3 earlier on PATH (a pyenv, a virtualenv)
# does not see. -DPython3_EXECUTABLE=... still chooses another.
if(EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the build and tests run")
endif()
find_package(Python3 COMPONENTS Interpreter REQUIRED)

# add_indexed_picture(TARGET PNG PREFIX WIDTH HEIGHT)
# Adds PREFIX_img_bin, PREFIX_pal_bin and their sizes, converted from the indexed PNG (a path
# relative to the calling directory), to TARGET's sources. Call it in the directory that
# creates TARGET, so that the generated file is built for it.
function(add_indexed_picture target png prefix width height)
    set(converter "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/indexed_png_to_cpp.py")
    get_filename_component(picture "${png}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(generated "${CMAKE_CURRENT_BINARY_DIR}/${prefix}.cpp")
    add_custom_command(
        OUTPUT "${generated}"
        COMMAND "${Python3_EXECUTABLE}" "${converter}" "${picture}" "${generated}" "${prefix}"
                "${width}" "${height}"
        DEPENDS "${picture}" "${converter}"
        COMMENT "Converting ${png} into ${prefix} arrays"
        VERBATIM)
    target_sources(${target} PRIVATE "${generated}")
endfunction()

# add_icon_rgba(TARGET PNG PREFIX)
# Adds PREFIX_rgba, the ROM icon's 32 x 32 pixels as RGBA (palette entry 0 transparent), to
# TARGET's sources. tools/icon_images.py also draws the page's favicon from the same PNG.
function(add_icon_rgba target png prefix)
    set(converter "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/icon_images.py")
    set(reader "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/indexed_png_to_cpp.py")
    get_filename_component(picture "${png}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(generated "${CMAKE_CURRENT_BINARY_DIR}/${prefix}.cpp")
    add_custom_command(
        OUTPUT "${generated}"
        COMMAND "${Python3_EXECUTABLE}" "${converter}" cpp "${picture}" "${generated}" "${prefix}"
        DEPENDS "${picture}" "${converter}" "${reader}"
        COMMENT "Converting ${png} into ${prefix}_rgba"
        VERBATIM)
    target_sources(${target} PRIVATE "${generated}")
endfunction()
