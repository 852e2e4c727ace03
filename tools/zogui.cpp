// zogui condense <in.gui> <out>: the condensed form of a script (the disc
// carries it as the script's name with "c" appended).
// zogui font <sheet.txt> <out base>: <out base>.qfn and <out base>.pnt.
// zogui picture <size> <colour> <border> <out.pnt>: a framed one-colour
// picture (colours as 0xAABBGGRR).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "guifile.h"

namespace {

bool Read(const char *name, std::string *text) {
    std::ifstream in(name, std::ios::binary);
    *text = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bool(in) || !text->empty();
}

bool Write(const std::string &name, const void *data, size_t size) {
    std::ofstream out(name, std::ios::binary);
    out.write(static_cast<const char *>(data), std::streamsize(size));
    return bool(out);
}

int Usage() {
    std::fprintf(stderr, "usage: zogui condense <in.gui> <out> | font <sheet.txt> <out base> | "
                         "picture <size> <colour> <border> <out.pnt>\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return Usage();
    const std::string what = argv[1];
    std::string text;
    if (what == "condense" && argc == 4) {
        if (!Read(argv[2], &text)) {
            std::fprintf(stderr, "zogui: %s: unreadable\n", argv[2]);
            return 1;
        }
        const std::string out = zotools::GuiCondense(text);
        return Write(argv[3], out.data(), out.size()) ? 0 : 1;
    }
    if (what == "font" && argc == 4) {
        std::vector<uint8_t> record, texture;
        std::string error;
        if (!Read(argv[2], &text) || !zotools::GuiFontFiles(text, &record, &texture, &error)) {
            std::fprintf(stderr, "zogui: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        const std::string base = argv[3];
        return Write(base + ".qfn", record.data(), record.size()) &&
                       Write(base + ".pnt", texture.data(), texture.size())
                   ? 0
                   : 1;
    }
    if (what == "picture" && argc == 6) {
        const uint32_t size = uint32_t(std::strtoul(argv[2], nullptr, 0));
        if (size < 2 || size > 256)
            return Usage();
        const std::vector<uint8_t> pnt =
            zotools::GuiPicture(size, uint32_t(std::strtoul(argv[3], nullptr, 0)),
                                uint32_t(std::strtoul(argv[4], nullptr, 0)));
        return Write(argv[5], pnt.data(), pnt.size()) ? 0 : 1;
    }
    return Usage();
}
