// Writes the picture of a window dump (the X server's dump tool's file) as
// the display writes its pictures, a 24-bit BMP, so that a window read from
// the server compares byte for byte with the display's own picture.
//
// Usage: window_picture DUMP BMP
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "tests/run/xwd.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_picture DUMP BMP\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> dump((std::istreambuf_iterator<char>(in)), {});
    if (!in.eof() && !in.good()) {
        std::fprintf(stderr, "%s cannot be read\n", argv[1]);
        return 1;
    }
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    std::string why;
    if (!zowindow::DecodeXwd(dump.data(), dump.size(), &w, &h, &pixels, &why)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], why.c_str());
        return 1;
    }
    const std::vector<uint8_t> bmp = hw::EncodeBmp(w, h, pixels.data());
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bmp.data()), std::streamsize(bmp.size()));
    if (!out.good()) {
        std::fprintf(stderr, "%s cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
