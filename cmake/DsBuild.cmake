# The DS build, from the top-level CMakeLists.txt: the platform (platform/ds, which makes the
# game's ROM and gives arm9_program and ds_rom to the rest), the services and the game over it,
# and the folders that make DS programs of their own. Every program and ROM lands at the top of
# the build, where the tests and benches look for them.
#   cmake -S . -B build-ds -G Ninja --toolchain cmake/arm-none-eabi-ds.cmake \
#         -DZQ_NDSPACK=<host build>/tools/ndspack/ndspack
enable_language(C ASM)
set(ZQ_NDSPACK "" CACHE FILEPATH "The host-built packer; without it only the programs are built")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")

add_compile_options(
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions$<SEMICOLON>-fno-rtti$<SEMICOLON>-fno-threadsafe-statics>
    -ffunction-sections -fdata-sections
    # The ARM9 pays for a fetch that starts a new 32-byte cache line: each loop starts a line,
    # so what a loop costs a turn is the same wherever the linker puts it.
    -falign-loops=32)

include(cmake/EndingPicture.cmake)
add_subdirectory(platform/ds)
add_subdirectory(platform/common)
add_subdirectory(source)
add_subdirectory(bench/ds)
add_subdirectory(tests/rom/replay)
