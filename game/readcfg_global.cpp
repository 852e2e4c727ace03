// The GLOBAL and UNLOCKBONUSBEGIN sections of the main configuration. Most
// values land in the game system; the physics limits are the scene
// manager's, the rigid explosions a list of their own.
#include "readcfg_global.h"

#include <cstdio>
#include <cstring>

#include "SceneMgr.h"
#include "creature.h"
#include "gamesys.h"
#include "levcutscene.h"
#include "readcfg.h"
#include "support.h"
#include "unlock.h"
#include "zoerror.h"
#include "zofpar.h"
#include "zostring.h"

GlobalConfigState GlobalConfig;

void GlobalConfigReset() {
    // Only the pointers to the explosion list are dropped here; the records came from the
    // configuration pool and are not freed one by one.
    GlobalConfig = GlobalConfigState{};
    UnlockBonusReset();
}

// The ids index the family dimension of the remap tables in GameSys, so they must stay below
// CREATURE_FAMILIES. The row with the null name ends the table.
const NameTableRow CreatureFamilyNames[] = {
    {0, "Skarel"}, {1, "Threnix"}, {2, "Dravo"}, {-1, nullptr}};

namespace {

constexpr int kRemapLevels = 32;

// A missing word gives -1, and the callers treat any negative result as no family.
int FamilyOf(const char *word) {
    return word ? NameTableGetId(CreatureFamilyNames, word) : -1;
}

// LEVEL n {family easy hard} ...: remap level n (1 to 32).
void RemapLevel(ZoFPar *p) {
    // The file counts levels from 1 and the table from 0. The subtraction is done in 64 bits so
    // that the lowest int cannot wrap round to a large positive level.
    const int64_t level = int64_t(ZoFParGetInt(p)) - 1;
    if (level < 0 || level >= kRemapLevels)
        return;
    for (const char *word = CfgNextWord(p); word && word[0] != ';'; word = CfgNextWord(p)) {
        const int family = FamilyOf(word);
        // Only the unknown word itself is skipped. The two numbers after it are then taken as
        // words, match no family and are passed over in the same way.
        if (family < 0)
            continue;
        const int easy = ZoFParGetInt(p);
        const int hard = ZoFParGetInt(p);
        // "LEVEL 5 Dravo 1 2" stores 0 and 1 in remapLevels[4][2]. A 0 in the file is stored as
        // -1, the mark for unset, so RemapComplete fills it from the level before.
        GameSys.remapLevels[level][family][0] = CfgClampInt(double(easy) - 1, "DIFFICULTYREMAP");
        GameSys.remapLevels[level][family][1] = CfgClampInt(double(hard) - 1, "DIFFICULTYREMAP");
    }
}

void CreatureRemap(ZoFPar *p) {
    const char *familyWord = CfgNextWord(p);
    const int family = FamilyOf(familyWord);
    // A family without permanent memory is ignored, so its PERMCHARACTERMEM_PS2 value has to be in
    // place before this command is read.
    if (family < 0 || GameSys.permCharacterMem[family] == 0)
        return;
    char familyName[32];
    // More words are read before the family's name goes into a label, so a copy is kept.
    ZoStrNCpy(familyName, familyWord, sizeof familyName);
    // The slot advances even when a creature is unknown or unsuitable; that slot then keeps its
    // earlier content and later creatures do not move up.
    for (int slot = 0; slot < 6; slot++) {
        const char *word = CfgNextWord(p);
        if (!word)
            break;
        CreatureDef *def = CreatureDefs.FindDef(word);
        if (!def) {
            ZO_DEBUGMSG("Unknown creature type %s", word);
            continue;
        }
        // The digit the name starts with is the difficulty: only "1" and "2" have a slot.
        const int difficulty = def->Name[0] - '1';
        if (difficulty < 0 || difficulty > 1) {
            ZO_WARNING("Remap creature %s is neither easy nor hard", def->Name);
            continue;
        }
        GameSys.remapDefs[family][slot] = def;
        def->remapFamily = family;
        def->remapDifficulty = difficulty;
        // If two creatures of a family start with the same digit, the later one takes this entry
        // and the label, while remapDefs keeps both in their slots.
        GameSys.remapByDigit[family][difficulty] = def;
        char label[48];
        std::snprintf(label, sizeof label, difficulty == 1 ? "%s Hard" : "%s Easy", familyName);
        // The label is a local buffer, so the table needs a pool copy, such as "Dravo Hard" for
        // family 2 and difficulty 1.
        GameSys.remapNames[family][difficulty] = CfgPoolStrDup(label);
    }
}

const ZoFParCommand kRemapTable[] = {
    {"LEVEL", RemapLevel},
    {"CREATUREREMAP", CreatureRemap},
    {"ENDDIFFICULTYREMAP",
     [](ZoFPar *p) {
         // Gaps are filled only once the block ends, so the LEVEL lines may come in any order.
         RemapComplete();
         ZoFParPopCommands(p);
     }},
    {nullptr, nullptr},
};

void RigidExplosionRead(ZoFPar *p) {
    auto *e = static_cast<RigidExplosion *>(CfgPoolAlloc(sizeof(RigidExplosion), 16));
    if (!e) {
        ZO_ERROR("OutOfMem");
        return;
    }
    ZoFParGetWord(p); // the kind word is not used
    ZoFParGetWord(p);
    e->name = DataPoolStrDup(p->word);
    // The word is used twice: first copied as text for the name, then put back so that the next
    // read takes it again as the integer slot.
    ZoFParUngetWord(p);
    e->slot = ZoFParGetInt(p);
    e->a = ZoFParGetInt(p);
    e->b = ZoFParGetInt(p);
    for (float &v : e->values)
        v = ZoFParGetFloat(p);
    // Records are added at the tail, so the list keeps the order of the file without being walked.
    if (GlobalConfig.lastExplosion)
        GlobalConfig.lastExplosion->next = e;
    else
        GlobalConfig.explosions = e;
    GlobalConfig.lastExplosion = e;
}

// The product is formed as a double, so scaling a large value cannot overflow before the clamp.
// With the scale of 2 used for PERMWEAPONMEM_PS2, 100 is stored as 200.
void ReadInts(ZoFPar *p, int32_t *out, int count, int scale, const char *what) {
    for (int i = 0; i < count; i++)
        out[i] = CfgClampInt(double(ZoFParGetInt(p)) * scale, what);
}

const ZoFParCommand kGlobalTable[] = {
    {"SKYDOME_SORT_PRIORITY", [](ZoFPar *p) { GameSys.skyDomeSortPriority = ZoFParGetInt(p); }},
    {"HORIZON_SORT_PRIORITY", [](ZoFPar *p) { GameSys.horizonSortPriority = ZoFParGetInt(p); }},
    {"SPECULAR_SORT_PRIORITY", [](ZoFPar *p) { GameSys.specularSortPriority = ZoFParGetInt(p); }},
    {"EVRESER_PS2", [](ZoFPar *p) { GameSys.evReserve = ZoFParGetInt(p); }},
    {"PERMCHARACTERMEM_PS2",
     [](ZoFPar *p) {
         // With the AI off the line is skipped and the family sizes keep their values;
         // CREATUREREMAP then ignores the families whose size is 0.
         if (!GameSys.aiOff)
             ReadInts(p, GameSys.permCharacterMem, 3, 1, "PERMCHARACTERMEM_PS2");
     }},
    {"PERMWEAPONMEM_PS2", [](ZoFPar *p) { ReadInts(p, GameSys.permWeaponMem, 7, 2, "PERMWEAPONMEM_PS2"); }},
    {"VORSEKMEM_PS2", [](ZoFPar *p) { GameSys.vorsekMem = ZoFParGetInt(p); }},
    {"GSCENE", CutSceneReadGScene},
    {"CUTSCENE", CutSceneReadCutScene},
    {"RIGIDEXPLOSION", RigidExplosionRead},
    {"MAXPAIRS", [](ZoFPar *p) { SceneLimits.maxPairs = ZoFParGetInt(p); }},
    {"MAXCONTACTS", [](ZoFPar *p) { SceneLimits.maxContacts = ZoFParGetInt(p); }},
    {"MAXCONSTRAINTS", [](ZoFPar *p) { SceneLimits.maxConstraints = ZoFParGetInt(p); }},
    {"MAXBODIES", [](ZoFPar *p) { SceneLimits.maxBodies = ZoFParGetInt(p); }},
    {"MAXBOXES", [](ZoFPar *p) { SceneLimits.maxBoxes = ZoFParGetInt(p); }},
    {"MAXSPHERES", [](ZoFPar *p) { SceneLimits.maxSpheres = ZoFParGetInt(p); }},
    {"MAXELLIPSES", [](ZoFPar *p) { SceneLimits.maxEllipses = ZoFParGetInt(p); }},
    {"MAXSHOCKWAVES", SceneReadMaxShockWaves},
    {"SHOCKWAVE", SceneReadShockWave},
    {"DIFFICULTYREMAP",
     [](ZoFPar *p) {
         // Filling with 0xFF bytes makes each entry -1, the unset mark that RemapComplete looks
         // for. Remaps from an earlier block are lost.
         std::memset(GameSys.remapLevels, 0xFF, sizeof GameSys.remapLevels);
         ZoFParPushCommands(p, kRemapTable);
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
    // The next read replaces p->word, so the first text is saved before it. Both texts are read
    // even for an unknown bonus, which is then left without effect.
    ZoStrNCpy(first, p->word, sizeof first);
    ZoFParGetWord(p);
    if (!record)
        return;
    ZoStrNCpy(record->text1, p->word, sizeof record->text1);
    ZoStrNCpy(record->text2, first, sizeof record->text2);
}

const ZoFParCommand kUnlockBonusTable[] = {
    {"UNLOCKBONUS", UnlockBonusRead},
    {"UNLOCKBONUSEND", [](ZoFPar *p) { ZoFParPopCommands(p); }},
    {nullptr, nullptr},
};

} // namespace

// The table stays on the parser's stack until ENDGLOBAL pops it. DIFFICULTYREMAP pushes a further
// table on top, which its own end word must pop first.
void GlobalOpen(ZoFPar *parser) {
    ZoFParPushCommands(parser, kGlobalTable);
}

void UnlockBonusOpen(ZoFPar *parser) {
    ZoFParPushCommands(parser, kUnlockBonusTable);
}

void RemapComplete() {
    for (int family = 0; family < CREATURE_FAMILIES; family++)
        for (int difficulty = 0; difficulty < 2; difficulty++) {
            // Level 1 has no level before it, so unset entries map each difficulty to itself: easy
            // to 0, hard to 1.
            if (GameSys.remapLevels[0][family][difficulty] == -1)
                GameSys.remapLevels[0][family][difficulty] = difficulty;
            // Levels must be filled upwards, since each gap copies an entry that is already
            // complete. If hard is given only on level 5, as 1, levels 1 to 4 hold 1 and levels 5
            // to 32 hold 0. A second run finds no gaps and changes nothing.
            for (int level = 1; level < kRemapLevels; level++)
                if (GameSys.remapLevels[level][family][difficulty] == -1)
                    GameSys.remapLevels[level][family][difficulty] =
                        GameSys.remapLevels[level - 1][family][difficulty];
        }
}
