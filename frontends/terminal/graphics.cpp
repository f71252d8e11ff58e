#include "terminal/graphics.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/ds_colour.h"

namespace terminal {

namespace {

constexpr char stringEnd[] = "\x1b\\";

std::uint16_t pixelAt(const host::Picture& picture, int x, int y) {
    return picture[std::size_t(y) * host::screenWidth + std::size_t(x)] & 0x7FFF;
}

int percent(int level) {
    return (level * 100 + 127) / 255;
}

void appendRun(std::string& out, char sixel, int count) {
    if (count > 3) {
        out += '!' + std::to_string(count);
        out += sixel;
    } else {
        out.append(std::size_t(count), sixel);
    }
}

std::string base64(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        unsigned value = unsigned(bytes[at]) << 16;
        if (at + 1 < bytes.size())
            value |= unsigned(bytes[at + 1]) << 8;
        if (at + 2 < bytes.size())
            value |= bytes[at + 2];
        out += digits[value >> 18 & 63];
        out += digits[value >> 12 & 63];
        out += at + 1 < bytes.size() ? digits[value >> 6 & 63] : '=';
        out += at + 2 < bytes.size() ? digits[value & 63] : '=';
    }
    return out;
}

} // namespace

std::optional<ImageArea> pictureArea(const host::Picture& picture,
                                     const frontend::CellGrid& cells) {
    int left = frontend::cellColumns, right = -1, top = frontend::cellRows, bottom = -1;
    for (int row = 0; row < frontend::cellRows; ++row)
        for (int column = 0; column < frontend::cellColumns; ++column) {
            if (cells[std::size_t(row * frontend::cellColumns + column)].character != 0)
                continue;
            std::uint16_t first = pixelAt(picture, column * 8, row * 8);
            bool plain = true;
            for (int y = 0; y < 8 && plain; ++y)
                for (int x = 0; x < 8 && plain; ++x)
                    plain = pixelAt(picture, column * 8 + x, row * 8 + y) == first;
            if (plain)
                continue;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    if (right < 0)
        return std::nullopt;
    ImageArea area;
    area.cellColumn = left;
    area.cellRow = top;
    area.cellColumns = right - left + 1;
    area.cellRows = bottom - top + 1;
    return area;
}

std::optional<std::string> sixelImage(const host::Picture& picture, const ImageArea& area,
                                      int width, int height) {
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // Each pixel of the image: the index of its colour.
    const int sourceWidth = area.cellColumns * 8, sourceHeight = area.cellRows * 8;
    std::vector<std::uint16_t> palette;
    std::vector<std::uint8_t> image(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        int sourceY = area.cellRow * 8 + (2 * y + 1) * sourceHeight / (2 * height);
        for (int x = 0; x < width; ++x) {
            int sourceX = area.cellColumn * 8 + (2 * x + 1) * sourceWidth / (2 * width);
            std::uint16_t colour = pixelAt(picture, sourceX, sourceY);
            auto found = std::find(palette.begin(), palette.end(), colour);
            if (found == palette.end()) {
                if (palette.size() == 256)
                    return std::nullopt;
                palette.push_back(colour);
                found = palette.end() - 1;
            }
            image[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                std::uint8_t(found - palette.begin());
        }
    }
    // Every pixel painted, so the background setting does not matter; the raster size stated.
    std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ';' + std::to_string(height);
    for (std::size_t index = 0; index < palette.size(); ++index) {
        frontend::Rgb rgb = frontend::rgbOf(palette[index]);
        out += '#' + std::to_string(index) + ";2;" + std::to_string(percent(rgb.red)) + ';' +
               std::to_string(percent(rgb.green)) + ';' + std::to_string(percent(rgb.blue));
    }
    std::vector<bool> used(palette.size());
    for (int band = 0; band < height; band += 6) {
        int bandRows = std::min(6, height - band);
        std::fill(used.begin(), used.end(), false);
        for (int y = band; y < band + bandRows; ++y)
            for (int x = 0; x < width; ++x)
                used[image[std::size_t(y) * std::size_t(width) + std::size_t(x)]] = true;
        bool first = true;
        for (std::size_t index = 0; index < palette.size(); ++index) {
            if (!used[index])
                continue;
            if (!first)
                out += '$'; // back to the band's start for the next colour
            first = false;
            out += '#' + std::to_string(index);
            char run = 0;
            int count = 0;
            for (int x = 0; x < width; ++x) {
                int bits = 0;
                for (int row = 0; row < bandRows; ++row)
                    if (image[std::size_t(band + row) * std::size_t(width) + std::size_t(x)] ==
                        index)
                        bits |= 1 << row;
                char sixel = char(63 + bits);
                if (sixel != run && count > 0) {
                    appendRun(out, run, count);
                    count = 0;
                }
                run = sixel;
                ++count;
            }
            appendRun(out, run, count);
        }
        if (band + 6 < height)
            out += '-';
    }
    return out + stringEnd;
}

std::string kittyImage(const host::Picture& picture, const ImageArea& area, int id) {
    std::vector<unsigned char> rgb;
    rgb.reserve(std::size_t(area.cellColumns) * std::size_t(area.cellRows) * 64 * 3);
    for (int y = area.cellRow * 8; y < (area.cellRow + area.cellRows) * 8; ++y)
        for (int x = area.cellColumn * 8; x < (area.cellColumn + area.cellColumns) * 8; ++x) {
            frontend::Rgb colour = frontend::rgbOf(pixelAt(picture, x, y));
            rgb.insert(rgb.end(), {(unsigned char)colour.red, (unsigned char)colour.green,
                                   (unsigned char)colour.blue});
        }
    std::string data = base64(rgb);
    std::string out;
    constexpr std::size_t piece = 4096;
    for (std::size_t at = 0; at < data.size() || at == 0; at += piece) {
        bool more = at + piece < data.size();
        out += "\x1b_G";
        if (at == 0)
            out += "a=T,f=24,q=2,C=1,i=" + std::to_string(id) +
                   ",s=" + std::to_string(area.cellColumns * 8) +
                   ",v=" + std::to_string(area.cellRows * 8) +
                   ",c=" + std::to_string(area.columns) + ",r=" + std::to_string(area.rows) + ',';
        out += more ? "m=1;" : "m=0;";
        out += data.substr(at, piece);
        out += stringEnd;
        if (data.empty())
            break;
    }
    return out;
}

std::string kittyClear() {
    return std::string("\x1b_Ga=d,d=a,q=2") + stringEnd;
}

} // namespace terminal
