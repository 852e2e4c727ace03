// zopak [-v 1|2|3] [-f flags] <out> [+]<name>[@align]=<file>...: writes a pack
// file. '+' marks an entry kept; the alignment defaults to 4.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "pakfile.h"

int main(int argc, char **argv) {
    int version = 2;
    uint32_t flags = 0;
    int a = 1;
    for (; a + 1 < argc && argv[a][0] == '-'; a += 2) {
        if (!std::strcmp(argv[a], "-v"))
            version = std::atoi(argv[a + 1]);
        else if (!std::strcmp(argv[a], "-f"))
            flags = uint32_t(std::strtoul(argv[a + 1], nullptr, 0));
    }
    if (a >= argc || version < 1 || version > 3) {
        std::fprintf(stderr,
                     "usage: zopak [-v 1|2|3] [-f flags] <out> [+]<name>[@align]=<file>...\n");
        return 2;
    }
    const char *outName = argv[a++];
    std::vector<zotools::PakItem> items;
    for (; a < argc; a++) {
        std::string item_arg = argv[a];
        zotools::PakItem item;
        if (!item_arg.empty() && item_arg[0] == '+')
            item.keep = true, item_arg.erase(0, 1);
        const size_t eq = item_arg.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "zopak: %s: expected name=file\n", argv[a]);
            return 2;
        }
        item.name = item_arg.substr(0, eq);
        const size_t at = item.name.find('@');
        if (at != std::string::npos) {
            item.align = uint32_t(std::atoi(item.name.c_str() + at + 1));
            item.name.resize(at);
            if (!item.align || (item.align & (item.align - 1))) {
                std::fprintf(stderr, "zopak: %s: alignment must be a power of two\n", argv[a]);
                return 2;
            }
        }
        std::ifstream in(item_arg.substr(eq + 1), std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "zopak: cannot read %s\n", item_arg.c_str() + eq + 1);
            return 1;
        }
        item.data.assign(std::istreambuf_iterator<char>(in), {});
        items.push_back(std::move(item));
    }
    auto pak = zotools::WritePak(version, items, flags);
    std::ofstream out(outName, std::ios::binary);
    out.write(reinterpret_cast<const char *>(pak.data()), std::streamsize(pak.size()));
    return out ? 0 : 1;
}
