// A level dressed with the editors and then played. The sample level's data
// are copied loose (no archive) into a writable folder that the runs read and
// write on the host device ("root=host0:").
//
// The dressing run, debug mode, a pad recording on pad 0 (DressingScript):
// Select held with Start opens the editor manager; the level editor copies
// the sample target crate to its cursor; the light editor adds a light and a
// fog zone; the AI editor lays three nodes joined in a line and places a
// creature of the level's first placed kind at the last, with the patrol
// script, to walk them; the grass editor plants a clump of the grass tuft; the particle positioner
// places an emitter in the level's list; the level editor's spline editor lays a spline of two
// points. Each saves its file through its own "Save" item. Then, as
// a player: the same folder, no debug, the level's own recording; twice more with the rain left
// out, with and without the new light (the level's own light file back in place); and, before the
// dressing, the bare level.
//
// Checks: each saved file differs from the level's own (which is its
// backup, where the editor keeps one), two dressing runs save the same
// bytes, the player run opens every saved file, reads the level file whole,
// has one creature more than the bare level, which walks its nodes in
// turn, and warns of nothing, the
// crates beside the new light are brighter than without it, and the
// pictures match the kept ones byte for byte (ZO_REBASELINE=1 rewrites them).
//
// Usage: edited_level PROGRAM DISC DATA GOLDEN_DIR
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "padreplay.h"

namespace fs = std::filesystem;

namespace {

// Pad button bits of the held word.
constexpr uint16_t kL1 = 0x4, kR1 = 0x8, kTriangle = 0x10, kCircle = 0x20, kCross = 0x40,
                   kSquare = 0x80, kSelect = 0x100, kStart = 0x800, kUp = 0x1000, kDown = 0x4000;

// One span of the recording: frames with these buttons held, the left
// stick at (lx, ly) (128: centred) and R2 pressed this hard (0 to 255).
struct Step {
    const char *what;
    int frames;
    uint16_t held;
    uint8_t lx = 128, ly = 128;
    uint8_t r2 = 0;
};

// A press is a frame held and three up, so each counts once in a menu.
void Press(std::vector<Step> *s, const char *what, uint16_t button, int times = 1) {
    for (int i = 0; i < times; i++) {
        s->push_back({what, 1, button});
        s->push_back({what, 3, 0});
    }
}

// The dressing run's script, one editor after another, each saving its
// file through its own "Save" item. Menus are walked by counting presses
// from their first item; a menu closes with Triangle. The manager's list
// reads "Game Changes", "Timings", "Level Editor", "Debug Menu", "VFX
// Editor", "Debug On/Off", "GUI Editor", "Particle Positioner", "PART
// Editor", "Sound Editor", "Grass Editor", "Realtime Light Editor", "New AI
// Editor", and keeps its place when an editor is left with Start.
std::vector<Step> DressingScript() {
    std::vector<Step> s;
    auto wait = [&](const char *what, int frames) { s.push_back({what, frames, 0}); };
    // A left-stick push that moves an editor's camera and cursor.
    auto stick = [&](const char *what, int frames, uint8_t lx, uint8_t ly) {
        s.push_back({what, frames, 0, lx, ly});
    };
    wait("the level loads", 150);
    s.push_back({"Select held", 10, kSelect});
    s.push_back({"and Start: the editor manager", 5, uint16_t(kSelect | kStart)});
    wait("the manager opens", 10);

    // The level editor: its root menu reads "Editors...", "Options...",
    // "Tools...", "Objects..."; the class list "SpecialObject", "Rigid",
    // "Shootable"; a class's menu "New", then its objects; "Options" starts
    // with "Save Data".
    Press(&s, "to the level editor", kDown, 2);
    Press(&s, "enter the level editor", kCross);
    Press(&s, "its root menu", kSquare);
    Press(&s, "to Objects...", kDown, 3);
    Press(&s, "open the class list", kCross);
    Press(&s, "to Shootable", kDown, 2);
    Press(&s, "open its objects", kCross);
    Press(&s, "to the sample target", kDown);
    Press(&s, "make it current, the cursor on it", kCross);
    wait("settle", 5);
    stick("the cursor moves off the crate", 20, 255, 128);
    wait("settle", 5);
    Press(&s, "a copy of the crate at the cursor", kCross);
    wait("settle", 5);
    Press(&s, "the root menu", kSquare);
    Press(&s, "to Options...", kDown);
    Press(&s, "open Options", kCross);
    Press(&s, "Save Data", kCross);
    Press(&s, "close the Save Ok box", kCross);
    Press(&s, "back to the manager", kStart);
    wait("settle", 10);

    // The light editor's own buttons: Square adds at the cursor, Select opens
    // the options, Down turns to the fog zones, whose options read "Fog
    // Settings...", "Copy", "Paste New", "Paste Into", "Save Lights/Fog".
    Press(&s, "from the level editor to the light editor", kDown, 9);
    Press(&s, "enter the light editor", kCross);
    wait("settle", 10);
    Press(&s, "a light at the cursor", kSquare);
    wait("settle", 5);
    Press(&s, "to the fog zones", kDown);
    wait("settle", 5);
    Press(&s, "a fog zone at the cursor", kSquare);
    wait("settle", 5);
    Press(&s, "the fog options", kSelect);
    Press(&s, "to Save Lights/Fog", kDown, 4);
    Press(&s, "Save Lights/Fog", kCross);
    wait("settle", 10);
    Press(&s, "close the Saved OK box and the options", kTriangle, 2);
    wait("settle", 5);
    Press(&s, "back to the manager", kStart);
    wait("settle", 10);

    // The AI editor. Square opens its options: "Select Editor Mode" first,
    // then in the path mode "Rename Node" (with a node chosen), "Select Path
    // Network", "Save AI Data"; in the creature mode "Save AI Data". The modes
    // read paths, routes, areas, locators, creatures, the current one chosen
    // when the list opens. In the path mode Cross away from a node lays a
    // node at the cursor joined to the chosen one; in the creature mode Up
    // picks the level's first placed creature (its kind and script becomes
    // the one placed) and Cross on a path places one at the cursor.
    Press(&s, "to the AI editor", kDown);
    Press(&s, "enter the AI editor", kCross);
    wait("settle", 10);
    Press(&s, "the options", kSquare);
    Press(&s, "Select Editor Mode", kCross);
    wait("settle", 5);
    Press(&s, "to the creature mode", kDown, 4);
    Press(&s, "choose it", kCross);
    wait("settle", 10);
    Press(&s, "the level's first placed creature: its kind", kUp);
    wait("settle", 5);
    Press(&s, "the options", kSquare);
    Press(&s, "Select Editor Mode", kCross);
    wait("settle", 5);
    Press(&s, "back to the path mode", kUp, 4);
    Press(&s, "choose it", kCross);
    wait("settle", 10);
    // The three nodes lie on one line, so the creature walks straight
    // through the middle one.
    stick("the cursor moves off the creature's node", 80, 255, 128);
    wait("settle", 3);
    Press(&s, "a path node A, on its own", kCross);
    stick("the cursor moves on", 35, 128, 255);
    wait("settle", 3);
    Press(&s, "a node B, joined to A", kCross);
    stick("the cursor moves on along", 30, 128, 255);
    wait("settle", 3);
    Press(&s, "a node C, joined to B", kCross);
    Press(&s, "the options", kSquare);
    Press(&s, "Select Editor Mode", kCross);
    wait("settle", 5);
    Press(&s, "to the creature mode", kDown, 4);
    Press(&s, "choose it", kCross);
    wait("settle", 10);
    Press(&s, "a creature at node C, on the new path", kCross);
    wait("settle", 5);
    // The patrol script walks the path; a sight range of 0 keeps it from
    // turning on the player across the small level, a long look time from
    // stopping to look round. The options read the shell's four commands,
    // "Select Creature Type", "Select Script", "Script Params", ...; the
    // scripts list in their load order, the current one chosen; the
    // parameters read the trigger area, the locator, then the script's own.
    Press(&s, "the options", kSquare);
    Press(&s, "to Select Script", kDown, 5);
    Press(&s, "open it", kCross);
    Press(&s, "from sentry to patrol", kUp, 3);
    Press(&s, "choose it", kCross);
    Press(&s, "close the list", kTriangle);
    Press(&s, "to Script Params", kDown);
    Press(&s, "open them", kCross);
    Press(&s, "to SightRange", kDown, 2);
    Press(&s, "L1 and R1: 0", uint16_t(kL1 | kR1));
    Press(&s, "to LookTime", kDown);
    s.push_back({"R2 pressed all the way: a long time between looks", 15, 0, 128, 128, 255});
    Press(&s, "close the parameters and the options", kTriangle, 2);
    Press(&s, "the options", kSquare);
    Press(&s, "to Save AI Data", kDown);
    Press(&s, "Save AI Data", kCross);
    wait("settle", 10);
    Press(&s, "back to the manager", kStart);
    wait("settle", 10);

    // The grass editor: Square opens "Options" ("Base Instance Select...",
    // "Change Instance...", "Clump Mode...", "Clump Properties...", "Dpad
    // Mode...", "Copy Clump", "Discard Copy", "Save Grass"); the instances
    // list "None" and then the scene's objects, the tenth the grass tuft.
    // Cross plants a clump of the chosen instance at the cursor.
    Press(&s, "to the grass editor", kUp, 2);
    Press(&s, "enter the grass editor", kCross);
    wait("settle", 10);
    Press(&s, "the options", kSquare);
    Press(&s, "Base Instance Select...", kCross);
    wait("settle", 5);
    Press(&s, "to the grass tuft", kDown, 9);
    Press(&s, "choose it", kCross);
    wait("settle", 5);
    Press(&s, "close the list and the options", kTriangle, 2);
    wait("settle", 5);
    Press(&s, "a clump at the cursor", kCross);
    wait("settle", 5);
    Press(&s, "the options", kSquare);
    Press(&s, "to Save Grass", kDown, 7);
    Press(&s, "Save Grass", kCross);
    wait("settle", 10);
    Press(&s, "close the Saved OK box and the options", kTriangle, 2);
    wait("settle", 5);
    Press(&s, "back to the manager", kStart);
    wait("settle", 10);

    // The particle positioner: Square opens "Options" ("Effect List...",
    // "Particle Type...", "Data Menu..."); the lists read "General",
    // "Level", "Char"; the data menu "Type Name...", "Delete Effect", "Copy
    // Effect", "Save Level list". Cross places an emitter at the cursor.
    Press(&s, "to the particle positioner", kUp, 3);
    Press(&s, "enter the particle positioner", kCross);
    wait("settle", 10);
    Press(&s, "the options", kSquare);
    Press(&s, "Effect List...", kCross);
    wait("settle", 5);
    Press(&s, "to the level's list", kDown);
    Press(&s, "choose it", kCross);
    wait("settle", 5);
    Press(&s, "close the lists and the options", kTriangle, 2);
    wait("settle", 5);
    Press(&s, "an emitter at the cursor", kCross);
    wait("settle", 5);
    Press(&s, "the options", kSquare);
    Press(&s, "to Data Menu...", kDown, 2);
    Press(&s, "open it", kCross);
    wait("settle", 5);
    Press(&s, "to Save Level list", kDown, 3);
    Press(&s, "Save Level list", kCross);
    wait("settle", 10);
    // Start leaves the positioner only with no menu open; Triangle with none
    // open would delete the emitter, so exactly the three are closed.
    Press(&s, "close the Saved OK box, the data menu and the options", kTriangle, 3);
    Press(&s, "back to the manager", kStart);
    wait("settle", 10);

    // The level editor again, for a spline: its editor list reads the
    // object editor, then the spline editor, whose Circle starts a spline
    // at the cursor and adds a point after the chosen one.
    Press(&s, "from the particle positioner to the level editor", kUp, 5);
    Press(&s, "enter the level editor", kCross);
    Press(&s, "its root menu", kSquare);
    Press(&s, "Editors...", kCross);
    Press(&s, "to the spline editor", kDown);
    Press(&s, "choose it", kCross);
    wait("settle", 5);
    Press(&s, "a new spline's first point at the cursor", kCircle);
    stick("the cursor moves on", 20, 128, 0);
    Press(&s, "its second point", kCircle);
    wait("settle", 5);
    Press(&s, "the root menu", kSquare);
    Press(&s, "to Options...", kDown);
    Press(&s, "open Options", kCross);
    Press(&s, "Save Data", kCross);
    wait("done", 10);
    return s;
}

std::vector<uint8_t> PadReplay(const std::vector<Step> &steps) {
    std::vector<zotools::PadReplayFrame> frames;
    for (const Step &st : steps)
        for (int f = 0; f < st.frames; f++)
            frames.push_back({st.held, st.lx, st.ly, st.r2});
    return zotools::PadReplayFile(frames);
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
// The dressing run: the level editor's options over the crates, the light
// editor's fog zones with the Saved OK box, the grass editor's new clump.
constexpr Picture kDressing[] = {{"FRAME289.BMP", "edited_level_dressing.bmp"},
                                 {"FRAME429.BMP", "edited_level_lighting.bmp"},
                                 {"FRAME909.BMP", "edited_level_grass.bmp"}};
// The player run.
constexpr Picture kPlay = {"FRAME189.BMP", "edited_level_play.bmp"};
constexpr int kDressingFrames = 1400, kPlayFrames = 300;

// The editors' files: where they are saved, the backup of the old file (none:
// the editor keeps none) and the device path a run opens them by.
struct SavedFile {
    const char *path;
    const char *backup;
    const char *opened;
};
constexpr SavedFile kSaved[] = {
    {"Levels/Water1/Water1.job", "Levels/Water1/WATER1.JOB.BAK", "LEVELS\\WATER1\\WATER1.JOB"},
    {"Levels/Water1/Water1.rtl", nullptr, "LEVELS\\WATER1\\WATER1.RTL"},
    {"Levels/Water1/Water1/ai.ai2", "Levels/Water1/Water1/AI.AI2.BAK",
     "LEVELS\\WATER1\\WATER1\\AI.AI2"},
    {"Levels/Water1/level.gra", "Levels/Water1/LEVEL.GRA.BAK", "LEVELS\\WATER1\\LEVEL.GRA"},
    {"Levels/Water1/Level.ptl", "Levels/Water1/LEVEL.PTL.BAK", "LEVELS\\WATER1\\LEVEL.PTL"},
};
constexpr int kFiles = int(sizeof kSaved / sizeof kSaved[0]);
constexpr int kJob = 0, kLights = 1, kAi = 2;
// The placed creature's name: its kind's with the first free number.
constexpr const char *kPlacedName = "1Skarel_1";
// The new nodes A, B and C follow the six of the level's own path; the
// creature placed at C patrols C, B, A, B, C, ...
constexpr int kNodeA = 6, kNodeB = 7, kNodeC = 8;

// The nodes a creature reached in a run, in order, from the AI's debug
// lines "AI <name> reached node <n> of path <path>".
std::vector<int> NodesReached(const std::string &text, const std::string &name) {
    std::vector<int> nodes;
    const std::string key = "AI " + name + " reached node ";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        nodes.push_back(std::atoi(text.c_str() + at + key.size()));
    return nodes;
}

// The mean of a picture's colour bytes in a box of its pixels (x0 <= x < x1
// and y0 <= y < y1 counted from the top; 0 for no picture).
struct Box {
    int x0, y0, x1, y1;
};
// The crates at the left of the played frame, beside the new light, where
// they lie in either run: the frame step follows the drawing's cost, so the
// runs with and without the light move the crates and creatures a little
// differently.
constexpr Box kBesideTheLight = {0, 200, 160, 300};

double Brightness(const std::string &bmp, const Box &box) {
    if (bmp.size() < 54)
        return 0;
    auto word = [&](int at) {
        return uint32_t(uint8_t(bmp[size_t(at)])) | uint32_t(uint8_t(bmp[size_t(at + 1)])) << 8 |
               uint32_t(uint8_t(bmp[size_t(at + 2)])) << 16 |
               uint32_t(uint8_t(bmp[size_t(at + 3)])) << 24;
    };
    const uint32_t at = word(10);
    const int w = int(word(18)), h = int(word(22)), bits = int(word(28) & 0xFFFF);
    if (bits != 24 || w < box.x1 || h < box.y1 || h <= 0)
        return 0;
    const size_t row = (size_t(w) * 3 + 3) & ~size_t(3);
    if (at + row * size_t(h) > bmp.size())
        return 0;
    double sum = 0;
    for (int y = box.y0; y < box.y1; y++)
        for (int x = box.x0; x < box.x1; x++)
            for (int c = 0; c < 3; c++) // rows stored bottom up
                sum += uint8_t(bmp[at + row * size_t(h - 1 - y) + size_t(x) * 3 + size_t(c)]);
    return sum / (3.0 * (box.x1 - box.x0) * (box.y1 - box.y0));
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

// The lines of a run's text that hold a word.
std::string LinesWith(const std::string &text, const std::string &word) {
    std::string found;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t start =
            text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        const size_t end = text.find('\n', at);
        found += text.substr(start, end - start) + "\n";
        at = end == std::string::npos ? text.size() : end;
    }
    return found;
}

int Count(const std::string &text, const std::string &word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        n++;
    return n;
}

void RemovePictures(const fs::path &folder) {
    for (const auto &e : fs::directory_iterator(folder))
        if (e.path().extension() == ".BMP")
            fs::remove(e.path());
}

std::string Play(const std::string &program, const fs::path &root, const char *name,
                 int frames = kPlayFrames) {
    return Run(program, root, "frames=" + std::to_string(frames), name);
}

// A player run's summary line is there and it warns of nothing.
int CheckPlayed(const std::string &text, const char *what) {
    const std::string done =
        "Run done: " + std::to_string(kPlayFrames) + " frames, 1 levels loaded";
    int failures = Check(text.find(done) != std::string::npos, std::string(what) + " failed");
    // The movies' audio-buffer note is the movie player's, as in every run
    // that plays the intro movie, not the level's.
    std::string warnings;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.find("ZoWarning") != std::string::npos &&
            line.find("Emptying the full audio buffer") == std::string::npos)
            warnings += line + "\n";
    }
    failures += Check(warnings.empty(), std::string(what) + " warns:\n" + warnings);
    return failures;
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
    std::string original[kFiles];
    for (int f = 0; f < kFiles; f++)
        original[f] = Slurp(data / kSaved[f].path);
    int failures = 0;
    // Per tree: the saved files, the dressing pictures and the played one.
    std::string saved[2][kFiles], shots[2][4];
    const int kShots = int(sizeof kDressing / sizeof kDressing[0]);
    // Two trees, each dressed and played: the second gives the same bytes.
    for (int t = 0; t < 2 && failures == 0; t++) {
        const fs::path root = work / std::to_string(t + 1);
        MakeTree(disc, data, root);
        const fs::path folder = root / "build" / "disc" / "TARNEVOX";
        std::string bare;
        if (t == 0) {
            // The level as it comes, for the creatures it has of its own.
            bare = Play(program, root, "bare");
            failures += CheckPlayed(bare, "the run of the bare level");
            RemovePictures(folder);
        }
        std::ofstream(folder / "EDIT.PAD", std::ios::binary)
            .write(reinterpret_cast<const char *>(pad.data()), std::streamsize(pad.size()));
        const std::string dressing =
            Run(program, root, "debug pad=host0:EDIT.PAD frames=" + std::to_string(kDressingFrames),
                "dress");
        failures += Check(!dressing.empty(), "the dressing run failed");
        failures += Check(dressing.find("Failed to write file") == std::string::npos &&
                              dressing.find("Failed to open file") == std::string::npos,
                          "the level editor's file was not saved");
        for (int f = 0; f < kFiles; f++) {
            saved[t][f] = Slurp(folder / kSaved[f].path);
            failures += Check(!saved[t][f].empty() && saved[t][f] != original[f],
                              std::string(kSaved[f].path) + " is missing or unchanged");
            // The level file is saved twice (the crate, then the spline): its
            // backup is the first save.
            const std::string backup = kSaved[f].backup ? Slurp(folder / kSaved[f].backup) : "";
            if (kSaved[f].backup && f != kJob)
                failures += Check(backup == original[f],
                                  std::string(kSaved[f].backup) + " is not the old file");
            if (f == kJob)
                failures +=
                    Check(!backup.empty() && backup != original[f] && backup != saved[t][f] &&
                              Count(backup, "Spline") == Count(original[f], "Spline"),
                          std::string(kSaved[f].backup) + " is not the first save");
        }
        failures += Check(saved[t][kAi].find(kPlacedName) != std::string::npos,
                          std::string("the AI file has no creature ") + kPlacedName);
        // The spline editor names a new spline by its place in the list.
        failures += Check(Count(saved[t][kJob], "Spline") > Count(original[kJob], "Spline"),
                          "the level file has no new spline");
        for (int k = 0; k < kShots; k++)
            shots[t][k] = Slurp(folder / kDressing[k].shot);
        RemovePictures(folder);

        const std::string play = Play(program, root, "play");
        failures += CheckPlayed(play, "the player run");
        // The placed creature walks its new path node by node.
        const std::vector<int> walked = NodesReached(play, kPlacedName);
        const std::vector<int> expected = {kNodeB, kNodeA, kNodeB, kNodeC, kNodeB};
        std::string order;
        for (int n : walked)
            order += " " + std::to_string(n);
        failures += Check(walked.size() >= expected.size() &&
                              std::equal(expected.begin(), expected.end(), walked.begin()),
                          std::string(kPlacedName) + " reached the nodes" + order +
                              ", not 7 6 7 8 7 first");
        for (int f = 0; f < kFiles; f++)
            failures += Check(play.find(std::string("opening file host0:TARNEVOX\\") +
                                        kSaved[f].opened + " ok") != std::string::npos,
                              std::string("the player run did not read ") + kSaved[f].path);
        char size[32];
        std::snprintf(size, sizeof size, "size %08x", unsigned(saved[t][kJob].size()));
        failures += Check(LinesWith(play, "Water1.job\" to ").find(size) != std::string::npos,
                          "the player run did not read the saved level file whole");
        shots[t][kShots] = Slurp(folder / kPlay.shot);
        if (t == 0 && failures == 0) {
            // One creature more than the level has of its own: the placed one.
            const int own = Count(bare, " at frame 70: "), now = Count(play, " at frame 70: ");
            failures += Check(now == own + 1, "the player run has " + std::to_string(now) +
                                                  " creatures and players, the bare level " +
                                                  std::to_string(own));
            // The same frame with and without the new light and fog zone (the
            // level's own light file), the rain left out of both: its streaks
            // would cover what the light does.
            const fs::path config = folder / "Levels/Water1/Water1.cfg";
            std::string text = Slurp(config);
            const size_t rain = text.find("RAIN ");
            failures += Check(rain != std::string::npos, "the level has no rain line");
            if (rain != std::string::npos)
                text.replace(rain, text.find('\n', rain) - rain, "RAIN 0");
            std::ofstream(config, std::ios::binary) << text;
            double mean[2] = {};
            for (int lit = 1; lit >= 0 && failures == 0; lit--) {
                if (!lit)
                    fs::copy_file(data / kSaved[kLights].path, folder / kSaved[kLights].path,
                                  fs::copy_options::overwrite_existing);
                fs::remove(folder / kPlay.shot);
                failures += CheckPlayed(Play(program, root, lit ? "lit" : "unlit"),
                                        lit ? "the dry run" : "the dry run without the new light");
                mean[lit] = Brightness(Slurp(folder / kPlay.shot), kBesideTheLight);
            }
            std::printf("mean brightness beside the new light: %.3f with it, %.3f without\n",
                        mean[1], mean[0]);
            failures += Check(mean[0] > 0 && mean[1] > mean[0],
                              "the new light does not brighten the crates beside it");
        }
    }
    if (failures == 0) {
        for (int f = 0; f < kFiles; f++)
            failures += Check(saved[0][f] == saved[1][f],
                              std::string("two dressing runs saved different ") + kSaved[f].path);
        for (int k = 0; k <= kShots; k++)
            failures += Check(shots[0][k] == shots[1][k],
                              std::string("the two trees' pictures differ: ") +
                                  (k < kShots ? kDressing[k].shot : kPlay.shot));
    }
    const bool rebaseline =
        std::getenv("ZO_REBASELINE") && std::string(std::getenv("ZO_REBASELINE")) == "1";
    for (int k = 0; k <= kShots && failures == 0; k++) {
        const Picture &p = k < kShots ? kDressing[k] : kPlay;
        const std::string &shot = shots[0][k];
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
