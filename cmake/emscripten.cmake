# The page's build (the `web` preset): Emscripten's own toolchain file, from the installation the
# emcc on PATH belongs to, as emcmake would give it.
find_program(ZQ_EMCC emcc REQUIRED)
file(REAL_PATH "${ZQ_EMCC}" emcc_path)
get_filename_component(emscripten_root "${emcc_path}" DIRECTORY)
include("${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
# Emscripten's own nm, beside emcc: the check of the charged drawing routines reads the game's
# library with it. Left to itself CMake takes llvm-nm, which only the llvm package puts on PATH,
# or else binutils' nm, which cannot read WebAssembly objects.
get_filename_component(emcc_folder "${ZQ_EMCC}" DIRECTORY)
find_program(CMAKE_NM emnm HINTS "${emcc_folder}" REQUIRED)
