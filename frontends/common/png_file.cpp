#include "common/png_file.h"

#include <png.h>

#include <csetjmp>
#include <new>

#include "common/ds_colour.h"

namespace frontend {

namespace {

void appendToBuffer(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    try {
        bytes->insert(bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory"); // no C++ exception may cross libpng
    }
}

void noFlush(png_structp) {}

} // namespace

std::vector<std::uint8_t> encodePng(const host::Screens& screens) {
    std::vector<png_byte> rows(host::screenWidth * 3 * host::screenHeight * 2);
    for (int y = 0; y < host::screenHeight * 2; ++y) {
        const host::Picture& picture = y < host::screenHeight ? screens.upper : screens.lower;
        const std::uint16_t* source = picture.data() + (y % host::screenHeight) * host::screenWidth;
        png_byte* out = rows.data() + y * host::screenWidth * 3;
        for (int x = 0; x < host::screenWidth; ++x) {
            Rgb rgb = rgbOf(source[x]);
            *out++ = rgb.red;
            *out++ = rgb.green;
            *out++ = rgb.blue;
        }
    }
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < host::screenHeight * 2; ++y)
        rowPointers.push_back(rows.data() + y * host::screenWidth * 3);

    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::bad_alloc(); // libpng fails on memory only, writing into memory
    }
    png_set_write_fn(png, &bytes, appendToBuffer, noFlush);
    png_set_IHDR(png, info, host::screenWidth, host::screenHeight * 2, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rowPointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

support::Result<PendingPng> PendingPng::open(const std::string& path, bool keepExisting) {
    support::Result<support::OutputFile> file =
        support::OutputFile::open(path, {.what = "PNG", .keepExisting = keepExisting});
    if (!file)
        return file.failure();
    return PendingPng(std::move(*file));
}

support::Result<void> PendingPng::commit(const host::Screens& screens) {
    if (support::Result<void> written = file_.write(encodePng(screens)); !written)
        return written;
    return file_.commit();
}

} // namespace frontend
