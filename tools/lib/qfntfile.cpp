/*
 * Turns a text sheet of drawn glyphs into a font image. QFntParseSheet reads the text into glyph
 * drawings, then numbers them, places them on one texture and builds the code map, all kept in a
 * QFntSource. QFntImage takes that source, has the texture and the font record made, and joins
 * them in a relocatable image whose first two words point at the two. QFntImageParts does the
 * joining from loose values, so counts and tables can be given separately.
 */
#include "qfntfile.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "pntfile.h"
#include "relocimage.h"

namespace zotools {

namespace {

bool IsRow(const std::string &t) {
    return !t.empty() && t.find_first_not_of(".#") == std::string::npos;
}

// Codes that keep their own number; the others are numbered from 1 up,
// around these.
bool OwnNumber(int c) {
    // LayOutGlyphs uses these codes as indexes into used, so ZOQFNT_LIMIT has to be above 'z',
    // 122.
    return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           c == '!' || c == '?' || c == '.' || c == ',' || c == '%' || c == '[' || c == ']';
}

void Put32(std::vector<uint8_t> &v, uint32_t w) {
    const size_t at = v.size();
    v.resize(at + 4);
    std::memcpy(&v[at], &w, 4);
}
void PutF(std::vector<uint8_t> &v, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    Put32(v, w);
}

// A glyph as drawn on the sheet: its code and nine rows of '.' and '#'.
struct Drawn {
    int code;
    std::vector<std::string> rows;
};

// The sheet line's sizes and the drawn glyphs, in the text's order.
bool ReadSheetLines(const std::string &text, QFntSource *f, std::vector<Drawn> *drawn,
                    std::string *error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        lineNo++;
        std::istringstream ls(line);
        std::vector<std::string> t;
        for (std::string w; ls >> w;)
            t.push_back(w);
        if (t.empty())
            continue;
        // Words 3, 5 and 7 are labels and are skipped unchecked. A sheet line with another number
        // of words falls through and is reported as not a glyph.
        if (t[0] == "sheet" && t.size() == 9) {
            f->sheetWidth = std::stoi(t[1]);
            f->sheetHeight = std::stoi(t[2]);
            f->height = std::stof(t[4]);
            f->baseline = std::stof(t[6]);
            f->spaceWidth = std::stof(t[8]);
            continue;
        }
        // A glyph line is its code and nine rows of one width; LayOutGlyphs takes the width from
        // the first row and relies on the others matching.
        bool glyph = t.size() == 10;
        for (size_t i = 1; glyph && i < t.size(); i++)
            glyph = IsRow(t[i]) && t[i].size() == t[1].size();
        if (!glyph) {
            // Tested only after the glyph shape has failed, so that '#' can also begin a glyph
            // line, as itself or as #code.
            if (t[0][0] == '#')
                continue; // a comment
            *error = "line " + std::to_string(lineNo) + ": not a glyph";
            return false;
        }
        // Read as unsigned so that bytes above 127 do not become negative codes.
        int code = static_cast<unsigned char>(t[0][0]);
        // "#39" is code 39, while a lone "#" is the character itself, 35.
        if (t[0].size() > 1 && t[0][0] == '#')
            code = std::stoi(t[0].substr(1));
        else if (t[0].size() != 1) {
            *error = "line " + std::to_string(lineNo) + ": one character or #code";
            return false;
        }
        drawn->push_back({code, std::vector<std::string>(t.begin() + 1, t.end())});
    }
    return true;
}

// Numbers the glyphs, places them on the texture row by row and draws
// their texels; the code map, sorted.
bool LayOutGlyphs(const std::vector<Drawn> &drawn, QFntSource *f, std::string *error) {
    int used[ZOQFNT_LIMIT] = {};
    // Reserves the fixed numbers before any others are given out, since a letter may come later in
    // the text than a glyph that needs a free number.
    for (const Drawn &d : drawn)
        if (OwnNumber(d.code))
            used[d.code] = 1;
    // Number 0 is not given out here, and glyphs keeps an entry for it. Drawn in the order '-',
    // 'A', '+', the glyphs get 1, 65 and 2.
    int next = 1, maxNumber = 0;
    std::vector<std::pair<uint16_t, uint16_t>> map;
    f->glyphs.resize(1);
    f->textureHeight = 1;
    // The texture height is the next power of two, so a sheet 100 high gets 128 rows; the glyphs
    // still have to fit in the first 100.
    while (f->textureHeight < f->sheetHeight)
        f->textureHeight *= 2;
    f->texels.assign(size_t(f->sheetWidth) * size_t(f->textureHeight) * 4, 0);
    int x = 0, y = 0;
    const int cell = int(f->height), top = int(f->baseline) - 7;
    for (const Drawn &d : drawn) {
        int number = d.code;
        if (!OwnNumber(d.code)) {
            while (used[next])
                next++;
            number = next++;
        }
        if (number >= ZOQFNT_LIMIT) {
            *error = "Out of range";
            return false;
        }
        used[number] = 1;
        maxNumber = std::max(maxNumber, number);
        const int w = int(d.rows[0].size());
        if (x + w > f->sheetWidth) {
            x = 0;
            y += cell;
        }
        if (y + cell > f->sheetHeight) {
            *error = "the glyphs do not fit the sheet";
            return false;
        }
        // The table is indexed by number and reaches the highest one used; numbers in between that
        // have no glyph keep default entries.
        if (size_t(number) >= f->glyphs.size())
            f->glyphs.resize(size_t(number) + 1);
        // The position is the corner of the whole cell, not of the drawn rows, which start top
        // lines lower.
        f->glyphs[size_t(number)] = {float(x), float(y), float(w)};
        for (int r = 0; r < 9; r++)
            for (int c = 0; c < w; c++)
                if (d.rows[size_t(r)][size_t(c)] == '#') {
                    uint8_t *p =
                        &f->texels[(size_t(y + top + r) * size_t(f->sheetWidth) + size_t(x + c)) *
                                   4];
                    p[0] = p[1] = p[2] = 0x80;
                    p[3] = 0x80;
                }
        // Leaves one empty column between neighbours.
        x += w + 1;
        map.push_back({uint16_t(d.code), uint16_t(number)});
        // The curly single quotes of Windows-1252, 145 and 146, share the apostrophe's glyph.
        if (d.code == '\'') {
            map.push_back({145, uint16_t(number)});
            map.push_back({146, uint16_t(number)});
        }
    }
    // Needed because the map was filled in text order; pairs sort by code first.
    std::sort(map.begin(), map.end());
    f->map = map;
    return true;
}

} // namespace

// Works on a local font and copies it at the end, so *out is untouched when this fails.
bool QFntParseSheet(const std::string &text, QFntSource *out, std::string *error) {
    QFntSource f;
    std::vector<Drawn> drawn;
    if (!ReadSheetLines(text, &f, &drawn, error))
        return false;
    // Has to come before the layout, which sizes the texture and steps its rows by these values.
    if (f.sheetWidth <= 0 || f.height <= 0) {
        *error = "no sheet line";
        return false;
    }
    if (!LayOutGlyphs(drawn, &f, error))
        return false;
    *out = f;
    return true;
}

std::vector<uint8_t> QFntTexture(const QFntSource &font) {
    PntImage im;
    im.width = uint32_t(font.sheetWidth);
    im.height = uint32_t(font.textureHeight);
    PntLevel level;
    PntPlaceLevel32(&im, &level, im.width, im.height);
    // The packet must be filled in before push_back, which stores a copy of the level.
    level.packet = PntLevelPacket(im.width, im.height, font.texels);
    im.levels.push_back(level);
    return PntFile(im);
}

// An 80-byte head, the glyph table at 12 bytes an entry and the map at 4, each table filled up to
// 16 bytes. The two counts go into the head as given and need not match the vectors.
std::vector<uint8_t> QFntRecord(uint32_t glyphCount, uint32_t mapCount, float height,
                                float baseline, float spaceWidth,
                                const std::vector<QFntGlyph> &glyphs,
                                const std::vector<std::pair<uint16_t, uint16_t>> &map) {
    std::vector<uint8_t> rec;
    // Three glyphs take 36 bytes, rounded up to 48.
    const uint32_t glyphBytes = (12 * uint32_t(glyphs.size()) + 15) & ~15u;
    const uint32_t mapBytes = (4 * uint32_t(std::max<size_t>(mapCount, map.size())) + 15) & ~15u;
    Put32(rec, 0);
    Put32(rec, 1u); // value 1, flags 0
    Put32(rec, 80 + glyphBytes + mapBytes);
    Put32(rec, glyphCount);
    Put32(rec, mapCount);
    PutF(rec, height);
    PutF(rec, baseline);
    PutF(rec, spaceWidth);
    rec.resize(80, 0);
    const uint32_t tables[2] = {80, 80 + glyphBytes}; // offsets, as a ".qfn" keeps them
    std::memcpy(&rec[52], tables, 8);
    for (const QFntGlyph &g : glyphs) {
        PutF(rec, g.u);
        PutF(rec, g.v);
        PutF(rec, g.width);
    }
    rec.resize(80 + glyphBytes, 0);
    for (const auto &e : map) {
        // The code is in the low half and the number in the high half: an apostrophe numbered 1 is
        // 0x00010027.
        Put32(rec, uint32_t(e.first) | uint32_t(e.second) << 16);
    }
    // An empty entry reads as code 0xFFFF, the highest there is, so the filled map stays sorted.
    while (rec.size() < 80 + glyphBytes + mapBytes)
        Put32(rec, 0xFFFFFFFFu);
    return rec;
}

std::vector<uint8_t> QFntImageParts(uint32_t glyphCount, uint32_t mapCount, float height,
                                    float baseline, float spaceWidth,
                                    const std::vector<QFntGlyph> &glyphs,
                                    const std::vector<std::pair<uint16_t, uint16_t>> &map,
                                    const std::vector<uint8_t> &texture) {
    const std::vector<uint8_t> rec =
        QFntRecord(glyphCount, mapCount, height, baseline, spaceWidth, glyphs, map);
    // Must be the same sum as in QFntRecord, or the map pointer below would miss the table.
    const uint32_t glyphBytes = (12 * uint32_t(glyphs.size()) + 15) & ~15u;
    RelocImageWriter w;
    // Added first, so the two root words lead the image; they are pointed at the record and
    // texture once those have been placed.
    const size_t rootFont = w.AddWord(0), rootTexture = w.AddWord(0);
    const size_t record = w.Add(rec.data(), rec.size(), 16);
    const size_t tex = w.Add(texture.data(), texture.size(), 128);
    w.Pointer(rootFont, record);
    w.Pointer(rootTexture, tex);
    for (size_t field : {40u, 44u, 48u, 60u, 64u, 68u, 72u})
        w.Null(record + field);
    // These two fields held offsets from the record's start; the pointers name the same two
    // places, the glyph table and the map.
    w.Pointer(record + 52, record + 80);
    w.Pointer(record + 56, record + 80 + glyphBytes);
    return w.Image();
}

std::vector<uint8_t> QFntImage(const QFntSource &font) {
    // The map is padded with empty entries to the glyph count.
    const uint32_t glyphCount = uint32_t(font.glyphs.size());
    // With glyphs up to 'z' there are 123 table entries, so a map of 70 codes is counted as 123.
    // The map can also be the longer one, since an apostrophe adds three codes for one glyph.
    const uint32_t mapCount = std::max<uint32_t>(glyphCount, uint32_t(font.map.size()));
    return QFntImageParts(glyphCount, mapCount, font.height, font.baseline, font.spaceWidth,
                          font.glyphs, font.map, QFntTexture(font));
}

} // namespace zotools
