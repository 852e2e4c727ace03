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
#include "game/framework/lev.h"
#include "gameloop.h"
#include "main.h"
#include "zoerror.h"
#include "zofpar.h"
#include "zostring.h"

// The default run's words. Word 0 stands for the program name, which ParseCommandLine skips, and
// the null at the end stops it. The option table's comparison ignores case, so "cdrom" matches the
// row CDROM; "dfs" takes "tarnevox.dat" as its argument. "fmv", "demo" and "novorsek" match no row
// and are therefore set as game flags.
const char *const GameArgv[GAME_ARGC] = {
    "myexe", "cdrom",   "dfs", "tarnevox.dat", "_noconsole", "cfgc",
    "music", "english", "fmv", "demo",         "novorsek",   nullptr,
};

namespace {

// Words of command files, as pointers into cmdPool. Both arrays are static because several options
// store the argument pointer itself, not a copy, so the text has to outlive the parse.
char *cmdWords[CMDFILE_MAX_WORDS];
int cmdCount;
char cmdPool[CMDFILE_POOL_BYTES];
// Bytes of cmdPool in use, terminators included; the next word is copied to this offset.
int cmdPoolUsed;

// Bounded copy into a fixed buffer; a text that does not fit is cut, with a warning.
void CopyBounded(char *dst, int size, const char *src, const char *what) {
    // A text of exactly size characters is already too long, since the terminator needs the last
    // byte: a buffer of 40 holds 39 characters.
    if (static_cast<int>(std::strlen(src)) >= size)
        ZO_WARNING("%s too long, cut to %d characters: %s", what, size - 1, src);
    ZoStrNCpy(dst, src, size);
}

// One row of the option table. A null apply marks the one row that ParseCommandLine carries out
// itself. The arg passed to apply is null unless takesArg is set, so a row that reads it must set
// takesArg.
struct Option {
    const char *text;
    const char *alias; // a second text the row also matches, or null
    bool prefix;
    bool takesArg;
    void (*apply)(const char *word, const char *arg);
};

GameSystem &G = GameSys;
StartSettings &S = Startup;

// Only stages the root; ParseCommandLine copies it to DataRoot once all words are read. When
// LOCAL, PATH and SAFE occur together, the last one applied therefore wins.
void DataRootOverride(const char *root) {
    CopyBounded(S.dataRootOverride, sizeof S.dataRootOverride, root, "data root");
    S.haveDataRootOverride = 1;
}

// Sets a group of options at once. It runs as an ordinary row, so words parsed after it can still
// change single settings: "devpreset NOMUSIC" ends with the music off.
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
    // With "PADRECORD@run1" and at 9, the name is "run1". A word that is too short, or has another
    // character at that place, leaves the stored name as it was, though the calling row has
    // already set the mode.
    if (static_cast<int>(std::strlen(word)) > at && word[at] == '@')
        CopyBounded(S.padRecordFile, sizeof S.padRecordFile, word + at + 1, "pad recording name");
}

// Converts megabytes, fractions allowed, to bytes: "0.5" gives 524288. Text that is not a number
// gives 0.
int BigBufferBytes(const char *megabytes) {
    double bytes = std::strtod(megabytes, nullptr) * 1048576.0;
    // Written as a negated comparison so that NaN ends here too, along with negative sizes; a
    // plain "bytes < 0" would let NaN through to the cast.
    if (!(bytes >= 0))
        return 0;
    // Capped before the cast, because converting a double outside the int range is undefined.
    // "2048" is 2147483648 bytes, one too many, and becomes 2147483647.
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
         // 9 is the length of "PADRECORD", the place where the "@" must stand; PADPLAY below uses
         // 7 for the same reason.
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
         // The number starts after the five characters of "STEP@", so "STEP@120" freezes at frame
         // 120.
         DebugSettings.freezeAtFrame = ZoAToI(w + 5);
     }},
    {"RESET@", nullptr, true, false, [](const char *, const char *) {}},
    {"CFG", nullptr, false, true, [](const char *, const char *a) { G.configFileName = a; }},
    {"PROFILE", nullptr, false, false, [](const char *, const char *) { S.profiler = 1; }},
    {"Level", nullptr, false, true,
     [](const char *, const char *a) {
         // Keeps the pointer to the argument, not a copy, as the other name options without
         // CopyBounded do. The word list must stay in memory and unchanged for as long as the name
         // is used.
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
         // This whole-word row stands before the DBUG row, whose prefix would also match
         // "DBUGDRAW" and take the word first.
         DebugSettings.debug = 1;
         DebugSettings.draw = 1;
     }},
    {"DBUG", "DEBUG", true, false,
     [](const char *w, const char *) {
         DebugSettings.debug = 1;
         DebugSettings.page = 0;
         G.SetGenFlag("AllowSkip", 1);
         // Only the DBUG spelling carries a page: "DBUG@3" selects page 3, while "DEBUG@3" matches
         // the row through its alias but stays on page 0.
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
         // The start setting and the game flag hold opposite values of the same choice. NOMUSIC,
         // MUSIC and DevPreset each write both, so a new way to switch the music has to do the
         // same.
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
         // Copied, unlike the other names, so this setting does not depend on the word list
         // staying in memory.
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

// True if the word matches the row's text or its alias, ignoring case. A prefix row accepts any
// ending, so "STEP@120" matches "STEP@"; other rows need the whole word, which keeps "LevelSAVAIL"
// from matching "Level".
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
    // Large enough for words that come from cmdPool: their characters fit in the pool's size, and
    // there is at most one space per word. Words from elsewhere have no such bound, and strcat
    // does not check.
    char line[CMDFILE_POOL_BYTES + CMDFILE_MAX_WORDS + 1] = "";
    for (int i = 0; i < count; i++) {
        if (i)
            std::strcat(line, " ");
        std::strcat(line, words[i]);
    }
    ZoConsolePrintf("Commands %s\n", line);
}

} // namespace

// Makes the whole pool available again without clearing it. The next ReadCommandFile writes over
// the old words, so option names that still point into the pool would then change their text.
void CommandFileReset() {
    cmdCount = 0;
    cmdPoolUsed = 0;
}

// Appends the file's words to those already stored and returns the whole table with its total
// count, not just the new part. With 3 words stored and 4 in the file, the count is 7 and the new
// words start at index 3; the caller has to note cmdCount beforehand.
void ReadCommandFile(const char *fileName, char ***wordsOut, int *countOut) {
    *wordsOut = cmdWords;
    *countOut = cmdCount;
    ZoFPar *parser = ZoFParCreate(fileName);
    if (!parser) {
        // Both outputs were set on entry, so after this error the caller sees a valid table with
        // no new words.
        ZO_ERROR("CmdFile %s not found", fileName);
        return;
    }
    bool full = false;
    while (!full && cmdCount < CMDFILE_MAX_WORDS && ZoFParGetLine(parser)) {
        while (cmdCount < CMDFILE_MAX_WORDS && ZoFParGetWord(parser) > 0) {
            const char *word = parser->word;
            int size = static_cast<int>(std::strlen(word)) + 1;
            // Words are stored whole or not at all. The first one that does not fit ends the
            // reading, even if a shorter one later in the file would have fitted.
            if (cmdPoolUsed + size > CMDFILE_POOL_BYTES) {
                ZO_WARNING("CmdFile %s: no room for the word %s, the rest is ignored", fileName,
                           word);
                // The break leaves only the inner loop; this flag stops the outer loop before it
                // fetches another line.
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

// Applies the words in order, then the steps that depend on the final result. A missing argument
// or an unknown flag name returns at once: options already applied stay, and the demo and data
// root steps at the end are skipped.
void ParseCommandLine(int argc, const char *const *argv) {
    // Only the settings assigned here get a default. The others that the option rows write keep
    // their value from before the call unless a word changes them.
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
            // Needed inside the row loop as well, because an earlier row of this pass may have
            // consumed the last word.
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
            // Moves on before the action runs, because the command file branch below sets i
            // itself.
            i += o.takesArg ? 2 : 1;
            consumed = true;
            if (o.apply) {
                o.apply(word, arg);
                continue;
            }
            // A nested CMDFILE and its file name are already consumed here, so skipping them lets
            // the rest of the current file be parsed.
            if (inCommandFile) {
                ZO_WARNING("CMDFILE %s inside a command file ignored", arg);
                continue;
            }
            char **table;
            int total;
            // Where this file's words will begin, since the table may hold words from earlier
            // reads.
            int before = cmdCount;
            ReadCommandFile(arg, &table, &total);
            words = table + before;
            count = total - before;
            // A command file has no program name in front, so parsing starts at word 0 instead of
            // 1. The remaining rows of this pass go on with the file's first word. An empty file
            // gives count 0, which ends the parse normally.
            i = 0;
            inCommandFile = true;
            PrintCommands(table + before, count);
        }
        if (!consumed) {
            // SetGenFlag's result tells whether the name is a known flag. An unknown one stops the
            // parse.
            if (!G.SetGenFlag(words[i], 1)) {
                ZO_ERROR("Invalid command %s", words[i]);
                return;
            }
            i++;
        }
    }
    // Tested after all words, so a demo run starts in Water1 even if a Level word named another
    // level.
    if (G.genFlags[GF_Demo]) {
        G.startLevelName = "Water1";
        G.SetGenFlag("NoStatus", 1);
        G.SetGenFlag("Hints", 1);
    }
    if (S.haveDataRootOverride)
        ZoStrNCpy(DataRoot, S.dataRootOverride, sizeof DataRoot);
}

namespace {

// The host's own words, one row each; a row whose text ends in '=' takes the
// rest of the word as its value, which may not be empty. The row without an
// action is the help itself.
struct HostWord {
    // A text ending in '=' is compared as a prefix, any other text as a whole word. Such a row
    // must also set value, because the check for an empty value looks at that field and not at the
    // '='.
    const char *text;
    const char *value; // the value's name in the help; null: none
    const char *help;
    bool number; // the value is a decimal count
    void (*apply)(const char *value);
};

const HostWord kHostWords[] = {
    {"level=", "NAME", "start in the level NAME of the disc's level list (demo: Water1)", false,
     [](const char *v) { GameLoopRun.startLevel = v; }},
    {"frames=", "N", "stop after N frames with a clean unload and a summary line", true,
     // strtol stops at the largest count rather than wrapping.
     [](const char *v) {
         GameLoopRun.frameLimit = static_cast<int32_t>(std::strtol(v, nullptr, 10));
     }},
    {"rec=", "NAME", "play the disc's controls recording NAME in place of Test.Rec", false,
     [](const char *v) { GameLoopRun.recording = v; }},
    {"debug", nullptr, "a debug run: debug mode and the editors' flags, not the demo", false,
     [](const char *) { GameLoopRun.debugRun = 1; }},
    {"pad=", "NAME", "replay the pad recording NAME on pad 0 (host0:NAME: the disc's folder)",
     false, [](const char *v) { GameLoopRun.padReplay = v; }},
    {"root=host0:", nullptr, "read and write the data on the host device, not the disc", false,
     [](const char *) { GameLoopRun.hostRoot = 1; }},
    {"--help", nullptr, "print this list and stop", false, nullptr},
};

// The host's environment variables the program reads, for the help.
const char *const kHostVariables[][2] = {
    {"TARNEVOX_FRAMES=N", "as frames=N (a word frames=N wins)"},
    {"ZO_GS_THREADS=N", "the GS model's drawing threads (1: on the console's thread)"},
    {"ZO_SOUND_WAV=FILE", "write the sound mix of the whole run to FILE as WAV"},
    {"ZO_SOUND_MARKS=FILE", "write the printed lines to FILE, each at its frame of the mix"},
    {"ZO_DEBUG_TERMINAL=1", "the engine's debug messages on the terminal, not in DEBUG.LOG"},
    {"ZO_WINDOW=1", "play in a window, pad 0 on the keyboard (make play sets it)"},
    {"ZO_WINDOW_PACE=0", "in the window, let time run unpaced"},
    {"ZO_WINDOW_LINEAR=1", "in the window, start with linear scaling"},
    {"ZO_WINDOW_KEYS=FILE", "push a key log's lines into the window's events"},
    {"ZO_WINDOW_PAD_LOG=FILE", "write a line each time pad 0's buttons change"},
    {"ZO_CARD_ROOT=DIR", "the memory cards' folder (make play: its PLAY_CARDS)"},
    {"ZO_WINDOW_SCALE=0", "in the window, the picture pixel for pixel"},
    {"ZO_WINDOW_HOLD_DIR=DIR", "the display's picture of each held blank of the key log"},
    {"ZO_PAD_FEED=FILE", "feed pad 0 headless: lines BLANK BUTTONS LX LY RX RY"},
    {"ZO_HOST_ROOT=DIR", "the folder behind host0: (default: the disc's folder)"},
};

// How many leading words may be plain numbers for the launcher. Both passes of ReadHostWords use
// it and must skip the same words.
constexpr int kLauncherWords = 5;

// Accepts decimal digits only: an empty text, a sign or a space makes it false, so "frames=-5" is
// refused.
bool IsNumber(const char *word) {
    if (!*word)
        return false;
    for (const char *c = word; *c; c++)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

// The row a word names, its value after the row's text; null: none.
const HostWord *FindHostWord(const char *word, const char **value) {
    for (const HostWord &w : kHostWords) {
        const size_t n = std::strlen(w.text);
        const bool takesValue = w.text[n - 1] == '=';
        // Case counts here, unlike in the option table. For "level=Water1" the text is 6
        // characters long and the value is "Water1"; for a whole-word row the value is the empty
        // end of the word.
        if (takesValue ? std::strncmp(word, w.text, n) == 0 : std::strcmp(word, w.text) == 0) {
            *value = word + n;
            return &w;
        }
    }
    return nullptr;
}

void PrintHostHelp() {
    ZoConsolePrintf("usage: tarnevox [LANGUAGE ASPECT MODE IDLE PLAYTIME] [WORD...]\n");
    ZoConsolePrintf("The five numbers are the demo launcher's (mode 1: the attract run; the\n"
                    "idle and play-time limits in seconds, at least 300 and 1800).\n");
    ZoConsolePrintf("Words:\n");
    char name[40];
    for (const HostWord &w : kHostWords) {
        std::snprintf(name, sizeof name, "%s%s", w.text, w.value ? w.value : "");
        ZoConsolePrintf("  %-22s %s\n", name, w.help);
    }
    ZoConsolePrintf("Environment:\n");
    for (const auto &v : kHostVariables)
        ZoConsolePrintf("  %-22s %s\n", v[0], v[1]);
    ZoConsolePrintf("Pictures and DEBUG.LOG are written to build/disc/TARNEVOX/.\n");
}

} // namespace

// True means the run goes on. False means stop, with status 0 after the help and 2 after a word
// that was refused.
bool ReadHostWords(int argc, const char *const *argv, int *status) {
    *status = 0;
    // The launcher reads its numbers from the first words; anything else must
    // be a host word, and every word is checked before any is taken.
    bool launcher = true;
    for (int i = 1; i < argc && argv && argv[i]; i++) {
        const char *word = argv[i];
        // Once false it stays false, so numbers count only in an unbroken run at the front. In "1
        // 2 frames=60 3" the 1 and 2 are skipped, but the 3 is looked up as a host word and
        // refused.
        launcher = launcher && i <= kLauncherWords && IsNumber(word);
        if (launcher)
            continue;
        const char *value = nullptr;
        const HostWord *w = FindHostWord(word, &value);
        // The help is printed as soon as its word is reached: a bad word before it is reported
        // instead, and one after it is never looked at.
        if (w && !w->apply) {
            PrintHostHelp();
            return false;
        }
        const char *why = nullptr;
        // The unknown word is tested first because the other tests read the row. "frames=" is
        // reported as having no value, "frames=x" as needing a number.
        if (!w)
            why = "is not a word tarnevox takes";
        else if (w->value && !*value)
            why = "has no value";
        else if (w->number && !IsNumber(value))
            why = "takes a number";
        if (why) {
            std::fprintf(stderr, "tarnevox: the word \"%s\" %s (tarnevox --help lists them)\n",
                         word, why);
            *status = 2;
            return false;
        }
    }
    launcher = true;
    for (int i = 1; i < argc && argv && argv[i]; i++) {
        launcher = launcher && i <= kLauncherWords && IsNumber(argv[i]);
        const char *value = nullptr;
        // The first pass has found a row with an action for each word that gets here, so neither w
        // nor apply can be null. The actions keep pointers into argv, and when a word is repeated
        // the last one wins.
        if (const HostWord *w = launcher ? nullptr : FindHostWord(argv[i], &value))
            w->apply(value);
    }
    return true;
}

// Checks the requested level against the configuration chosen by the CFG and cfgc options, so it
// has to run after ParseCommandLine has set them. With no level requested there is nothing to
// check, and it returns true.
bool HostStartLevelKnown() {
    const char *level = GameLoopRun.startLevel;
    if (!level)
        return true;
    const char *config = G.configFileName ? G.configFileName : "Tarnevox.cfg";
    char names[256];
    const int found = LevelListConfigNames(config, G.condensedConfig, level, names, sizeof names);
    if (found > 0)
        return true;
    if (found < 0)
        std::fprintf(stderr, "tarnevox: level=%s: the disc's configuration %s%s cannot be read\n",
                     level, config, G.condensedConfig ? "c" : "");
    else
        std::fprintf(stderr, "tarnevox: level=%s: no such level on the disc (its levels: %s)\n",
                     level, names[0] ? names : "none");
    return false;
}

// Picks the words for ParseCommandLine: GameArgv as it stands, GameArgv without "cdrom" for a host
// root alone, or the debug list. The count includes the closing null. A built list lives in
// GameLoopRun.runWords, and the next call that builds one overwrites it.
const char *const *GameRunWords(int *count) {
    // Demo mode would keep the editor manager shut.
    static const char *const kDebugWords[] = {
        "myexe", "cdrom",    "dfs",  "tarnevox.dat", "_noconsole", "cfgc",    "music",   "english",
        "fmv",   "novorsek", "DBUG", "Editors",      "CreEdit",    "LevEdit", "RtlEdit", "Grass"};
    constexpr int kWords = static_cast<int>(sizeof kDebugWords / sizeof kDebugWords[0]);
    // The 16 debug words plus the pad word and the null need 18 places. The host root list, made
    // from the shorter GameArgv, fits in the same array.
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
    // Only debug runs get here, so a pad= word has no effect without debug. "pad=run1" becomes
    // "PADPLAY@run1", which the PADPLAY row splits again into replay mode and the name.
    if (GameLoopRun.padReplay) {
        std::snprintf(GameLoopRun.padReplayWord, sizeof GameLoopRun.padReplayWord, "PADPLAY@%s",
                      GameLoopRun.padReplay);
        GameLoopRun.runWords[n++] = GameLoopRun.padReplayWord;
    }
    GameLoopRun.runWords[n++] = nullptr;
    *count = n;
    return GameLoopRun.runWords;
}

// Has to run after ParseCommandLine, which resets the start level and, in demo mode, forces
// Water1; called earlier, the host's level would be overwritten. A host word that was not given
// leaves the parsed name alone.
void ApplyHostStartLevel() {
    if (GameLoopRun.startLevel)
        G.startLevelName = GameLoopRun.startLevel;
    if (GameLoopRun.recording)
        G.recordingName = GameLoopRun.recording;
}
