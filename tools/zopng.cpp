// Copies pictures the console model writes (24-bit BMP) as PNG files, for
// the documentation: each row filtered the way that leaves it smallest, then
// deflated by zlib at its best, so the same picture always gives the same
// bytes.
//
// Usage: zopng IN.BMP OUT.PNG [IN.BMP OUT.PNG ...]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <zlib.h>

#include "platform/display/display.h"

namespace {

void Put32(std::vector<uint8_t> &o, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        o.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t> &png, const char type[4], const std::vector<uint8_t> &body) {
    Put32(png, static_cast<uint32_t>(body.size()));
    const size_t at = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    Put32(png,
          static_cast<uint32_t>(crc32(0, png.data() + at, static_cast<uInt>(png.size() - at))));
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The rows of an RGB picture, each behind the filter byte that makes the sum
// of its bytes, taken as signed, least.
std::vector<uint8_t> FilteredRows(int w, int h, const std::vector<uint32_t> &pixels) {
    const size_t row = static_cast<size_t>(w) * 3;
    std::vector<uint8_t> rgb(row * static_cast<size_t>(h));
    for (size_t i = 0; i < pixels.size(); i++) {
        rgb[i * 3] = static_cast<uint8_t>(pixels[i]);
        rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i] >> 16);
    }
    std::vector<uint8_t> out;
    std::vector<uint8_t> best, trial(row);
    for (int y = 0; y < h; y++) {
        const uint8_t *cur = &rgb[row * static_cast<size_t>(y)];
        const uint8_t *up = y ? cur - row : nullptr;
        long bestCost = -1;
        int bestType = 0;
        for (int type = 0; type < 5; type++) {
            long cost = 0;
            for (size_t x = 0; x < row; x++) {
                const int a = x >= 3 ? cur[x - 3] : 0, b = up ? up[x] : 0,
                          c = up && x >= 3 ? up[x - 3] : 0;
                const int pred = type == 1   ? a
                                 : type == 2 ? b
                                 : type == 3 ? (a + b) / 2
                                 : type == 4 ? Paeth(a, b, c)
                                             : 0;
                trial[x] = static_cast<uint8_t>(cur[x] - pred);
                cost += std::abs(static_cast<int8_t>(trial[x]));
            }
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestType = type;
                best = trial;
            }
        }
        out.push_back(static_cast<uint8_t>(bestType));
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

bool Convert(const char *in, const char *out) {
    std::ifstream f(in, std::ios::binary);
    const std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(f)),
                                   std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (!f.good() && !f.eof()) {
        std::fprintf(stderr, "zopng: cannot read %s\n", in);
        return false;
    }
    if (!hw::DecodeBmp(bmp.data(), bmp.size(), &w, &h, &pixels)) {
        std::fprintf(stderr, "zopng: %s is not a 24-bit uncompressed BMP picture\n", in);
        return false;
    }
    const std::vector<uint8_t> rows = FilteredRows(w, h, pixels);
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9) !=
        Z_OK) {
        std::fprintf(stderr, "zopng: cannot compress %s\n", in);
        return false;
    }
    packed.resize(packedSize);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, static_cast<uint32_t>(w));
    Put32(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, filtered, progressive off
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    std::FILE *o = std::fopen(out, "wb");
    bool ok = o && std::fwrite(png.data(), 1, png.size(), o) == png.size();
    if (o && std::fclose(o) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "zopng: cannot write %s\n", out);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: zopng IN.BMP OUT.PNG [IN.BMP OUT.PNG ...]\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2)
        if (!Convert(argv[i], argv[i + 1]))
            return 1;
    return 0;
}
