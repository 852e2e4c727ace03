// zoqfnt <sheet.txt> <out.fnt> [<out.cpp> <symbol>]: writes a font file from
// a glyph sheet source, and optionally the same image as a C++ byte array
// (the engine's built-in font).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "qfntfile.h"

int main(int argc, char **argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: zoqfnt <sheet.txt> <out.fnt> [<out.cpp> <symbol>]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zotools::QFntSource font;
    std::string error;
    if (!in || !zotools::QFntParseSheet(text, &font, &error)) {
        std::fprintf(stderr, "zoqfnt: %s: %s\n", argv[1], in ? error.c_str() : "unreadable");
        return 1;
    }
    const std::vector<uint8_t> image = zotools::QFntImage(font);
    std::ofstream(argv[2], std::ios::binary)
        .write(reinterpret_cast<const char *>(image.data()), std::streamsize(image.size()));
    if (argc == 5) {
        std::ofstream cpp(argv[3]);
        cpp << "// Written by zoqfnt from the glyph sheet source; do not edit.\n#include "
               "<cstdint>\n\nalignas(128) extern const uint8_t "
            << argv[4] << "[] = {";
        for (size_t i = 0; i < image.size(); i++)
            cpp << (i % 16 ? " " : "\n    ") << unsigned(image[i]) << ",";
        cpp << "\n};\nextern const int " << argv[4] << "Size = " << image.size() << ";\n";
    }
    return 0;
}
