#include "png_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>

#include "support/message_text.h"

namespace ndspack {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Must not return, as libpng requires of an error handler. The text is copied into the caller's
// string before the jump.
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<std::string*>(png_get_error_ptr(png));
    *failure = message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

} // namespace

support::Result<IndexedImage> readIndexedPng(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return support::failure("cannot open " + support::quotedArgument(path) + ": " +
                                std::strerror(errno));
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0)
        return support::failure(support::quotedArgument(path) + " is not a PNG file");

    std::string failure;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return support::failure("out of memory reading " + support::quotedArgument(path));
    }
    IndexedImage image;
    std::vector<png_bytep> rows;
    // libpng reports errors by a long jump back here; only trivially destructible state and
    // objects that outlive the jump are in between.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return support::failure(support::quotedArgument(path) + ": " + support::oneLine(failure));
    }
    png_init_io(png, file.get());
    png_set_sig_bytes(png, sizeof signature);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return support::failure(support::quotedArgument(path) + " is not an indexed-colour PNG");
    }
    png_set_packing(png); // one index a byte, whatever the bit depth
    png_read_update_info(png, info);
    image.width = int(png_get_image_width(png, info));
    image.height = int(png_get_image_height(png, info));
    if (image.width > 4096 || image.height > 4096) {
        png_destroy_read_struct(&png, &info, nullptr);
        return support::failure(support::quotedArgument(path) + " is far too large for an icon");
    }
    image.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
    rows.resize(std::size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[std::size_t(y)] = image.pixels.data() + std::size_t(y) * std::size_t(image.width);
    png_read_image(png, rows.data());
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(png, info, &palette, &colours);
    for (int i = 0; i < colours; ++i)
        image.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

} // namespace ndspack
