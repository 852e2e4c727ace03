// The configuration reader and its pools. Every file of the configuration
// language goes through the same line loop: the first word of a line is
// looked up in the table on top of the parser's stack, and its handler reads
// the rest. The data pool is a static area handed out from its bottom, never
// freed piece by piece; the character system takes its definition storage
// and strings from it.
#include "readcfg.h"

#include <cstring>

#include "bulletdef.h"
#include "charattrib.h"
#include "lev.h"
#include "readcfg_global.h"
#include "zoerror.h"
#include "zofile.h"
#include "zomemfile.h"
#include "zostring.h"

// Reads configuration text line by line and hands out the memory its handlers store results in. An
// entry point opens a parser, pushes a command table and runs the line loop, in which handlers
// push and pop further tables as sections open and close. Section tables are gathered beforehand
// from rows lent to them, so the rows must be added before a read that depends on them. Handlers
// reach the current string pool through the shared state, which the main and level reads set
// first; the data pool in the same state lasts across reads until it is reset or returned to its
// mark.
ConfigState Config;

void ConfigReset() {
    Config.pool = {};
    Config.condensed = 0;
    DataPoolReset();
}

void ConfigResetAll() {
    ConfigReset();
    LevelReset();
    LevelListReset();
    GlobalConfigReset();
    CharAttribReset();
    BulletDefsReset();
}

namespace {

// Reads and dispatches every line; with a file name, each line is announced.
void ReadLines(ZoFPar *parser, const char *announce) {
    // The table is looked up afresh for each line, so a handler that pushes or pops one changes
    // how the next line is read. Lines without a word are skipped.
    while (ZoFParGetLine(parser)) {
        if (announce)
            ZO_DEBUGMSG("Reading %s line %d...", announce, parser->lineNumber);
        if (ZoFParGetWord(parser))
            ZoFParInterpretWord(parser);
    }
}

void ReadLinesArg(ZoFPar *parser, const char *announce, void *arg) {
    while (ZoFParGetLine(parser)) {
        ZO_DEBUGMSG("Reading %s line %d...", announce, parser->lineNumber);
        if (ZoFParGetWord(parser))
            ZoFParInterpretWordArg(parser, arg);
    }
}

// The included file goes through the table on top of the including parser's
// stack; the including parser is suspended meanwhile, so only its position
// holds a parser record.
template <class Read> void Include(ZoFPar *parser, Read read) {
    // A condensed file already has its includes expanded, and its text sits in a buffer of its
    // own, so a nested file is refused.
    if (Config.condensed) {
        ZO_ERROR("INCLUDE not allowed in condensed file");
        return;
    }
    ZoFParGetWord(parser);
    char name[ZOFPAR_LINE_SIZE];
    // The name is copied out because the parser's word does not outlast the suspension.
    ZoStrNCpy(name, parser->word, sizeof name);
    ZoFParSuspend(parser);
    // The included file starts in the section the including file is in, but on a parser of its
    // own: tables it pushes or pops do not change the including parser's stack.
    read(name, parser->depth >= 0 ? parser->commands[parser->depth] : CfgSectionTable(""));
    ZoFParResume(parser);
}

} // namespace

const ZoFParCommand CfgTopRows[] = {
    {"INCLUDE", CfgInclude},
    {"LEVEL", [](ZoFPar *p) { LevelOpen(p); }},
    {"LEVELSAVAIL", [](ZoFPar *p) { LevelsAvailOpen(p); }},
    {"WEAPONSTUFF", ReadWeaponStuffSection},
    {"GLOBAL", [](ZoFPar *p) { GlobalOpen(p); }},
    {"UNLOCKBONUSBEGIN", [](ZoFPar *p) { UnlockBonusOpen(p); }},
    {"CHARACTERATTRIB", ReadCharAttribBlock},
    {nullptr, nullptr},
};

namespace {

// A section's table: the rows the game's parts lend it, in the parts'
// order, behind the closing null row.
constexpr int CFG_SECTIONS = 8, CFG_SECTION_ROWS = 160;
// The name is borrowed from the caller who first added the section, so it must outlive the table;
// the rows are copies. The extra row is never filled and stays null, which ends the table however
// many rows are in use.
struct CfgSection {
    const char *name;
    int count;
    ZoFParCommand rows[CFG_SECTION_ROWS + 1];
};
struct CfgSectionsState {
    CfgSection sections[CFG_SECTIONS];
    int count;
};
CfgSectionsState Sections;

CfgSection *FindSection(const char *name) {
    for (int i = 0; i < Sections.count; i++)
        if (ZoStrICmp(Sections.sections[i].name, name) == 0)
            return &Sections.sections[i];
    return nullptr;
}

} // namespace

void CfgSectionsReset() {
    // Tables handed out earlier point into this storage, so they read as empty from here on.
    Sections = CfgSectionsState{};
}

// Finds or creates the section and appends to it, so several calls build one table in call order.
// A null row list still creates the section. When the table is full, the rows added so far stay.
void CfgSectionAddRows(const char *section, const ZoFParCommand *rows) {
    CfgSection *s = FindSection(section);
    if (!s) {
        if (Sections.count >= CFG_SECTIONS) {
            ZO_ERROR("Too many configuration sections (%s)", section);
            return;
        }
        s = &Sections.sections[Sections.count++];
        s->name = section;
    }
    for (; rows && rows->keyword; rows++) {
        if (s->count >= CFG_SECTION_ROWS) {
            ZO_ERROR("Too many rows in configuration section \"%s\"", section);
            return;
        }
        s->rows[s->count++] = *rows;
    }
}

const ZoFParCommand *CfgSectionTable(const char *section) {
    static const ZoFParCommand kEmpty[] = {{nullptr, nullptr}};
    const CfgSection *s = FindSection(section);
    // The result points at the section's own storage, not a copy, so rows added later show up in
    // it. An unknown section gives an empty table rather than null, and callers can push it
    // without a check.
    return s ? s->rows : kEmpty;
}

int ReadConfig(PoolRecord *poolTop, uint32_t poolEnd, const char *fileName) {
    // The pool is set here and not in ReadConfigFile, so included files, which go through the
    // latter, keep filling the pool of the file that includes them.
    Config.pool = {poolTop, poolEnd};
    return ReadConfigFile(fileName, CfgSectionTable(""));
}

int ReadLevelConfig(PoolRecord *poolTop, uint32_t poolEnd, const char *fileName) {
    return ReadConfig(poolTop, poolEnd, fileName);
}

int ReadConfigCondensed(PoolRecord *poolTop, uint32_t poolEnd, const char *fileName) {
    char name[ZOFPAR_NAME_SIZE];
    // Two extra bytes are needed, one for the added letter and one for the closing zero:
    // "boot.cfg" becomes "boot.cfgc".
    if (ZoStrLen(fileName) + 2 > ZOFPAR_NAME_SIZE) {
        ZO_ERROR("Failed to read %s", fileName);
        return 1;
    }
    std::strcpy(name, fileName);
    std::strcat(name, "c");
    // The last 358400 bytes below the pool end; a pool too small for them
    // cannot hold the buffer at all.
    if (!poolTop || poolEnd < *poolTop + CFG_CONDENSED_SIZE) {
        ZO_ERROR("CFG buffer full");
        return 1;
    }
    // The text is kept at the high end of the pool while handlers fill the pool from the low end;
    // the start is a multiple of 16.
    const uint32_t start = (poolEnd - (CFG_CONDENSED_SIZE - 15)) & ~15u;
    char *buffer = reinterpret_cast<char *>(static_cast<uintptr_t>(start));
    const int size = ZoFileLoadBuffer(name, buffer, CFG_CONDENSED_SIZE);
    if (size > CFG_CONDENSED_SIZE) {
        ZO_ERROR("CFG buffer full");
        return 1;
    }
    if (size < 1) {
        ZO_ERROR("Failed to read %s", name);
        return 1;
    }
    const ZoFileHandle file = ZoMemFileOpen(buffer, size, 0);
    if (!file) {
        ZO_ERROR("Failed to open mem file %s", name);
        return 1;
    }
    ZoFPar *parser = ZoFParCreateFromHandle(file);
    if (!parser) {
        ZO_ERROR("Failed to open file parser %s", name);
        ZoMemFileClose(file);
        return 1;
    }
    Config.condensed = 1;
    // The pool ends where the file's text begins, so strings copied during the read cannot
    // overwrite lines that are still to come.
    Config.pool = {poolTop, start};
    ZoFParPushCommands(parser, CfgSectionTable(""));
    // No file name is passed, so the lines are not announced.
    ReadLines(parser, nullptr);
    Config.condensed = 0;
    // The parser goes first because it reads from the memory file; the file was opened here and is
    // closed here.
    ZoFParRelease(parser);
    ZoMemFileClose(file);
    return 1;
}

int ReadConfigFile(const char *fileName, const ZoFParCommand *table) {
    ZoFPar *parser = ZoFParCreate(fileName);
    if (!parser)
        return 0;
    // Just this one table is on the stack at the start, so the caller's choice decides which
    // opening keywords have a handler.
    ZoFParPushCommands(parser, table);
    ReadLines(parser, fileName);
    ZoFParDestroy(parser);
    return 1;
}

int ReadConfigFileArg(const char *fileName, const ZoFParCommandArg *table, void *arg) {
    ZoFPar *parser = ZoFParCreate(fileName);
    if (!parser)
        return 0;
    ZoFParPushCommandsAlt(parser, table);
    ReadLinesArg(parser, fileName, arg);
    ZoFParDestroy(parser);
    return 1;
}

void CfgInclude(ZoFPar *parser) {
    Include(parser,
            [](const char *name, const ZoFParCommand *table) { ReadConfigFile(name, table); });
}

void CfgIncludeArg(ZoFPar *parser, void *arg) {
    Include(parser, [arg](const char *name, const ZoFParCommand *table) {
        // The parser keeps both kinds of table in one stack. This handler belongs in tables whose
        // handlers take an argument, so the one on top is turned back into that kind.
        ReadConfigFileArg(name, reinterpret_cast<const ZoFParCommandArg *>(table), arg);
    });
}

char *CfgStrDup(const char *string, PoolRecord *poolTop, uint32_t poolEnd) {
    if (!string)
        string = "";
    const uint64_t length = std::strlen(string);
    // Computed in 64 bits so that a high address plus the length cannot wrap round. The end itself
    // is out of reach: "abc" takes 4 bytes, so from 100 it needs an end of at least 105.
    if (!poolTop || static_cast<uint64_t>(*poolTop) + length + 1 >= poolEnd) {
        ZO_ERROR("OutOfMem");
        return nullptr;
    }
    char *copy = reinterpret_cast<char *>(static_cast<uintptr_t>(*poolTop));
    std::memcpy(copy, string, length + 1);
    *poolTop += static_cast<uint32_t>(length + 1);
    return copy;
}

char *CfgPoolStrDup(const char *string) {
    return CfgStrDup(string, Config.pool.top, Config.pool.end);
}

void CfgPoolAlignTop(int align) {
    // align must be a power of two. Without a pool nothing happens, and the new top is not
    // compared with the end.
    if (Config.pool.top)
        *Config.pool.top = (*Config.pool.top + (align - 1)) & ~static_cast<uint32_t>(align - 1);
}

void *CfgPoolAlloc(int size, int align) {
    if (!Config.pool.top) {
        ZO_ERROR("Uninitialised Memory Pool");
        return nullptr;
    }
    // Rounded in 64 bits to avoid wrapping near the top of the address range: 0x1005 with align 16
    // starts at 0x1010.
    const uint64_t start =
        (static_cast<uint64_t>(*Config.pool.top) + (align - 1)) & ~static_cast<uint64_t>(align - 1);
    // Unlike the string copy, a block may end exactly at the pool end. On failure the top has not
    // moved, so a smaller request can still succeed.
    if (size < 0 || start + static_cast<uint64_t>(size) > Config.pool.end)
        return nullptr;
    *Config.pool.top = static_cast<uint32_t>(start + size);
    void *block = reinterpret_cast<void *>(static_cast<uintptr_t>(start));
    std::memset(block, 0, static_cast<size_t>(size));
    return block;
}

void *DataPoolAlloc(int size, int align) {
    if (align < 1 || (align & (align - 1)) || size < 0) {
        ZO_ERROR("DataPool overflow");
        return nullptr;
    }
    // The bytes missing to the next multiple: 5 used with align 16 gives 11, and 16 used gives 0
    // because of the outer mask.
    const int gap = (align - (Config.used & (align - 1))) & (align - 1);
    // A request that would use the pool to its last byte is refused too, the same limit as for
    // strings below.
    if (static_cast<int64_t>(Config.used) + gap + size >= DATAPOOL_SIZE) {
        ZO_ERROR("DataPool overflow");
        return nullptr;
    }
    Config.used += gap + size;
    // The gap lies before the block, so counting back size bytes from the new used count gives the
    // aligned start. The bytes are not cleared here.
    return Config.dataPool + Config.used - size;
}

char *DataPoolStrDup(const char *string) {
    if (!string)
        string = "";
    // A null string is stored as an empty one and still takes a byte for its closing zero.
    const int64_t length = static_cast<int64_t>(std::strlen(string));
    if (Config.used + length + 1 > DATAPOOL_SIZE - 1) {
        ZO_ERROR("DataPool overflow");
        return nullptr;
    }
    char *copy = reinterpret_cast<char *>(Config.dataPool + Config.used);
    std::memcpy(copy, string, static_cast<size_t>(length) + 1);
    Config.used += static_cast<int>(length) + 1;
    return copy;
}

int DataPoolGetUsed() {
    return Config.used;
}

void DataPoolMark() {
    // A negative mark means none is set. If the first call finds 1000 bytes used, a later call at
    // 5000 goes back to 1000, and what was handed out in between will be overwritten.
    if (Config.mark < 0)
        Config.mark = Config.used;
    else
        Config.used = Config.mark;
}

void DataPoolReset() {
    // The bytes stay as they are; only the counts change, so earlier pointers soon share memory
    // with new data.
    Config.used = 0;
    Config.mark = -1;
}

const char *CfgNextWord(ZoFPar *parser) {
    return ZoFParGetWord(parser) > 0 ? parser->word : nullptr;
}

int32_t CfgClampInt(double value, const char *what) {
    // Both bounds are exact in a double, so the comparison is not blurred by rounding. 2147483648
    // gives 2147483647 and a warning, while -3.7 passes and becomes -3.
    constexpr double kLow = -2147483648.0, kHigh = 2147483647.0;
    if (value >= kLow && value <= kHigh)
        return static_cast<int32_t>(value);
    const int32_t bound = value > kHigh ? INT32_MAX : INT32_MIN; // a value that is no number: low
    ZO_WARNING("%s %g is out of range, %d used", what, value, bound);
    return bound;
}
