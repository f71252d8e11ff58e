# The page's build (the `web` preset): Emscripten's own toolchain file, from the installation the
# emcc on PATH belongs to, as emcmake would give it.
find_program(ZQ_EMCC emcc REQUIRED)
file(REAL_PATH "${ZQ_EMCC}" emcc_path)
get_filename_component(emscripten_root "${emcc_path}" DIRECTORY)
include("${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
