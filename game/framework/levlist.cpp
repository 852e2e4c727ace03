// The level list: the LEVELSAVAIL block that the game system names builds
// it, level set by level set. A LEVELSET that names an earlier set re-opens
// it, and the levels that follow are inserted at that set's first index.
#include <cstdio>
#include <cstring>

#include "gamesys.h"
#include "lev.h"
#include "readcfg.h"
#include "support.h"
#include "unlock.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofilepak.h"
#include "zofpar.h"
#include "zomem.h"
#include "zostring.h"

// Builds the table of levels as parallel arrays that share one index, and answers questions about
// it. LevelsAvailOpen picks the block to read and pushes the command table whose handlers,
// LevelSetLine and LevelLine, add sets and levels. LevelListAssignSets must run after the lines
// are read, because it fills in the zone and set position of the levels. LevelListConfigNames is
// separate: it scans a configuration file for level names without touching the table.
LevelListState Levels;

void LevelListReset() {
    Levels = LevelListState{};
}

namespace {

// Ids 3 and 4 have two accepted spellings; the row with -1 and a null name ends the table.
const NameTableRow kStatusNames[] = {
    {0, "NotStarted"},    {1, "Completed"},       {2, "Demo"},          {3, "BlockedOutWIP"},
    {3, "BlockOutWIP"},   {4, "BlockedOutFinal"}, {4, "BlockOutFinal"}, {5, "GraphicsWIP"},
    {6, "GraphicsFinal"}, {-1, nullptr},
};

const NameTableRow kZoneNames[] = {
    {0, "Test"},   {1, "Intro"},    {2, "Hub"},    {3, "Volcano"}, {4, "Water"},  {6, "Stronghold"},
    {5, "Desert"}, {8, "Mountain"}, {7, "Jungle"}, {9, "BigBad"},  {-1, nullptr},
};

bool Begins(const char *word, const char *prefix) {
    return word && ZoStrNICmp(word, prefix, ZoStrLen(prefix)) == 0;
}

// The words of a LEVEL line, each copied out of the parser's word buffer.
struct Word {
    char text[ZOFPAR_LINE_SIZE];
    bool present = false;
    // Null for a missing word, which Begins and StatusOf both accept.
    const char *get() const { return present ? text : nullptr; }
};

void Next(ZoFPar *p, Word &w) {
    w.present = ZoFParGetWord(p) > 0;
    ZoStrNCpy(w.text, w.present ? p->word : "", sizeof w.text);
}

// A missing or unknown status falls back to 0, the id of "NotStarted".
int StatusOf(const char *word) {
    const int id = word ? NameTableGetId(kStatusNames, word) : -1;
    return id < 0 ? 0 : id;
}

// Moves level from one index to another with all its fields.
void CopyLevel(LevelList *l, int to, int from) {
    l->names[to] = l->names[from];
    l->aliases[to] = l->aliases[from];
    l->memUsed[to] = l->memUsed[from];
    l->dataPoolUsed[to] = l->dataPoolUsed[from];
    l->unlockBonus[to] = l->unlockBonus[from];
    l->completeId[to] = l->completeId[from];
    l->unlockBy[to] = l->unlockBy[from];
    l->cfgPath[to] = l->cfgPath[from];
    l->status[to] = l->status[from];
    l->levelZone[to] = l->levelZone[from];
    l->indexInSet[to] = l->indexInSet[from];
    l->setIndex[to] = l->setIndex[from];
}

// The line is read with one word of lookahead in w: an optional part is consumed if w matches it,
// otherwise w is left for the next test. Two orders are accepted, told apart by whether the word
// after the name begins with "Levels": name, path, status, or name, status, path. So "Hub
// Levels\hub.cfg Completed" and "Hub Completed Levels\hub.cfg" store the same path and status 1.
void LevelLine(ZoFPar *p) {
    LevelList *l = Levels.list;
    Word name, w, bonus, path, status, alias;
    bool haveBonus = false;
    int completeId = 0, unlockBy = 0;
    Next(p, name);
    Next(p, w);
    auto unlock = [&] {
        if (Begins(w.get(), "UNLOCK")) {
            Next(p, bonus);
            haveBonus = true;
            Next(p, w);
        }
    };
    unlock();
    const bool noPath = !w.present;
    if (noPath) {
        ZO_DEBUGMSG("No path to level config file for LEVEL %s while parsing LEVELSET definitions",
                    name.text);
    } else if (Begins(w.get(), "Levels")) {
        path = w;
        Next(p, status);
        Next(p, w);
    } else {
        status = w;
        Next(p, w);
        unlock();
        path = w;
        Next(p, w);
    }
    unlock();
    if (Begins(w.get(), "COMPLETEID")) {
        completeId = ZoFParGetInt(p);
        Next(p, w);
    }
    if (Begins(w.get(), "UNLOCKBY")) {
        unlockBy = ZoFParGetInt(p);
        Next(p, w);
    }
    if (w.present)
        alias = w;
    const char *aliasText = alias.present ? alias.text : name.text;
    // The check comes before any shifting, so a full list is left unchanged and the line is
    // dropped.
    if (l->count >= LEVELLIST_MAX) {
        ZO_ERROR("Too full for %s <--> %s", name.text, aliasText);
        return;
    }
    int index = l->count;
    if (Levels.reopened) {
        LevelSet &set = l->sets[Levels.reopenedSet];
        index = set.first;
        // The shift runs from the top down so that no level is overwritten before it is copied.
        // With sets starting at 0 and 3 and five levels, an insertion into the first set moves
        // levels 4 to 0 up to 5 to 1, and the second set then starts at 4. The re-opened set keeps
        // its start, so of two levels inserted in a row the later one comes first.
        for (int i = l->count; i > index; i--)
            CopyLevel(l, i, i - 1);
        for (int k = Levels.reopenedSet + 1; k < l->setCount; k++)
            l->sets[k].first++;
        ZO_DEBUGMSG("Insert level %s to %d", name.text, index);
    } else {
        ZO_DEBUGMSG("Append level %s to %d", name.text, index);
    }
    // The words live on this function's stack, so the table needs pool copies. Without an alias,
    // both entries share one string.
    l->names[index] = DataPoolStrDup(name.text);
    l->aliases[index] = alias.present ? DataPoolStrDup(alias.text) : l->names[index];
    l->cfgPath[index] = path.present ? DataPoolStrDup(path.text) : nullptr;
    l->status[index] = noPath ? 0 : StatusOf(status.get());
    l->unlockBonus[index] = haveBonus ? NameTableGetId(UnlockBonusNames, bonus.text) : -1;
    l->completeId[index] = completeId;
    l->unlockBy[index] = unlockBy;
    // After a shift this slot still holds the values of the level that moved up, so they must be
    // cleared. The zone and set fields stay 0 until LevelListAssignSets runs.
    l->memUsed[index] = 0;
    l->dataPoolUsed[index] = 0;
    l->levelZone[index] = 0;
    l->indexInSet[index] = 0;
    l->setIndex[index] = 0;
    l->count++;
}

void LevelSetLine(ZoFPar *p) {
    LevelList *l = Levels.list;
    ZoFParGetWord(p);
    for (int k = 0; k < l->setCount; k++)
        if (l->sets[k].name && ZoStrICmp(l->sets[k].name, p->word) == 0) {
            // The mark holds for the LEVEL lines that follow, until a new set is added or another
            // chosen block opens.
            Levels.reopened = 1;
            Levels.reopenedSet = k;
            return;
        }
    if (l->setCount >= LEVELLIST_SETS) {
        ZO_ERROR("Too many level sets for %s", p->word);
        return;
    }
    LevelSet &set = l->sets[l->setCount++];
    set.name = DataPoolStrDup(p->word);
    set.first = l->count;
    // The zone comes from the set's own name: a set called "Volcano" gets 3.
    set.zone = NameTableGetId(kZoneNames, p->word);
    set.levelCount = 0;
    Levels.reopened = 0;
}

const ZoFParCommand kActiveTable[] = {
    {"ENDLEVELSAVAIL",
     [](ZoFPar *p) {
         // The first level is the fallback start level. A name chosen earlier, by DEFAULT or
         // elsewhere, is kept.
         if (!GameSys.startLevelName && Levels.list->count > 0)
             GameSys.startLevelName = Levels.list->names[0];
         ZoFParPopCommands(p);
     }},
    {"DEFAULT",
     [](ZoFPar *p) {
         ZoFParGetWord(p);
         if (!GameSys.startLevelName)
             GameSys.startLevelName = DataPoolStrDup(p->word);
     }},
    {"LEVEL", LevelLine},
    {"LEVELSET", LevelSetLine},
    {nullptr, nullptr},
};

// For a block that was not chosen: its end is the one command handled, so its levels do not reach
// the list.
const ZoFParCommand kInactiveTable[] = {
    {"ENDLEVELSAVAIL", [](ZoFPar *p) { ZoFParPopCommands(p); }},
    {nullptr, nullptr},
};

} // namespace

void LevelsAvailOpen(ZoFPar *parser) {
    ZoFParGetWord(parser);
    const char *chosen = GameSys.levelsAvailName ? GameSys.levelsAvailName : "default";
    if (ZoStrICmp(parser->word, chosen) != 0) {
        ZoFParPushCommands(parser, kInactiveTable);
        return;
    }
    // The list is made once; a later block with the chosen name adds to it.
    if (!Levels.list) {
        CfgPoolAlignTop(16);
        auto *l = static_cast<LevelList *>(CfgPoolAlloc(sizeof(LevelList), 16));
        if (!l) {
            ZO_ERROR("OutOfMem");
            return;
        }
        l->setName = DataPoolStrDup(parser->word);
        l->setCount = 0;
        Levels.list = l;
    }
    Levels.reopened = 0;
    ZoFParPushCommands(parser, kActiveTable);
}

LevelList *LevelListAssignSets() {
    LevelList *l = Levels.list;
    if (!l)
        return nullptr;
    for (int k = 0; k < l->setCount; k++) {
        LevelSet &set = l->sets[k];
        // A set runs up to the start of the next one, and the last set up to the end of the list.
        // This relies on the starts staying in ascending order, which the insertion in LevelLine
        // preserves.
        const int end = k + 1 < l->setCount ? l->sets[k + 1].first : l->count;
        set.levelCount = 0;
        for (int i = set.first; i < end && i < l->count; i++) {
            // A level without a path takes no number in its set: if the middle one of three has
            // none, the others get 0 and 1 and the set counts 2.
            if (!l->cfgPath[i])
                continue;
            l->levelZone[i] = set.zone;
            l->indexInSet[i] = set.levelCount++;
            l->setIndex[i] = k;
        }
    }
    return l;
}

// Compares names, not aliases, and returns the first match.
int LevelListFind(const char *name) {
    LevelList *l = Levels.list;
    if (!l || !name)
        return -1;
    for (int i = 0; i < l->count; i++)
        if (l->names[i] && ZoStrICmp(l->names[i], name) == 0)
            return i;
    return -1;
}

int LevelListLookup(const char *name) {
    if (!name || !name[0])
        return -1;
    return LevelListFind(name);
}

// An index out of range gives 0, which cannot be told from a real status of 0.
int LevelListGetStatus(int index) {
    LevelList *l = Levels.list;
    if (!l || index < 0 || index >= l->count)
        return 0;
    return l->status[index];
}

namespace {

// Whether a ", "-separated list holds the name, as the lists compare names.
bool Listed(const char *list, const char *name) {
    const int n = ZoStrLen(name);
    for (const char *at = list; *at;) {
        const char *end = std::strstr(at, ", ");
        const int len = end ? static_cast<int>(end - at) : ZoStrLen(at);
        // Both length and text must match, so "Hub" is not found in "Hub2, Water".
        if (len == n && ZoStrNICmp(at, name, n) == 0)
            return true;
        if (!end)
            break;
        at = end + 2;
    }
    return false;
}

// Adds a LEVELSAVAIL block's level names to names; true once one is name.
bool ScanLevelsAvail(ZoFPar *p, const char *name, char *names, int size) {
    while (ZoFParGetLine(p)) {
        if (ZoFParGetWord(p) <= 0)
            continue;
        if (ZoStrICmp(p->word, "ENDLEVELSAVAIL") == 0)
            return false;
        if (ZoStrICmp(p->word, "LEVEL") != 0 || ZoFParGetWord(p) <= 0)
            continue;
        if (ZoStrICmp(p->word, name) == 0)
            return true;
        const int used = static_cast<int>(std::strlen(names));
        // The 2 leaves room for the separator. With size 16 and "Hub" stored, "Volcano" fits (3 +
        // 2 + 7 = 12), but "Water" after it does not (12 + 2 + 5 = 19) and is left out.
        if (!Listed(names, p->word) && used + 2 + static_cast<int>(std::strlen(p->word)) < size)
            std::snprintf(names + used, static_cast<size_t>(size - used), "%s%s", used ? ", " : "",
                          p->word);
    }
    return false;
}

// Every LEVELSAVAIL block of a configuration file, following its includes.
bool ScanConfig(ZoFPar *p, const char *name, char *names, int size, int depth) {
    bool found = false;
    while (!found && ZoFParGetLine(p)) {
        if (ZoFParGetWord(p) <= 0)
            continue;
        if (ZoStrICmp(p->word, "LEVELSAVAIL") == 0) {
            found = ScanLevelsAvail(p, name, names, size);
        } else if (ZoStrICmp(p->word, "INCLUDE") == 0 && depth < 8 && ZoFParGetWord(p) > 0) {
            // The depth limit, counted from 0 at the top file, ends the recursion even when a file
            // includes itself.
            char file[ZOFPAR_LINE_SIZE];
            ZoStrNCpy(file, p->word, sizeof file);
            ZoFPar *included = ZoFParCreate(file);
            if (included) {
                found = ScanConfig(included, name, names, size, depth + 1);
                ZoFParDestroy(included);
            }
        }
    }
    return found;
}

} // namespace

// Returns 1 if the name is found, 0 if not, and -1 for bad arguments or a file that cannot be
// read. After a 1, names holds just the levels met before the match.
int LevelListConfigNames(const char *fileName, int condensed, const char *name, char *names,
                         int size) {
    if (!names || size < 1)
        return -1;
    names[0] = 0;
    char file[ZOFPAR_NAME_SIZE];
    // The 2 covers the added "c" and the terminating zero.
    if (!fileName || ZoStrLen(fileName) + 2 > ZOFPAR_NAME_SIZE || !name)
        return -1;
    std::snprintf(file, sizeof file, "%s%s", fileName, condensed ? "c" : "");
    ZoFPar *p = nullptr;
    void *buffer = nullptr;
    if (condensed) {
        // Read in one go, as the game reads it, into a moment's block of the
        // engine's heap, with room for a packed entry's margin.
        const int bytes = ZoFileSize(file);
        const int room = bytes + ZOPP_MARGIN;
        buffer = bytes > 0 ? ZoMemTryAllocFileLine(room, __FILE__, __LINE__) : nullptr;
        // A short read leaves p null, so the result stays -1.
        if (buffer && ZoFileLoadBuffer(file, buffer, room) == bytes)
            p = ZoFParCreateFromMemory(file, buffer, bytes);
    } else {
        p = ZoFParCreate(file);
    }
    int result = -1;
    if (p) {
        result = ScanConfig(p, name, names, size, 0) ? 1 : 0;
        // The parser goes before the buffer, since it was created on that memory.
        ZoFParDestroy(p);
    }
    if (buffer)
        ZO_FREE(buffer);
    return result;
}
