#include "terminal/block_cells.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace terminal {

namespace {

// How much of each pixel row of a cell (8 rows) lies in each band, in thirds of a row: two
// bands of four rows, or three of 2 2/3.
constexpr int bandShare[2][8][3] = {
    {{3, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 3, 0}, {0, 3, 0}, {0, 3, 0}},
    {{3, 0, 0}, {3, 0, 0}, {2, 1, 0}, {0, 3, 0}, {0, 3, 0}, {0, 1, 2}, {0, 0, 3}, {0, 0, 3}},
};

constexpr char32_t quadrants[16] = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588',
};

int distance(std::uint16_t a, std::uint16_t b) {
    int total = 0;
    for (int shift : {0, 5, 10}) {
        int difference = ((a >> shift) & 31) - ((b >> shift) & 31);
        total += difference * difference;
    }
    return total;
}

} // namespace

char32_t blockCharacter(unsigned mask, BlockSet blocks) {
    if (blocks != BlockSet::sextants)
        return quadrants[mask & 15];
    // The sextants in order of their masks, without the four that are older characters.
    switch (mask & 63) {
    case 0:
        return U' ';
    case 21:
        return U'\u258C'; // the left column
    case 42:
        return U'\u2590'; // the right column
    case 63:
        return U'\u2588';
    }
    unsigned skipped = mask > 42 ? 2 : mask > 21 ? 1 : 0;
    return char32_t(0x1FB00 + (mask & 63) - 1 - skipped);
}

TermCell blockOf(const host::Picture& picture, int left, int top, int width, BlockSet blocks) {
    const int bands = blocks == BlockSet::sextants ? 3 : 2;
    const int(*share)[3] = bandShare[bands == 3 ? 1 : 0];
    // The piece's colours, commonest first (the first seen first on a tie).
    std::array<std::uint16_t, 64> colours{};
    std::array<int, 64> counts{};
    int found = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint16_t colour = picture[(top + y) * host::screenWidth + left + x] & 0x7FFF;
            int at =
                int(std::find(colours.begin(), colours.begin() + found, colour) - colours.begin());
            if (at == found)
                colours[std::size_t(found++)] = colour;
            ++counts[std::size_t(at)];
        }
    if (found == 1)
        return {U' ', true, colours[0], colours[0]};
    std::array<int, 64> order{};
    for (int index = 0; index < found; ++index)
        order[std::size_t(index)] = index;
    // Commonest first; of two as common, the darker, so that lines on black keep black paper.
    auto lightness = [&colours](int index) {
        std::uint16_t colour = colours[std::size_t(index)];
        return (colour & 31) + (colour >> 5 & 31) + (colour >> 10 & 31);
    };
    std::stable_sort(order.begin(), order.begin() + found, [&](int a, int b) {
        if (counts[std::size_t(a)] != counts[std::size_t(b)])
            return counts[std::size_t(a)] > counts[std::size_t(b)];
        return lightness(a) < lightness(b);
    });
    const int candidates = std::min(found, 4);
    // error[block][candidate]: the squared distance of the block's pixels to the colour.
    int error[6][4]{};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint16_t colour = picture[(top + y) * host::screenWidth + left + x] & 0x7FFF;
            int column = x * 2 / width;
            for (int band = 0; band < bands; ++band) {
                if (share[y][band] == 0)
                    continue;
                for (int candidate = 0; candidate < candidates; ++candidate)
                    error[band * 2 + column][candidate] +=
                        share[y][band] *
                        distance(colour, colours[std::size_t(order[std::size_t(candidate)])]);
            }
        }
    // The pair with the least error, each block taking the nearer of the two; on a tie the
    // rarer, the ink, so that a thin line is kept.
    int best = -1, paper = 0, ink = 1;
    for (int common = 0; common < candidates; ++common)
        for (int rare = common + 1; rare < candidates; ++rare) {
            int total = 0;
            for (int block = 0; block < 2 * bands; ++block)
                total += std::min(error[block][common], error[block][rare]);
            if (best < 0 || total < best) {
                best = total;
                paper = common;
                ink = rare;
            }
        }
    unsigned mask = 0;
    for (int block = 0; block < 2 * bands; ++block)
        if (error[block][ink] <= error[block][paper])
            mask |= 1u << block;
    std::uint16_t inkColour = colours[std::size_t(order[std::size_t(ink)])];
    std::uint16_t paperColour = colours[std::size_t(order[std::size_t(paper)])];
    if (mask == (1u << 2 * bands) - 1)
        return {U' ', true, inkColour, inkColour};
    if (mask == 0)
        return {U' ', true, paperColour, paperColour};
    return {blockCharacter(mask, blocks), true, inkColour, paperColour};
}

} // namespace terminal
