/*
 * Builds interface assets in memory: script text is cut down line by line, a flat bordered picture
 * is filled texel by texel and wrapped as a one-level 32-bit texture, and a glyph sheet is parsed
 * once so that its record and its texture come from the same font. The functions share no state.
 */
#include "guifile.h"

#include "pntfile.h"
#include "qfntfile.h"

namespace zotools {

// The test is `at <= size`, so a last line without a newline is still handled. The line `  a "x;y"
// ; note` comes out as `a "x;y"`.
std::string GuiCondense(const std::string &source) {
    std::string out, line;
    size_t at = 0;
    while (at <= source.size()) {
        size_t end = source.find('\n', at);
        if (end == std::string::npos)
            end = source.size();
        line = source.substr(at, end - at);
        at = end + 1;
        // Quoting starts afresh on each line, so an unclosed quote can't shield a comment further
        // down.
        bool quoted = false;
        for (size_t i = 0; i < line.size(); i++) {
            if (line[i] == '"')
                quoted = !quoted;
            else if (line[i] == ';' && !quoted) {
                line.resize(i);
                break;
            }
        }
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        const size_t last = line.find_last_not_of(" \t\r");
        out += line.substr(first, last - first + 1) + "\n";
    }
    return out;
}

std::vector<uint8_t> GuiPicture(uint32_t size, uint32_t colour, uint32_t border) {
    std::vector<uint8_t> texels;
    for (uint32_t y = 0; y < size; y++)
        for (uint32_t x = 0; x < size; x++) {
            const bool edge = x == 0 || y == 0 || x + 1 == size || y + 1 == size;
            const uint32_t c = edge ? border : colour;
            // Low byte first: 0x80402010 is stored as 10 20 40 80.
            for (int s = 0; s < 32; s += 8)
                texels.push_back(uint8_t(c >> s));
        }
    PntImage im;
    im.width = im.height = size;
    im.type = 3; // 32-bit, no palette
    PntLevel level;
    PntPlaceLevel32(&im, &level, size, size);
    level.packet = PntLevelPacket(size, size, texels);
    im.levels.push_back(level);
    return PntFile(im);
}

// When parsing fails, both output vectors keep their old contents.
bool GuiFontFiles(const std::string &sheet, std::vector<uint8_t> *record,
                  std::vector<uint8_t> *texture, std::string *error) {
    QFntSource font;
    if (!QFntParseSheet(sheet, &font, error))
        return false;
    const uint32_t glyphs = uint32_t(font.glyphs.size());
    *record = QFntRecord(glyphs, uint32_t(font.map.size()), font.height, font.baseline,
                         font.spaceWidth, font.glyphs, font.map);
    *texture = QFntTexture(font);
    return true;
}

} // namespace zotools
