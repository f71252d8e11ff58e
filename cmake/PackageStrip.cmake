# Run by CPack on its staging tree before it packs it: what Debian's own packaging strips beyond
# `strip`, the compilers' notes (.comment, .note) from the programs and the libretro core.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER staged INCLUDE REGEX "/games/[^/]+$|/libretro/[^/]+\\.so$")
foreach(program IN LISTS staged)
    execute_process(COMMAND "${CPACK_ZQ_OBJCOPY}" --remove-section=.comment --remove-section=.note
                            "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
