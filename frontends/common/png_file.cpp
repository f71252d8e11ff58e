#include "common/png_file.h"

#include <png.h>

#include <csetjmp>
#include <new>

#include "common/ds_colour.h"
#include "common/screen_layout.h"

namespace frontend {

namespace {

void appendToBuffer(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    try {
        // libpng delivers the file in pieces, in order, so each is appended to the vector
        // registered with png_set_write_fn.
        bytes->insert(bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory"); // no C++ exception may cross libpng
    }
}

// Memory needs no flushing; the empty function keeps libpng from falling back on its default,
// which expects a C file.
void noFlush(png_structp) {}

} // namespace

std::vector<std::uint8_t> encodePng(const host::Screens& screens) {
    // One above the other with no gap, the DS's screens as they are.
    const ScreenLayout layout = layoutAtScale(1, {Arrangement::stacked, false, false});
    const int width = layout.picture.width;
    const int height = layout.picture.height;
    std::vector<png_byte> rows(std::size_t(width) * 3 * std::size_t(height));
    for (auto [picture, place] :
         {std::pair{&screens.upper, layout.upper}, std::pair{&screens.lower, layout.lower}})
        for (int y = 0; y < place.height; ++y) {
            const std::uint16_t* source = picture->data() + y * host::screenWidth;
            png_byte* out = rows.data() + (std::size_t(place.y + y) * width + place.x) * 3;
            for (int x = 0; x < place.width; ++x) {
                Rgb rgb = rgbOf(source[x]);
                *out++ = rgb.red;
                *out++ = rgb.green;
                *out++ = rgb.blue;
            }
        }
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < height; ++y)
        rowPointers.push_back(rows.data() + std::size_t(y) * width * 3);

    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::bad_alloc(); // libpng fails on memory only, writing into memory
    }
    png_set_write_fn(png, &bytes, appendToBuffer, noFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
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
    // Encoding happens here and can throw std::bad_alloc; a failed write returns before the file
    // is committed.
    if (support::Result<void> written = file_.write(encodePng(screens)); !written)
        return written;
    return file_.commit();
}

} // namespace frontend
