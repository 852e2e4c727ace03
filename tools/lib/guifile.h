#pragma once
// The interface's files: the condensed form of a ".gui" script, the small
// 32-bit pictures its icons cut from, and a font as a ".qfn" record with
// its ".pnt" texture.
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

// The script with comments, blank lines and leading blanks dropped; a ';'
// inside double quotes stays.
std::string GuiCondense(const std::string &source);

// A size x size picture of one RGBA colour (R in the low byte, 0-128 scale)
// with a border of the second colour one texel wide.
std::vector<uint8_t> GuiPicture(uint32_t size, uint32_t colour, uint32_t border);

// The ".qfn" record and ".pnt" texture of a glyph sheet source; false with
// a message in *error.
bool GuiFontFiles(const std::string &sheet, std::vector<uint8_t> *record,
                  std::vector<uint8_t> *texture, std::string *error);

} // namespace zotools
