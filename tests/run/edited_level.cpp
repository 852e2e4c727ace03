// A level dressed with the editors and then played. The sample level's data
// are copied loose (no archive) into a writable folder that the runs read and
// write on the host device ("root=host0:").
//
// Run 1, debug mode, a pad recording on pad 0: Select held with Start opens
// the editor manager; the level editor picks the sample target crate, moves
// its cursor off it, makes a copy of the crate there and saves its file
// through its own "Save Data" item; the light editor adds a light and a fog
// zone and saves them through "Save Lights/Fog".
// Run 2, as a player: the same folder, no debug, the level's own recording.
// Run 3: the same, with the level's own light file back in place.
//
// Checks: the saved files are written (the level editor's old bytes kept as
// its backup), two dressing runs save the same bytes, the player run reads
// the saved level file whole and prints no warning, its picture is brighter
// than the one without the new light, and the pictures match the kept ones
// byte for byte (ZO_REBASELINE=1 rewrites them).
//
// Usage: edited_level PROGRAM DISC DATA GOLDEN_DIR
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Pad button bits of the held word.
constexpr uint16_t kCross = 0x40, kSquare = 0x80, kSelect = 0x100, kStart = 0x800, kDown = 0x4000;

// One span of the recording: frames with these buttons held and the left
// stick at (lx, ly) (128: centred).
struct Step {
    const char *what;
    int frames;
    uint16_t held;
    uint8_t lx = 128, ly = 128;
};

// A press is a frame held and three up, so each counts once in a menu.
void Press(std::vector<Step> *s, const char *what, uint16_t button, int times = 1) {
    for (int i = 0; i < times; i++) {
        s->push_back({what, 1, button});
        s->push_back({what, 3, 0});
    }
}

// The dressing run's script. Menus are walked by counting presses from
// their first item: the manager's list starts at "Game Changes" (the level
// editor is third), the level editor's root menu reads "Editors...",
// "Options...", "Tools...", "Objects...", its class list "SpecialObject",
// "Rigid", "Shootable", a class's menu "New" and then its objects.
std::vector<Step> DressingScript() {
    std::vector<Step> s;
    s.push_back({"the level loads", 150, 0});
    s.push_back({"Select held", 10, kSelect});
    s.push_back({"and Start: the editor manager", 5, uint16_t(kSelect | kStart)});
    s.push_back({"the manager opens", 10, 0});
    Press(&s, "to the level editor", kDown, 2);
    Press(&s, "enter the level editor", kCross);
    Press(&s, "its root menu", kSquare);
    Press(&s, "to Objects...", kDown, 3);
    Press(&s, "open the class list", kCross);
    Press(&s, "to Shootable", kDown, 2);
    Press(&s, "open its objects", kCross);
    Press(&s, "to the sample target", kDown);
    Press(&s, "make it current, the cursor on it", kCross);
    s.push_back({"settle", 5, 0});
    s.push_back({"the cursor moves off the crate", 20, 0, 255, 128});
    s.push_back({"settle", 5, 0});
    Press(&s, "a copy of the crate at the cursor", kCross);
    s.push_back({"settle", 5, 0});
    Press(&s, "the root menu", kSquare);
    Press(&s, "to Options...", kDown);
    Press(&s, "open Options", kCross);
    Press(&s, "Save Data", kCross);
    Press(&s, "close the Save Ok box", kCross);
    // The light editor's own buttons: Square adds, Select opens the options,
    // Down turns to the fog zones. Its options menu lists "Light
    // Properties...", ...; the fog zones' "Fog Settings...", "Copy", "Paste
    // New", "Paste Into", "Save Lights/Fog".
    Press(&s, "back to the manager", kStart);
    s.push_back({"settle", 10, 0});
    Press(&s, "from the level editor to the light editor", kDown, 9);
    Press(&s, "enter the light editor", kCross);
    s.push_back({"settle", 10, 0});
    Press(&s, "a light at the cursor", kSquare);
    s.push_back({"settle", 5, 0});
    Press(&s, "to the fog zones", kDown);
    s.push_back({"settle", 5, 0});
    Press(&s, "a fog zone at the cursor", kSquare);
    s.push_back({"settle", 5, 0});
    Press(&s, "the fog options", kSelect);
    Press(&s, "to Save Lights/Fog", kDown, 4);
    Press(&s, "Save Lights/Fog", kCross);
    s.push_back({"done", 10, 0});
    return s;
}

void Put32(std::vector<uint8_t> *b, uint32_t v) {
    for (int i = 0; i < 4; i++)
        b->push_back(uint8_t(v >> (8 * i)));
}

// A replay file of one pad: the 16-byte header {index, mode 2, pads 1,
// entries, capacity}, then one 20-byte raw entry a frame (the buttons
// low-active; the right stick, then the left).
std::vector<uint8_t> PadReplay(const std::vector<Step> &steps) {
    std::vector<uint8_t> entries;
    for (const Step &st : steps)
        for (int f = 0; f < st.frames; f++) {
            const uint16_t raw = uint16_t(~st.held);
            const uint8_t e[20] = {0,     0x73, uint8_t(raw >> 8), uint8_t(raw), 128, 128,
                                   st.lx, st.ly};
            entries.insert(entries.end(), e, e + 20);
        }
    const uint32_t count = uint32_t(entries.size() / 20);
    std::vector<uint8_t> file;
    Put32(&file, 0);
    file.push_back(2);
    file.push_back(0);
    file.push_back(1);
    file.push_back(0);
    Put32(&file, count);
    Put32(&file, count);
    file.insert(file.end(), entries.begin(), entries.end());
    return file;
}

std::string Slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The folder the runs read and write: the disc's own files but its archive,
// and the archive's contents loose beside them.
void MakeTree(const fs::path &disc, const fs::path &data, const fs::path &root) {
    const fs::path folder = root / "build" / "disc" / "TARNEVOX";
    fs::create_directories(folder);
    for (const auto &e : fs::directory_iterator(disc / "TARNEVOX")) {
        const std::string name = e.path().filename().string();
        if (name == "tarnevox.dat" || e.path().extension() == ".BMP")
            continue;
        fs::copy(e.path(), folder / name, fs::copy_options::recursive);
    }
    fs::copy(data, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

struct Picture {
    const char *shot;   // the run's picture
    const char *golden; // its kept copy
};
constexpr Picture kDressing = {"FRAME289.BMP", "edited_level_dressing.bmp"};
constexpr Picture kPlay = {"FRAME189.BMP", "edited_level_play.bmp"};
constexpr Picture kLighting = {"FRAME429.BMP", "edited_level_lighting.bmp"};
constexpr const char *kJob = "Levels/Water1/Water1.job";
constexpr const char *kLights = "Levels/Water1/Water1.rtl";

// The mean of a picture's colour bytes (0 for no picture).
double Brightness(const std::string &bmp) {
    if (bmp.size() < 54)
        return 0;
    const uint32_t at = uint8_t(bmp[10]) | uint8_t(bmp[11]) << 8 | uint8_t(bmp[12]) << 16 |
                        uint32_t(uint8_t(bmp[13])) << 24;
    if (at >= bmp.size())
        return 0;
    double sum = 0;
    for (size_t i = at; i < bmp.size(); i++)
        sum += uint8_t(bmp[i]);
    return sum / double(bmp.size() - at);
}

// Runs the game in root with these words; the printed lines, or "" when it failed.
std::string Run(const std::string &program, const fs::path &root, const std::string &words,
                const char *name) {
    const fs::path log = root / (std::string(name) + ".log");
    const std::string command = "cd '" + root.string() +
                                "' && ZO_DEBUG_TERMINAL=1 ASAN_OPTIONS=detect_leaks=0 '" + program +
                                "' 0 0 1 300 1800 root=host0: level=Water1 " + words + " > '" +
                                log.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0)
        return "";
    return Slurp(log);
}

int Check(bool ok, const std::string &what) {
    if (!ok)
        std::printf("%s\n", what.c_str());
    return ok ? 0 : 1;
}

// The warnings of a run's printed lines.
std::string Warnings(const std::string &text) {
    std::string found;
    for (size_t at = text.find("ZoWarning"); at != std::string::npos;
         at = text.find("ZoWarning", at + 1))
        found += text.substr(at, text.find('\n', at) - at) + "\n";
    return found;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: edited_level PROGRAM DISC DATA GOLDEN_DIR\n");
        return 2;
    }
    const std::string program = fs::absolute(argv[1]).string();
    const fs::path disc = fs::absolute(argv[2]), data = fs::absolute(argv[3]),
                   golden = fs::absolute(argv[4]);
    char pattern[] = "/tmp/edited_level.XXXXXX";
    if (!mkdtemp(pattern))
        return 2;
    const fs::path work = pattern;
    const std::vector<uint8_t> pad = PadReplay(DressingScript());
    const std::string original = Slurp(data / kJob);
    int failures = 0;
    const std::string originalLights = Slurp(data / kLights);
    std::string saved[2], savedLights[2], shots[2][3];
    // Two trees, each dressed and played: the second gives the same bytes.
    for (int t = 0; t < 2 && failures == 0; t++) {
        const fs::path root = work / std::to_string(t + 1);
        MakeTree(disc, data, root);
        const fs::path folder = root / "build" / "disc" / "TARNEVOX";
        std::ofstream(folder / "EDIT.PAD", std::ios::binary)
            .write(reinterpret_cast<const char *>(pad.data()), std::streamsize(pad.size()));
        const std::string dressing =
            Run(program, root, "debug pad=host0:EDIT.PAD frames=460", "dress");
        failures += Check(!dressing.empty(), "the dressing run failed");
        failures += Check(dressing.find("Failed to write file") == std::string::npos &&
                              dressing.find("Failed to open file") == std::string::npos,
                          "the level editor's file was not saved");
        saved[t] = Slurp(folder / kJob);
        failures += Check(!saved[t].empty() && saved[t] != original,
                          "the level editor's file is missing or unchanged");
        failures += Check(Slurp(folder / "Levels/Water1/WATER1.JOB.BAK") == original,
                          "the level editor's backup is not the old file");
        savedLights[t] = Slurp(folder / kLights);
        failures += Check(!savedLights[t].empty() && savedLights[t] != originalLights,
                          "the light editor's file is missing or unchanged");
        shots[t][0] = Slurp(folder / kDressing.shot);
        shots[t][2] = Slurp(folder / kLighting.shot);
        for (const auto &e : fs::directory_iterator(folder))
            if (e.path().extension() == ".BMP")
                fs::remove(e.path());
        const std::string play = Run(program, root, "frames=300", "play");
        failures += Check(!play.empty() && play.find("Run done: 300 frames, 1 levels loaded") !=
                                               std::string::npos,
                          "the player run failed");
        char loaded[64];
        std::snprintf(loaded, sizeof loaded, "Water1.job\" to ");
        const size_t at = play.find(loaded);
        char size[32];
        std::snprintf(size, sizeof size, "size %08x", unsigned(saved[t].size()));
        failures +=
            Check(at != std::string::npos &&
                      play.substr(at, play.find('\n', at) - at).find(size) != std::string::npos,
                  "the player run did not read the saved file whole");
        const std::string warnings = Warnings(play);
        failures += Check(warnings.empty(), "the player run warns:\n" + warnings);
        shots[t][1] = Slurp(folder / kPlay.shot);
        // The same frame without the new light and fog zone: the level's own light file.
        if (t == 0 && failures == 0) {
            fs::copy_file(data / kLights, folder / kLights, fs::copy_options::overwrite_existing);
            fs::remove(folder / kPlay.shot);
            const std::string unlit = Run(program, root, "frames=300", "unlit");
            failures += Check(!unlit.empty(), "the run without the new light failed");
            const double with = Brightness(shots[t][1]),
                         without = Brightness(Slurp(folder / kPlay.shot));
            std::printf("mean brightness %.3f with the new light, %.3f without\n", with, without);
            failures +=
                Check(without > 0 && with > without, "the new light does not brighten the level");
        }
    }
    if (failures == 0) {
        failures += Check(saved[0] == saved[1] && savedLights[0] == savedLights[1],
                          "the two dressing runs saved different bytes");
        failures += Check(shots[0][0] == shots[1][0] && shots[0][1] == shots[1][1] &&
                              shots[0][2] == shots[1][2],
                          "the two trees' pictures differ");
    }
    const bool rebaseline =
        std::getenv("ZO_REBASELINE") && std::string(std::getenv("ZO_REBASELINE")) == "1";
    int i = 0;
    for (const Picture &p : {kDressing, kPlay, kLighting}) {
        const std::string &shot = shots[0][i++];
        if (failures)
            break;
        if (shot.empty()) {
            failures += Check(false, std::string("no picture ") + p.shot);
        } else if (rebaseline) {
            std::ofstream(golden / p.golden, std::ios::binary) << shot;
            std::printf("rebaselined %s\n", (golden / p.golden).c_str());
        } else {
            failures +=
                Check(Slurp(golden / p.golden) == shot,
                      std::string(p.shot) + " differs from " + (golden / p.golden).string());
        }
    }
    fs::remove_all(work);
    return failures ? 1 : 0;
}
