// The picture the lower screen shows at the end of each game, generated at build time from
// assets/ending.png. Both arrays are word aligned because they are DMA-copied in halfwords.
#pragma once

// 256 x 200 palette indices, rows top to bottom; rows 192-199 are never shown.
alignas(4) extern const unsigned char ICON0_img_bin[];
extern const unsigned int ICON0_img_bin_size;

// 256 colours, little-endian 16 bits each: red in bits 0-4, green 5-9, blue 10-14.
alignas(4) extern const unsigned char ICON0_pal_bin[];
extern const unsigned int ICON0_pal_bin_size;
