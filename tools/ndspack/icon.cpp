/*
 * Turns a picture of one palette index per pixel into the tile bytes and 15-bit colours that
 * buildBanner copies into the banner. makeIcon checks the size first, then each index while
 * packing it, so a failure returns no half-filled icon; toBgr555 converts the palette last.
 */
#include "icon.h"

#include <string>

namespace ndspack {

std::uint16_t toBgr555(Rgb colour) {
    return std::uint16_t((colour.red >> 3) | ((colour.green >> 3) << 5) |
                         ((colour.blue >> 3) << 10));
}

support::Result<Icon> makeIcon(const IndexedImage& image) {
    if (image.width != iconSize || image.height != iconSize)
        return support::failure("the icon must be 32 x 32 pixels, not " +
                                std::to_string(image.width) + " x " + std::to_string(image.height));
    Icon icon;
    for (int y = 0; y < iconSize; ++y) {
        for (int x = 0; x < iconSize; ++x) {
            std::uint8_t index = image.pixels[std::size_t(y * iconSize + x)];
            if (index >= iconColours)
                return support::failure("the icon uses colour " + std::to_string(index) +
                                        "; it may use only the first 16");
            // A picture may carry fewer than 16 colours, so an index below 16 can still miss its
            // palette.
            if (index >= image.palette.size())
                return support::failure(
                    "the icon's pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                    ") uses colour " + std::to_string(index) + ", past the end of its palette of " +
                    std::to_string(image.palette.size()));
            // Tiles go row by row across the icon; each holds 8 rows of 4 bytes.
            int tile = (y / 8) * (iconSize / 8) + x / 8;
            // Pixel (9, 1) is in tile 1: 32 + 4 + 0 = byte 36, high nibble.
            std::size_t offset = std::size_t(tile * 32 + (y % 8) * 4 + (x % 8) / 2);
            icon.tiles[offset] |= std::uint8_t(x % 2 == 0 ? index : index << 4);
        }
    }
    // Entries the picture lacks stay 0.
    for (std::size_t i = 0; i < image.palette.size() && i < iconColours; ++i)
        icon.palette[i] = toBgr555(image.palette[i]);
    return icon;
}

} // namespace ndspack
