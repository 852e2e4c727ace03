// zobench <dir>: writes the benchmark level into the sample disc's data
// folder: <dir>/Levels/Bench1/Bench1.gsc, its sky dome
// <dir>/Levels/skydomes/Sky1.gsc, its AI data Levels/Bench1/Bench1/ai.ai2,
// its particle file and PART list, and its controls recording Bench.Rec;
// and the level's row in <dir>/Tarnevox.cfg, before ENDLEVELSAVAIL.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "benchlevel.h"

namespace {

bool Write(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        std::fprintf(stderr, "zobench: cannot write %s\n", path.c_str());
    return bool(out);
}

// The main configuration with the level's row added to its level list.
bool AddLevelRow(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = text.find("ENDLEVELSAVAIL");
    if (!in.is_open() || end == std::string::npos) {
        std::fprintf(stderr, "zobench: no level list in %s\n", path.c_str());
        return false;
    }
    text.insert(end,
                "LEVEL Bench1 Levels\\Bench1\\Bench1.cfg GraphicsWIP COMPLETEID 2 \"Bench\"\n");
    return Write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zobench <dir>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/Levels/Bench1/";
    return AddLevelRow(std::string(argv[1]) + "/Tarnevox.cfg") &&
                   Write(dir + "Bench1.gsc", zotools::BenchLevelScene()) &&
                   Write(std::string(argv[1]) + "/Levels/skydomes/Sky1.gsc",
                         zotools::BenchSkyScene()) &&
                   Write(dir + "Bench1/ai.ai2", zotools::BenchLevelAi()) &&
                   Write(dir + "Level.ptl", zotools::BenchLevelPtl()) &&
                   Write(dir + "Level.par", zotools::BenchLevelPar()) &&
                   Write(std::string(argv[1]) + "/Bench.Rec", zotools::BenchControlsRecording())
               ? 0
               : 1;
}
