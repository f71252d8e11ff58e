// The packer's icon with any file for a PNG: an icon, or a refusal; never a crash,
// a leak or a hang. libpng reports errors by a long jump, which is worth hammering.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "icon.h"
#include "png_reader.h"

namespace {
std::string path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    path = "/tmp/zq-icon-fuzz-" + std::to_string(getpid()) + ".png";
    std::atexit([] { std::remove(path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
    if (support::Result<ndspack::IndexedImage> image = ndspack::readIndexedPng(path))
        (void)ndspack::makeIcon(*image);
    return 0;
}
