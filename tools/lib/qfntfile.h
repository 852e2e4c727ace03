#pragma once
// Font files: a relocatable image whose data holds a pointer to the font
// record, a pointer to its texture image (".pnt"), the record (80-byte
// header, glyph table, character map, each part 16-aligned) and the texture.
// The glyph sheet source is text: a "sheet W H height H baseline B space S"
// line, then one glyph a line, the character (or #code) and nine rows of
// '.' and '#' (seven standing on the baseline, two below it).
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

constexpr int ZOQFNT_LIMIT = 809; // glyph numbers stay below

struct QFntGlyph {
    float u = 0, v = 0, width = 0;
};
struct QFntSource {
    int sheetWidth = 0, sheetHeight = 0;
    float height = 0, baseline = 0, spaceWidth = 0;
    std::vector<QFntGlyph> glyphs;                  // by glyph number, 0 unused
    std::vector<std::pair<uint16_t, uint16_t>> map; // code, glyph; sorted by code
    std::vector<uint8_t> texels;                    // sheet, 32-bit R G B A, row order
    int textureHeight = 0;                          // the sheet's height up to a power of two
};

// Parses the sheet source; false with a message in *error.
bool QFntParseSheet(const std::string &text, QFntSource *out, std::string *error);
// The font file image of a parsed sheet.
std::vector<uint8_t> QFntImage(const QFntSource &font);
// A font file image from its parts (the map padded to mapCount).
std::vector<uint8_t> QFntImageParts(uint32_t glyphCount, uint32_t mapCount, float height,
                                    float baseline, float spaceWidth,
                                    const std::vector<QFntGlyph> &glyphs,
                                    const std::vector<std::pair<uint16_t, uint16_t>> &map,
                                    const std::vector<uint8_t> &texture);
// The sheet's texture as a ".pnt" image (32-bit texels, one level).
std::vector<uint8_t> QFntTexture(const QFntSource &font);

} // namespace zotools
