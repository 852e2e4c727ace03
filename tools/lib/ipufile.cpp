/*
 * Prepares intra-only MPEG video for column-wise decoding and packs it into one stream.
 * MacroblockColumns rearranges raw frames before they are encoded; after encoding, IntraPictures
 * cuts the elementary stream into self-contained pictures, and IpuStream joins these behind a
 * header, asking IntraSettings for the byte that precedes each one. The parsing moves from start
 * code to start code and takes the fourth byte of each as its type.
 */
#include "ipufile.h"

#include <cstdlib>
#include <cstring>

namespace zotools {

namespace {
// Four bytes must remain, not just the three of the prefix, so callers can read the type at i + 3
// without a further check.
bool StartCode(const std::vector<uint8_t> &b, size_t i) {
    return i + 4 <= b.size() && b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1;
}

// The next start code at or after i, else the size.
size_t NextCode(const std::vector<uint8_t> &b, size_t i) {
    while (i + 4 <= b.size() && !StartCode(b, i))
        i++;
    return i + 4 <= b.size() ? i : b.size();
}

void Put16(std::vector<uint8_t> &v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t> &v, uint32_t x) {
    Put16(v, x);
    Put16(v, x >> 16);
}
} // namespace

// Gives an empty string when the header line is absent, or a size is missing or not a multiple of
// 16. A frame cut short at the end is dropped.
std::string MacroblockColumns(const std::string &y4m) {
    const size_t eol = y4m.find('\n');
    if (eol == std::string::npos)
        return {};
    const std::string head = y4m.substr(0, eol);
    int w = 0, h = 0;
    std::string rest; // the header's other fields
    size_t at = 0;
    while (at < head.size()) {
        size_t sp = head.find(' ', at);
        if (sp == std::string::npos)
            sp = head.size();
        const std::string field = head.substr(at, sp - at);
        if (field.size() > 1 && field[0] == 'W')
            w = std::atoi(field.c_str() + 1);
        else if (field.size() > 1 && field[0] == 'H')
            h = std::atoi(field.c_str() + 1);
        else if (field != "YUV4MPEG2")
            rest += " " + field;
        at = sp + 1;
    }
    if (w <= 0 || h <= 0 || w % 16 || h % 16)
        return {};
    // Only the sizes swap; the other header fields follow in their old order. W640 H448 becomes
    // W448 H640.
    std::string out = "YUV4MPEG2 W" + std::to_string(h) + " H" + std::to_string(w) + rest + "\n";
    // In 4:2:0 each chroma plane has a quarter of the luma samples, so a frame is one and a half
    // times w * h bytes.
    const size_t ys = size_t(w) * h, cs = ys / 4, frame = ys + 2 * cs;
    const int cols = w / 16, rows = h / 16;
    std::string plane;
    for (size_t p = eol + 1; p < y4m.size();) {
        const size_t fe = y4m.find('\n', p);
        if (fe == std::string::npos || fe + 1 + frame > y4m.size())
            break;
        const char *src = y4m.data() + fe + 1;
        out += y4m.substr(p, fe + 1 - p); // "FRAME"
        // Each plane with its blocks of one macroblock (16 or 8 wide) moved.
        for (int k = 0; k < 3; k++) {
            const int bs = k ? 8 : 16, pw = k ? w / 2 : w, nw = k ? h / 2 : h;
            const char *s = src + (k ? ys + size_t(k - 1) * cs : 0);
            plane.assign(k ? cs : ys, 0);
            // Blocks change places but their pixels are not transposed. For a 32 x 16 luma plane,
            // the block at row 0, column 1 starts at source byte 16 and lands at (1 * 16) * 16 =
            // 256, the second block row of the 16-wide result.
            for (int r = 0; r < rows; r++)
                for (int c = 0; c < cols; c++)
                    for (int y = 0; y < bs; y++)
                        std::memcpy(&plane[size_t(c * bs + y) * nw + size_t(r) * bs],
                                    s + size_t(r * bs + y) * pw + size_t(c) * bs, size_t(bs));
            out += plane;
        }
        p = fe + 1 + frame;
    }
    return out;
}

// Without a sequence header as the first start code the result is empty, as no picture could be
// made whole.
std::vector<std::vector<uint8_t>> IntraPictures(const std::vector<uint8_t> &es) {
    std::vector<std::vector<uint8_t>> pictures;
    // The sequence header and its extensions: up to the first group or picture.
    size_t i = NextCode(es, 0);
    if (i >= es.size() || es[i + 3] != 0xB3)
        return pictures;
    size_t j = i;
    while (j < es.size() && (es[j + 3] == 0xB3 || es[j + 3] == 0xB5))
        j = NextCode(es, j + 4);
    const std::vector<uint8_t> sequence(es.begin() + std::ptrdiff_t(i),
                                        es.begin() + std::ptrdiff_t(j));
    while (j < es.size()) {
        const uint8_t code = es[j + 3];
        if (code != 0xB8 && code != 0x00) {
            j = NextCode(es, j + 4);
            continue;
        }
        // The picture: its group header, its headers and slices.
        size_t k = j;
        bool seenPicture = false;
        // The first pass can't break: j is at a group or at a picture not yet counted. So k moves
        // past j and the outer loop advances. After that a sequence header or end, another group
        // or a second picture ends this one; extensions and slices stay in it.
        while (k < es.size()) {
            const uint8_t c = es[k + 3];
            if (c == 0xB7 || c == 0xB3 || (c == 0xB8 && k != j) || (c == 0x00 && seenPicture))
                break;
            seenPicture |= c == 0x00;
            k = NextCode(es, k + 4);
        }
        std::vector<uint8_t> p = sequence;
        p.insert(p.end(), es.begin() + std::ptrdiff_t(j), es.begin() + std::ptrdiff_t(k));
        p.insert(p.end(), {0, 0, 1, 0xB7});
        pictures.push_back(std::move(p));
        // If a repeated sequence header stopped the scan, the outer loop skips it; each picture
        // gets the first one.
        j = k;
    }
    return pictures;
}

uint8_t IntraSettings(const std::vector<uint8_t> &picture) {
    bool extension = false, seenPicture = false;
    for (size_t i = NextCode(picture, 0); i < picture.size(); i = NextCode(picture, i + 4)) {
        const uint8_t code = picture[i + 3];
        if (code == 0x00)
            seenPicture = true;
        // The fields below reach byte i + 7, so a shorter extension is passed over.
        if (code != 0xB5 || i + 8 > picture.size())
            continue;
        const uint8_t id = picture[i + 4] >> 4;
        if (id == 1)
            extension = true; // the sequence extension: MPEG-2
        if (id != 8 || !seenPicture)
            continue;
        // The picture coding extension, from bit 20 after its start code:
        // DC precision (2), structure (2), top field first, frame-only DCT,
        // concealment vectors, q-scale type, intra VLC format, alternate scan.
        const uint32_t bits = uint32_t(picture[i + 6]) << 8 | picture[i + 7];
        // With bytes 0x0B and 0x5C, bits is 0x0B5C: precision 2, frame-only DCT set, and the last
        // three flags set, which gives 2 + 0x10 + 0x20 + 0x40 = 0x72.
        const uint32_t dc = bits >> 10 & 3;
        const bool framePredFrameDct = bits >> 6 & 1;
        const bool qst = bits >> 4 & 1, ivf = bits >> 3 & 1, as = bits >> 2 & 1;
        return uint8_t(dc | (framePredFrameDct ? 0 : 4) | (as ? 0x10 : 0) | (ivf ? 0x20 : 0) |
                       (qst ? 0x40 : 0));
    }
    // Reached when no picture coding extension was found after a picture header.
    return seenPicture && !extension ? 0x80 : 0;
}

std::vector<uint8_t> IpuStream(int width, int height,
                               const std::vector<std::vector<uint8_t>> &pictures) {
    std::vector<uint8_t> body;
    // The body is built first because the header holds its size. A picture of 100 bytes adds 1 +
    // 100 + 4 = 105.
    for (const std::vector<uint8_t> &p : pictures) {
        body.push_back(IntraSettings(p));
        body.insert(body.end(), p.begin(), p.end());
        Put32(body, 0);
    }
    std::vector<uint8_t> out = {'Z', 'I', 'P', 'S'};
    Put32(out, uint32_t(body.size()));
    Put16(out, uint32_t(width));
    Put16(out, uint32_t(height));
    Put32(out, uint32_t(pictures.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace zotools
