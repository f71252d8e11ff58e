# The `rom` target of the host build: builds the packer here, then configures and builds the DS
# build (this tree with the cross toolchain, cmake/DsBuild.cmake) in ds/, which packs
# ds/zovrantequimbles.nds and the bench's and the tests' DS programs.
include(ExternalProject)

# A package build makes the ROM with everything else; other builds only on request.
set(exclude_from_all TRUE)
if(ZQ_PACKAGE)
    set(exclude_from_all FALSE)
endif()

set(ZQ_ROM_DIR "${CMAKE_BINARY_DIR}/ds")
set(ZQ_ROM "${ZQ_ROM_DIR}/zovrantequimbles.nds")
ExternalProject_Add(rom
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${ZQ_ROM_DIR}"
    CMAKE_ARGS --toolchain "${CMAKE_SOURCE_DIR}/cmake/arm-none-eabi-ds.cmake"
               -DCMAKE_BUILD_TYPE=RelWithDebInfo
               -DZQ_NDSPACK=$<TARGET_FILE:ndspack>
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${ZQ_ROM}"
    DEPENDS ndspack
    EXCLUDE_FROM_ALL ${exclude_from_all}
    USES_TERMINAL_BUILD TRUE)

# `bench_ds`: how long draw_gamescreen takes on the emulated DS (needs gdb-multiarch).
add_custom_target(bench_ds
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/bench/ds/time_draw_gamescreen.py"
            --rom "${ZQ_ROM_DIR}/zovrantequimbles-bench.nds" --elf "${ZQ_ROM_DIR}/arm9_bench.elf"
    DEPENDS rom
    USES_TERMINAL
    VERBATIM)
