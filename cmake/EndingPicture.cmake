# Pictures stay editable PNGs in the tree; the build turns them into C++ arrays.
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
