# Run by CPack on its staging tree before it packs it: what Debian's own packaging strips beyond
# `strip`, the compilers' notes (.comment, .note) from the programs.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/games/*")
foreach(program IN LISTS programs)
    execute_process(COMMAND "${CPACK_ZQ_OBJCOPY}" --remove-section=.comment --remove-section=.note
                            "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
