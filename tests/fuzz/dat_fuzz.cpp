// The data archive as a host file: open (directory checks), look up every
// path its tree names, load each entry (packed ones unpacked in place) and
// read one through the file layer while the archive is current.
#include <string>
#include <vector>

#include "harness.h"
#include "zodat.h"
#include "zofile.h"

namespace {

constexpr int kMaxPaths = 64;
constexpr int kMaxLoad = 1 << 20;

// Paths of the tree's nodes, depth first; a looping tree stops at the limit.
void Paths(const ZoDat *dat, int node, const std::string &prefix, std::vector<std::string> *out,
           int depth) {
    for (int steps = 0; node > 0 && steps < dat->nodeCount && depth < 16; steps++) {
        if (int(out->size()) >= kMaxPaths)
            return;
        const ZoDatNode &n = dat->nodes[node];
        const std::string path = prefix + n.name;
        out->push_back(path);
        if (n.child > 0)
            Paths(dat, n.child, path + "/", out, depth + 1);
        node = n.sibling;
    }
}

void Run() {
    ZoDatFileInit();
    ZoDat *dat = ZoDatOpen("fuzz.dat", nullptr, nullptr);
    if (!dat)
        return;
    std::vector<std::string> paths;
    Paths(dat, dat->nodes[0].child, "", &paths, 0);
    paths.push_back("@dllMISSING");
    for (const std::string &path : paths) {
        const int index = ZoDatFindFile(dat, path.c_str());
        int location = 0, size = 0;
        ZoDatGetFileLocation(dat, path.c_str(), &location, &size);
        if (index < 0)
            continue;
        const ZoDatEntry &e = dat->entries[index];
        const int want = (e.size > e.storedSize ? e.size : e.storedSize) + 256;
        if (want <= 0 || want > kMaxLoad)
            continue;
        std::vector<uint8_t> buffer(want);
        ZoDatFileLoadBuffer(dat, path.c_str(), buffer.data(), want);
        ZoDatFileLoadBuffer(dat, path.c_str(), buffer.data(), want / 2);
    }
    ZoDatSetCurrent(dat);
    if (!paths.empty()) {
        const ZoFileHandle h = ZoFileOpen(paths[0].c_str(), ZOFILE_MODE_READ);
        if (h) {
            uint8_t block[512];
            ZoFileRead(h, block, sizeof block);
            ZoFileSeek(h, -3, ZOFILE_SEEK_END);
            ZoFileRead(h, block, sizeof block);
            ZoFileClose(h);
        }
    }
    ZoDatSetCurrent(nullptr);
    ZoDatClose(dat);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZ.DAT", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
