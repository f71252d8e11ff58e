#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace frontend {

namespace {

bool writePng(std::FILE* file, const host::Screens& screens) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> rows(host::screenWidth * 3 * host::screenHeight * 2);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    for (int y = 0; y < host::screenHeight * 2; ++y) {
        const host::Picture& picture = y < host::screenHeight ? screens.upper : screens.lower;
        const std::uint16_t* source = picture.data() + (y % host::screenHeight) * host::screenWidth;
        png_byte* out = rows.data() + y * host::screenWidth * 3;
        for (int x = 0; x < host::screenWidth; ++x) {
            std::uint16_t pixel = source[x];
            *out++ = expandChannel(pixel & 31);
            *out++ = expandChannel((pixel >> 5) & 31);
            *out++ = expandChannel((pixel >> 10) & 31);
        }
    }
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < host::screenHeight * 2; ++y)
        rowPointers.push_back(rows.data() + y * host::screenWidth * 3);
    png_init_io(png, file);
    png_set_IHDR(png, info, host::screenWidth, host::screenHeight * 2, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rowPointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

PendingPng::PendingPng(std::string path, std::string temporary, int descriptor)
    : path_(std::move(path)), temporary_(std::move(temporary)), descriptor_(descriptor) {}

PendingPng::PendingPng(PendingPng&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::move(other.temporary_)),
      descriptor_(other.descriptor_) {
    other.descriptor_ = -1;
    other.temporary_.clear();
}

PendingPng::~PendingPng() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

std::optional<PendingPng> PendingPng::open(const std::string& path, std::string& error) {
    struct stat status {};
    if (path.empty()) {
        error = "the PNG path is empty";
        return std::nullopt;
    }
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        error = "cannot write PNG '" + path + "': it is a directory";
        return std::nullopt;
    }
    std::string temporary = path + ".tmp-XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) {
        error = "cannot write PNG '" + path + "': " + std::strerror(errno);
        return std::nullopt;
    }
    return PendingPng(path, name.data(), descriptor);
}

bool PendingPng::commit(const host::Screens& screens, std::string& error) {
    std::FILE* file = ::fdopen(descriptor_, "wb");
    if (file == nullptr) {
        error = "cannot write PNG '" + path_ + "': " + std::strerror(errno);
        return false;
    }
    descriptor_ = -1;
    bool written = writePng(file, screens);
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write PNG '" + path_ + "': writing failed";
        return false;
    }
    ::chmod(temporary_.c_str(), 0644);
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = "cannot write PNG '" + path_ + "': " + std::strerror(errno);
        return false;
    }
    temporary_.clear();
    return true;
}

} // namespace frontend
