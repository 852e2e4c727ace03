// The argument words. Each pass compares the current word with every row of
// the option table in order; a row that matches consumes its word and its
// argument, so later rows of the same pass see the next word. A pass that
// consumes nothing takes the word as a game-flag name. A command file's
// words replace the rest of the list and are parsed on their own; a command
// file cannot name another, so a file that names itself cannot loop.
#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

#include "game/framework/DebugSettings.h"
#include "gameapi/gui/guimaker/guimakerfont.h"
#include "game/framework/gamesys.h"
#include "gameloop.h"
#include "main.h"
#include "zoerror.h"
#include "zofpar.h"
#include "zostring.h"

const char *const GameArgv[GAME_ARGC] = {
    "myexe", "cdrom",   "dfs", "tarnevox.dat", "_noconsole", "cfgc",
    "music", "english", "fmv", "demo",         "novorsek",   nullptr,
};

namespace {

char *cmdWords[CMDFILE_MAX_WORDS];
int cmdCount;
char cmdPool[CMDFILE_POOL_BYTES];
int cmdPoolUsed;

// Bounded copy into a fixed buffer; a text that does not fit is cut, with a warning.
void CopyBounded(char *dst, int size, const char *src, const char *what) {
    if (static_cast<int>(std::strlen(src)) >= size)
        ZO_WARNING("%s too long, cut to %d characters: %s", what, size - 1, src);
    ZoStrNCpy(dst, src, size);
}

struct Option {
    const char *text;
    const char *alias; // a second text the row also matches, or null
    bool prefix;
    bool takesArg;
    void (*apply)(const char *word, const char *arg);
};

GameSystem &G = GameSys;
StartSettings &S = Startup;

void DataRootOverride(const char *root) {
    CopyBounded(S.dataRootOverride, sizeof S.dataRootOverride, root, "data root");
    S.haveDataRootOverride = 1;
}

void DevPreset() {
    DebugSettings.debug = 1;
    DebugSettings.page = 0;
    S.archiveName = "tarnevox.dat";
    G.SetGenFlag("Music", 1);
    S.musicOff = 0;
    S.language = 1;
    G.languageChosen = 1;
    S.screenshots = 1;
    S.hiResGrab = 1;
}

// The name after an "@" at a fixed place of a pad-recording word.
void PadRecordName(const char *word, int at) {
    if (static_cast<int>(std::strlen(word)) > at && word[at] == '@')
        CopyBounded(S.padRecordFile, sizeof S.padRecordFile, word + at + 1, "pad recording name");
}

int BigBufferBytes(const char *megabytes) {
    double bytes = std::strtod(megabytes, nullptr) * 1048576.0;
    if (!(bytes >= 0))
        return 0;
    return bytes >= 2147483647.0 ? 2147483647 : static_cast<int>(bytes);
}

// Row order is the comparison order.
const Option kOptions[] = {
    {"CMDFILE", nullptr, false, true, nullptr}, // handled by the parser itself
    {"SetFlag_", nullptr, true, false, [](const char *w, const char *) { G.SetGenFlag(w + 8, 1); }},
    {"AVIPAD1", nullptr, true, false, [](const char *, const char *) { G.aviPad1 = 1; }},
    {"TargetColl", nullptr, true, false, [](const char *, const char *) { G.targetCollision = 1; }},
    {"RenderTerrain", nullptr, false, false, [](const char *, const char *) {}},
    {"DISPLAYFPS", nullptr, false, false, [](const char *, const char *) { G.displayFps = 1; }},
    {"WEAPON0OFF", nullptr, false, false, [](const char *, const char *) { G.weapon0Off = 1; }},
    {"WEAPON1OFF", nullptr, false, false, [](const char *, const char *) { G.weapon1Off = 1; }},
    {"Pal", nullptr, false, false, [](const char *, const char *) { S.pal = 1; }},
    {"SCRIPTPRINT", nullptr, false, false, [](const char *, const char *) { G.scriptPrint = 1; }},
    {"NOAI", nullptr, false, false, [](const char *, const char *) { G.aiOff = 1; }},
    {"INSTWEAPSWITCH", nullptr, false, false,
     [](const char *, const char *) { G.instantWeaponSwitch = 1; }},
    {"NOINSTWEAPSWITCH", nullptr, false, false,
     [](const char *, const char *) { G.instantWeaponSwitch = 0; }},
    {"LOCAL", nullptr, false, false,
     [](const char *, const char *) { DataRootOverride("c:\\localdata\\tarnevoxdata\\"); }},
    {"NOAUTOLOOK", nullptr, false, false, [](const char *, const char *) { G.noAutoLook = 1; }},
    {"DBUGFACELOAD", nullptr, false, false, [](const char *, const char *) { G.debugFaceLoad = 1; }},
    {"DBUGWEAPONLOAD", nullptr, false, false,
     [](const char *, const char *) { G.debugWeaponLoad = 1; }},
    {"DBUGCHARACTERLOAD", nullptr, false, false,
     [](const char *, const char *) { G.debugCharacterLoad = 1; }},
    {"MinFComp", nullptr, false, true, [](const char *, const char *a) { S.minFComp = ZoAToI(a); }},
    {"MaxFComp", nullptr, false, true, [](const char *, const char *a) { S.maxFComp = ZoAToI(a); }},
    {"Rec", nullptr, true, false, [](const char *, const char *) { G.recordMode = 1; }},
    {"Play", nullptr, true, false, [](const char *, const char *) { G.recordMode = 2; }},
    {"PADRECORD", nullptr, true, false,
     [](const char *w, const char *) {
         S.padRecordMode = 1;
         PadRecordName(w, 9);
     }},
    {"PADPLAY", nullptr, true, false,
     [](const char *w, const char *) {
         S.padRecordMode = 2;
         PadRecordName(w, 7);
     }},
    {"STEP@", nullptr, true, false,
     [](const char *w, const char *) {
         DebugSettings.debug = 1;
         DebugSettings.freezeAtFrame = ZoAToI(w + 5);
     }},
    {"RESET@", nullptr, true, false, [](const char *, const char *) {}},
    {"CFG", nullptr, false, true, [](const char *, const char *a) { G.configFileName = a; }},
    {"PROFILE", nullptr, false, false, [](const char *, const char *) { S.profiler = 1; }},
    {"Level", nullptr, false, true,
     [](const char *, const char *a) {
         G.startLevelName = a;
         G.languageChosen = 1;
     }},
    {"LevelSAVAIL", nullptr, false, true, [](const char *, const char *a) { G.levelsAvailName = a; }},
    {"PATH", nullptr, false, true, [](const char *, const char *a) { DataRootOverride(a); }},
    {"START", nullptr, false, true, [](const char *, const char *a) { G.startPosName = a; }},
    {"HUDOFF", nullptr, false, false, [](const char *, const char *) { G.hudOff = 1; }},
    {"SAFE", nullptr, false, false, [](const char *, const char *) { DataRootOverride(SafeDataRoot); }},
    {"DBUGDRAW", nullptr, false, false,
     [](const char *, const char *) {
         DebugSettings.debug = 1;
         DebugSettings.draw = 1;
     }},
    {"DBUG", "DEBUG", true, false,
     [](const char *w, const char *) {
         DebugSettings.debug = 1;
         DebugSettings.page = 0;
         G.SetGenFlag("AllowSkip", 1);
         if (ZoStrNICmp("DBUG@", w, 5) == 0)
             DebugSettings.page = ZoAToI(w + 5);
     }},
    {"AVI", nullptr, false, true, [](const char *, const char *a) { S.aviName = a; }},
    {"CDROM", "DVDROM", false, false, [](const char *, const char *) { S.deviceMode = 2; }},
    {"DFS", nullptr, false, true, [](const char *, const char *a) { S.archiveName = a; }},
    {"NOBGLOAD", nullptr, false, false, [](const char *, const char *) { S.bgLoading = 0; }},
    {"GUI_CONDENSE", nullptr, false, false, [](const char *, const char *) { G.guiScriptMode = 2; }},
    {"GUI_SOURCE", nullptr, false, false, [](const char *, const char *) { G.guiScriptMode = 1; }},
    {"GUI_NOGFX", nullptr, false, false, [](const char *, const char *) {}},
    {"MKFONT", nullptr, false, true,
     [](const char *, const char *a) { GUIMakerSetFontName(a); }},
    {"NOSOUND", nullptr, false, false,
     [](const char *, const char *) {
         S.soundOff = 1;
         G.soundOff = 1;
     }},
    {"NOMUSIC", nullptr, false, false,
     [](const char *, const char *) {
         S.musicOff = 1;
         G.SetGenFlag("Music", 0);
     }},
    {"MUSIC", nullptr, false, false,
     [](const char *, const char *) {
         S.musicOff = 0;
         G.SetGenFlag("Music", 1);
     }},
    {"UNLOCK", nullptr, false, false, [](const char *, const char *) {}},
    {"JAPANESE", nullptr, false, false, [](const char *, const char *) { S.language = 0; }},
    {"ENGLISH", nullptr, false, false,
     [](const char *, const char *) {
         S.language = 1;
         G.languageChosen = 1;
     }},
    {"SCREENSHOT", nullptr, false, false, [](const char *, const char *) { S.screenshots = 1; }},
    {"HIGHRESGRAB", nullptr, false, false,
     [](const char *, const char *) {
         S.hiResGrab = 1;
         S.screenshots = 1;
     }},
    {"CONSOLE", nullptr, false, false, [](const char *, const char *) {}},
    {"_NOCONSOLE", nullptr, false, false, [](const char *, const char *) {}},
    {"BIGBUFFER", nullptr, false, true,
     [](const char *, const char *a) { S.bigBufferSize = BigBufferBytes(a); }},
    {"DiffLevel", nullptr, false, true,
     [](const char *, const char *a) { G.difficultyLevel = ZoAToI(a); }},
    {"autogui", nullptr, false, false, [](const char *, const char *) {}},
    {"consolelog", nullptr, false, false, [](const char *, const char *) {}},
    {"cfgc", nullptr, false, false, [](const char *, const char *) { G.condensedConfig = 1; }},
    {"creature_dbg", nullptr, false, false, [](const char *, const char *) { G.creatureDebug = 1; }},
    {"NOKOVOS", nullptr, false, false, [](const char *, const char *) {}},
    {"AIFILE", nullptr, false, true,
     [](const char *, const char *a) {
         CopyBounded(G.aiFileName, sizeof G.aiFileName, a, "AI file name");
     }},
    {"NOPAK", nullptr, false, false, [](const char *, const char *) { G.noPak = 1; }},
    {"FORCEPAK", nullptr, false, false, [](const char *, const char *) { G.forcePak = 1; }},
    {"CreaturePhysics", nullptr, false, false,
     [](const char *, const char *) { G.creaturePhysics = 1; }},
    {"devpreset", nullptr, false, false, [](const char *, const char *) { DevPreset(); }},
    {"devpresetcd", nullptr, false, false,
     [](const char *, const char *) {
         DevPreset();
         S.deviceMode = 2;
     }},
};

bool Matches(const Option &o, const char *word) {
    for (const char *text : {o.text, o.alias}) {
        if (!text)
            continue;
        if (o.prefix ? ZoStrNICmp(text, word, -1) == 0 : ZoStrICmp(text, word) == 0)
            return true;
    }
    return false;
}

void PrintCommands(char *const *words, int count) {
    char line[CMDFILE_POOL_BYTES + CMDFILE_MAX_WORDS + 1] = "";
    for (int i = 0; i < count; i++) {
        if (i)
            std::strcat(line, " ");
        std::strcat(line, words[i]);
    }
    ZoConsolePrintf("Commands %s\n", line);
}

} // namespace

void CommandFileReset() {
    cmdCount = 0;
    cmdPoolUsed = 0;
}

void ReadCommandFile(const char *fileName, char ***wordsOut, int *countOut) {
    *wordsOut = cmdWords;
    *countOut = cmdCount;
    ZoFPar *parser = ZoFParCreate(fileName);
    if (!parser) {
        ZO_ERROR("CmdFile %s not found", fileName);
        return;
    }
    bool full = false;
    while (!full && cmdCount < CMDFILE_MAX_WORDS && ZoFParGetLine(parser)) {
        while (cmdCount < CMDFILE_MAX_WORDS && ZoFParGetWord(parser) > 0) {
            const char *word = parser->word;
            int size = static_cast<int>(std::strlen(word)) + 1;
            if (cmdPoolUsed + size > CMDFILE_POOL_BYTES) {
                ZO_WARNING("CmdFile %s: no room for the word %s, the rest is ignored", fileName,
                           word);
                full = true;
                break;
            }
            char *copy = cmdPool + cmdPoolUsed;
            std::memcpy(copy, word, static_cast<size_t>(size));
            cmdPoolUsed += size;
            cmdWords[cmdCount++] = copy;
        }
    }
    ZoFParDestroy(parser);
    *countOut = cmdCount;
}

void ParseCommandLine(int argc, const char *const *argv) {
    G.instantWeaponSwitch = 1;
    G.startLevelName = "FrontEnd_Hub";
    G.startPosName = "StartPos";
    G.scriptPrint = 0;
    G.recordMode = 0;
    S.language = 1;
    S.haveDataRootOverride = 0;

    const char *const *words = argv;
    int count = argc;
    int i = 1;
    bool inCommandFile = false;
    while (i < count && words[i]) {
        bool consumed = false;
        for (const Option &o : kOptions) {
            if (i >= count || !words[i])
                break;
            const char *word = words[i];
            if (!Matches(o, word))
                continue;
            const char *arg = nullptr;
            if (o.takesArg) {
                if (i + 1 >= count || !words[i + 1]) {
                    ZO_ERROR("missing arg");
                    return;
                }
                arg = words[i + 1];
            }
            i += o.takesArg ? 2 : 1;
            consumed = true;
            if (o.apply) {
                o.apply(word, arg);
                continue;
            }
            if (inCommandFile) {
                ZO_WARNING("CMDFILE %s inside a command file ignored", arg);
                continue;
            }
            char **table;
            int total;
            int before = cmdCount;
            ReadCommandFile(arg, &table, &total);
            words = table + before;
            count = total - before;
            i = 0;
            inCommandFile = true;
            PrintCommands(table + before, count);
        }
        if (!consumed) {
            if (!G.SetGenFlag(words[i], 1)) {
                ZO_ERROR("Invalid command %s", words[i]);
                return;
            }
            i++;
        }
    }
    if (G.genFlags[GF_Demo]) {
        G.startLevelName = "Water1";
        G.SetGenFlag("NoStatus", 1);
        G.SetGenFlag("Hints", 1);
    }
    if (S.haveDataRootOverride)
        ZoStrNCpy(DataRoot, S.dataRootOverride, sizeof DataRoot);
}

void ReadHostWords(int argc, const char *const *argv) {
    for (int i = 1; i < argc && argv && argv[i]; i++) {
        if (std::strncmp(argv[i], "frames=", 7) == 0)
            GameLoopRun.frameLimit = std::atoi(argv[i] + 7);
        else if (std::strncmp(argv[i], "level=", 6) == 0 && argv[i][6])
            GameLoopRun.startLevel = argv[i] + 6;
        else if (std::strncmp(argv[i], "rec=", 4) == 0 && argv[i][4])
            GameLoopRun.recording = argv[i] + 4;
        else if (std::strcmp(argv[i], "debug") == 0)
            GameLoopRun.debugRun = 1;
        else if (std::strncmp(argv[i], "pad=", 4) == 0 && argv[i][4])
            GameLoopRun.padReplay = argv[i] + 4;
        else if (std::strcmp(argv[i], "root=host0:") == 0)
            GameLoopRun.hostRoot = 1;
    }
}

const char *const *GameRunWords(int *count) {
    // Demo mode would keep the editor manager shut.
    static const char *const kDebugWords[] = {
        "myexe", "cdrom",    "dfs",  "tarnevox.dat", "_noconsole", "cfgc",    "music",   "english",
        "fmv",   "novorsek", "DBUG", "Editors",      "CreEdit",    "LevEdit", "RtlEdit", "Grass"};
    constexpr int kWords = static_cast<int>(sizeof kDebugWords / sizeof kDebugWords[0]);
    static_assert(kWords + 2 <= static_cast<int>(sizeof GameLoopRun.runWords /
                                                 sizeof GameLoopRun.runWords[0]),
                  "room for the pad word and the end");
    int n = 0;
    if (!GameLoopRun.debugRun && !GameLoopRun.hostRoot) {
        *count = GAME_ARGC;
        return GameArgv;
    }
    if (!GameLoopRun.debugRun) {
        // Without the disc word the data root is on the host device.
        for (const char *w : GameArgv)
            if (w && std::strcmp(w, "cdrom") != 0)
                GameLoopRun.runWords[n++] = w;
        GameLoopRun.runWords[n++] = nullptr;
        *count = n;
        return GameLoopRun.runWords;
    }
    for (const char *w : kDebugWords)
        // Without the disc word the data root is on the host device.
        if (!GameLoopRun.hostRoot || std::strcmp(w, "cdrom") != 0)
            GameLoopRun.runWords[n++] = w;
    if (GameLoopRun.padReplay) {
        std::snprintf(GameLoopRun.padReplayWord, sizeof GameLoopRun.padReplayWord, "PADPLAY@%s",
                      GameLoopRun.padReplay);
        GameLoopRun.runWords[n++] = GameLoopRun.padReplayWord;
    }
    GameLoopRun.runWords[n++] = nullptr;
    *count = n;
    return GameLoopRun.runWords;
}

void ApplyHostStartLevel() {
    if (GameLoopRun.startLevel)
        G.startLevelName = GameLoopRun.startLevel;
    if (GameLoopRun.recording)
        G.recordingName = GameLoopRun.recording;
}
