// Runs the game twice in debug mode on a copy of the sample disc, at the
// sample level, with a pad recording replayed on pad 0: Select held with
// Start opens the editor manager, Down twice and Cross enter the level
// editor, Square opens its root menu, Down and Cross its "Options" menu.
// Checks that the level stays (no level change), that both runs write the
// same picture of the open menu (frame 289) and that it matches the kept
// one byte for byte (ZO_REBASELINE=1 rewrites the kept one).
//
// Usage: editors_run PROGRAM DISC GOLDEN
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "padreplay.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 300;
constexpr const char *kShot = "FRAME289.BMP";

// Pad button bits of the held word.
constexpr uint16_t kCross = 0x40, kSquare = 0x80, kSelect = 0x100, kStart = 0x800, kDown = 0x4000;

std::vector<uint8_t> PadReplay(const std::vector<std::pair<int, uint16_t>> &spans) {
    std::vector<zotools::PadReplayFrame> frames;
    for (const auto &[count, held] : spans)
        frames.insert(frames.end(), size_t(count), zotools::PadReplayFrame{held});
    return zotools::PadReplayFile(frames);
}

std::vector<std::pair<int, uint16_t>> Script() {
    // One press: a frame held, then three up.
    std::vector<std::pair<int, uint16_t>> s = {
        {150, 0}, {10, kSelect}, {5, kSelect | kStart}, {10, 0}};
    for (uint16_t b : {kDown, kDown, kCross, kSquare, kDown, kCross}) {
        s.push_back({1, b});
        s.push_back({3, 0});
    }
    s.push_back({10, 0});
    return s;
}

std::string Slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: editors_run PROGRAM DISC GOLDEN\n");
        return 2;
    }
    const std::string program = fs::absolute(argv[1]).string();
    const fs::path disc = fs::absolute(argv[2]), golden = fs::absolute(argv[3]);
    char pattern[] = "/tmp/editors_run.XXXXXX";
    if (!mkdtemp(pattern))
        return 2;
    const fs::path work = pattern;
    const std::vector<uint8_t> pad = PadReplay(Script());
    std::string pictures[2];
    int status = 0;
    for (int run = 0; run < 2 && status == 0; run++) {
        const fs::path root = work / std::to_string(run + 1);
        const fs::path folder = root / "build" / "disc" / "TARNEVOX";
        fs::create_directories(root / "build");
        fs::copy(disc, root / "build" / "disc", fs::copy_options::recursive);
        for (const auto &e : fs::directory_iterator(folder))
            if (e.path().extension() == ".BMP")
                fs::remove(e.path());
        std::ofstream(folder / "EDIT.PAD", std::ios::binary)
            .write(reinterpret_cast<const char *>(pad.data()), std::streamsize(pad.size()));
        const fs::path log = root / "run.log";
        // The level change is a debug message, kept on the terminal.
        const std::string command =
            "cd '" + root.string() + "' && ASAN_OPTIONS=detect_leaks=0 ZO_DEBUG_TERMINAL=1 '" +
            program + "' 0 0 1 300 1800 debug pad=host0:EDIT.PAD " +
            "level=Water1 frames=" + std::to_string(kFrames) + " > '" + log.string() + "' 2>&1";
        if (std::system(command.c_str()) != 0) {
            std::printf("run %d failed\n", run + 1);
            status = 1;
            break;
        }
        const std::string text = Slurp(log);
        const std::string done =
            "Run done: " + std::to_string(kFrames) + " frames, 1 levels loaded";
        if (text.find(done) == std::string::npos) {
            std::printf("run %d has no summary line \"%s\"\n", run + 1, done.c_str());
            status = 1;
        }
        if (text.find("Level Change") != std::string::npos) {
            std::printf("run %d changed level with the editors open\n", run + 1);
            status = 1;
        }
        pictures[run] = Slurp(folder / kShot);
        if (pictures[run].empty()) {
            std::printf("run %d wrote no %s\n", run + 1, kShot);
            status = 1;
        }
    }
    if (status == 0 && pictures[0] != pictures[1]) {
        std::printf("%s differs between the two runs\n", kShot);
        status = 1;
    }
    if (status == 0) {
        if (const char *r = std::getenv("ZO_REBASELINE"); r && std::string(r) == "1") {
            fs::copy_file(work / "1" / "build" / "disc" / "TARNEVOX" / kShot, golden,
                          fs::copy_options::overwrite_existing);
            std::printf("rebaselined %s\n", golden.c_str());
        } else if (!fs::exists(golden)) {
            std::printf("missing golden %s (run with ZO_REBASELINE=1)\n", golden.c_str());
            status = 1;
        } else if (Slurp(golden) != pictures[0]) {
            std::printf("the options menu's picture differs from %s\n", golden.c_str());
            status = 1;
        }
    }
    fs::remove_all(work);
    return status;
}
