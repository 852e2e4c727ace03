// The GLOBAL and UNLOCKBONUSBEGIN sections of the main configuration, and
// the difficulty remap's level lines. Most values land in the game system,
// the rigid explosions in a list of their own; the physics limits and the
// remap's creature lines are rows the world lends these sections.
#include "readcfg_global.h"

#include <cstdio>
#include <cstring>

#include "gamesys.h"
#include "levcutscene.h"
#include "readcfg.h"
#include "support.h"
#include "unlock.h"
#include "zoerror.h"
#include "zofpar.h"
#include "zostring.h"

// Supplies the handlers for the global values, the unlock texts and the difficulty remap. An
// opening keyword pushes its section's table on the parser and the closing keyword pops it, so the
// remap lines nest inside the global section. The remap table is first marked as unset, then
// filled by its level lines, and its gaps are closed when the remap section ends. Explosions are
// chained through shared first and last pointers as their lines are read.
GlobalConfigState GlobalConfig;

void GlobalConfigReset() {
    // Dropping the two pointers empties the list; the records themselves belong to the
    // configuration pool.
    GlobalConfig = GlobalConfigState{};
    UnlockBonusReset();
}

const NameTableRow CreatureFamilyNames[] = {
    {0, "Skarel"}, {1, "Threnix"}, {2, "Dravo"}, {-1, nullptr}};

namespace {

constexpr int kRemapLevels = 32;

int FamilyOf(const char *word) {
    return word ? NameTableGetId(CreatureFamilyNames, word) : -1;
}

// LEVEL n {family easy hard} ...: remap level n (1 to 32).
void RemapLevel(ZoFPar *p) {
    // Widened before the subtraction, so the smallest integer cannot overflow. File levels 1 to 32
    // become indexes 0 to 31.
    const int64_t level = int64_t(ZoFParGetInt(p)) - 1;
    if (level < 0 || level >= kRemapLevels)
        return;
    // A line can hold several groups, and a word starting with a semicolon ends it. After an
    // unknown family its two numbers are met as words in turn and passed over the same way.
    for (const char *word = CfgNextWord(p); word && word[0] != ';'; word = CfgNextWord(p)) {
        const int family = FamilyOf(word);
        if (family < 0)
            continue;
        const int easy = ZoFParGetInt(p);
        const int hard = ZoFParGetInt(p);
        // Stored from 0: "LEVEL 3 Skarel 5 7" puts 4 and 6 into row 2 of family 0. A 0 in the file
        // becomes -1, the unset mark, and is filled in by RemapComplete.
        GameSys.remapLevels[level][family][0] = CfgClampInt(double(easy) - 1, "DIFFICULTYREMAP");
        GameSys.remapLevels[level][family][1] = CfgClampInt(double(hard) - 1, "DIFFICULTYREMAP");
    }
}

void RigidExplosionRead(ZoFPar *p) {
    // The block comes back cleared, so next is null and the record can end the list.
    auto *e = static_cast<RigidExplosion *>(CfgPoolAlloc(sizeof(RigidExplosion), 16));
    if (!e) {
        ZO_ERROR("OutOfMem");
        return;
    }
    ZoFParGetWord(p); // the kind word is not used
    ZoFParGetWord(p);
    e->name = DataPoolStrDup(p->word);
    // The same word is read twice, first as the name and then as the slot number, so it is put
    // back in between.
    ZoFParUngetWord(p);
    e->slot = ZoFParGetInt(p);
    e->a = ZoFParGetInt(p);
    e->b = ZoFParGetInt(p);
    for (float &v : e->values)
        v = ZoFParGetFloat(p);
    // Appending behind the last record keeps the file's order without a walk through the list.
    if (GlobalConfig.lastExplosion)
        GlobalConfig.lastExplosion->next = e;
    else
        GlobalConfig.explosions = e;
    GlobalConfig.lastExplosion = e;
}

void ReadInts(ZoFPar *p, int32_t *out, int count, int scale, const char *what) {
    // The product is formed as a double and then clamped, so scaling cannot overflow: 1500000000
    // with scale 2 is stored as 2147483647.
    for (int i = 0; i < count; i++)
        out[i] = CfgClampInt(double(ZoFParGetInt(p)) * scale, what);
}

} // namespace

const ZoFParCommand CfgGlobalRows[] = {
    {"SKYDOME_SORT_PRIORITY", [](ZoFPar *p) { GameSys.skyDomeSortPriority = ZoFParGetInt(p); }},
    {"HORIZON_SORT_PRIORITY", [](ZoFPar *p) { GameSys.horizonSortPriority = ZoFParGetInt(p); }},
    {"SPECULAR_SORT_PRIORITY", [](ZoFPar *p) { GameSys.specularSortPriority = ZoFParGetInt(p); }},
    {"EVRESER_PS2", [](ZoFPar *p) { GameSys.evReserve = ZoFParGetInt(p); }},
    {"PERMCHARACTERMEM_PS2",
     [](ZoFPar *p) {
         if (!GameSys.aiOff)
             ReadInts(p, GameSys.permCharacterMem, 3, 1, "PERMCHARACTERMEM_PS2");
     }},
    {"PERMWEAPONMEM_PS2",
     [](ZoFPar *p) { ReadInts(p, GameSys.permWeaponMem, 7, 2, "PERMWEAPONMEM_PS2"); }},
    {"VORSEKMEM_PS2", [](ZoFPar *p) { GameSys.vorsekMem = ZoFParGetInt(p); }},
    {"GSCENE", CutSceneReadGScene},
    {"CUTSCENE", CutSceneReadCutScene},
    {"RIGIDEXPLOSION", RigidExplosionRead},
    {"DIFFICULTYREMAP",
     [](ZoFPar *p) {
         // Bytes of 0xFF make every entry -1, the mark for "not given". It must come before the
         // level lines, and values from an earlier remap section are lost.
         std::memset(GameSys.remapLevels, 0xFF, sizeof GameSys.remapLevels);
         ZoFParPushCommands(p, CfgSectionTable("DIFFICULTYREMAP"));
     }},
    {"ENDGLOBAL", [](ZoFPar *p) { ZoFParPopCommands(p); }},
    {nullptr, nullptr},
};

// UNLOCKBONUS bonus text1 text2: the record's first text takes text2.
void UnlockBonusRead(ZoFPar *p) {
    const char *bonus = CfgNextWord(p);
    UnlockBonusRecord *record =
        bonus ? Unlock.Bonus(NameTableGetId(UnlockBonusNames, bonus)) : nullptr;
    char first[ZOFPAR_LINE_SIZE];
    ZoFParGetWord(p);
    // The first text is copied because reading the next word overwrites the parser's word.
    ZoStrNCpy(first, p->word, sizeof first);
    ZoFParGetWord(p);
    if (!record)
        return;
    // The two texts change places on the way into the record. With an unknown bonus nothing is
    // stored.
    ZoStrNCpy(record->text1, p->word, sizeof record->text1);
    ZoStrNCpy(record->text2, first, sizeof record->text2);
}

namespace {

const ZoFParCommand kUnlockBonusTable[] = {
    {"UNLOCKBONUS", UnlockBonusRead},
    {"UNLOCKBONUSEND", [](ZoFPar *p) { ZoFParPopCommands(p); }},
    {nullptr, nullptr},
};

} // namespace

const ZoFParCommand CfgRemapRows[] = {
    {"LEVEL", RemapLevel},
    {"ENDDIFFICULTYREMAP",
     [](ZoFPar *p) {
         // The gaps can be closed only now, when no more level lines can follow in this section.
         RemapComplete();
         ZoFParPopCommands(p);
     }},
    {nullptr, nullptr},
};

void GlobalOpen(ZoFPar *parser) {
    ZoFParPushCommands(parser, CfgSectionTable("GLOBAL"));
}

void UnlockBonusOpen(ZoFPar *parser) {
    ZoFParPushCommands(parser, kUnlockBonusTable);
}

void RemapComplete() {
    for (int family = 0; family < CREATURE_FAMILIES; family++)
        for (int difficulty = 0; difficulty < 2; difficulty++) {
            // Level 0 must be settled first, as the others take over from it: unset entries become
            // 0 for easy and 1 for hard. If the file gives just index 2 the easy value 4, indexes
            // 0 and 1 hold 0 and the rest hold 4.
            if (GameSys.remapLevels[0][family][difficulty] == -1)
                GameSys.remapLevels[0][family][difficulty] = difficulty;
            for (int level = 1; level < kRemapLevels; level++)
                if (GameSys.remapLevels[level][family][difficulty] == -1)
                    GameSys.remapLevels[level][family][difficulty] =
                        GameSys.remapLevels[level - 1][family][difficulty];
        }
}
