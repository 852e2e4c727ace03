// Creature definitions. "CREATURE" takes a record from the game allocator,
// gives it its defaults and its id (its place in the one list) and pushes the
// block table; every line up to "ENDCREATURE" is read against it, the
// character definition inline first, so that the lines naming its animation
// groups, joints and points of interest find them. "ENDCREATURE" binds the
// animation sets and the named points and pops the table. Records and their
// strings live for the whole run.
#include "creaturedata.h"

#include <cstdio>
#include <cstring>

#include "game/framework/bulletdef.h"
#include "game/framework/GlobalAllocator.h"
#include "CreatureSounds.h"
#include "creature.h"
#include "gameapi/gamelib/audio.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/readcfg.h"
#include "game/framework/readcfg_global.h"
#include "game/framework/support.h"
#include "zoerror.h"
#include "zostring.h"
#include "zotrig.h"

// Init must run before the list is used: as a plain global it starts zeroed, and a jumpFlag or
// dontDrawGunFlag of 0 would look like a registered flag, where -1 means none yet.
CreatureDataList CreatureDefs;
CreatureDataList *CurrentCreatureDataList = &CreatureDefs;

namespace {

// Parser handlers receive only the ZoFPar, so the record they fill is reached through this one
// shared state. Blocks therefore cannot nest: a second CREATURE would replace current.
struct CreatureDataState {
    // Set by ReadCreatureBlock, cleared by EndCreature and CreatureDataReset; null means that no
    // block is open.
    CreatureDef *current;      // the definition being read
    int chargeAnims;           // "ANIM" words of the charge-attack line so far
    // Points into the current definition's AttackSlots. AttackLine sets it before any handler of
    // kAttackTable runs.
    CreatureAttackDef *attack; // the slot of the attack line being read
};
CreatureDataState Data;

// One animation kind. The name serves both as the kind's word and as the name of the character's
// animation group that Resolve looks up.
struct AnimKindRow {
    const char *name;
    int priority;
};
// The row number is the kind id, so the order must match CreatureAnimKind and the second index of
// CreatureDef::Anims. Moving a row without the enum would bind groups to the wrong kinds.
const AnimKindRow kAnimKinds[CREATURE_ANIM_KINDS] = {
    {"none", 0},         {"idle", 0},          {"walk", 0},        {"walk_backwards", 0},
    {"run", 0},          {"run_backwards", 0}, {"strafe_left", 0}, {"strafe_right", 0},
    {"defend", 3},       {"hit", 2},           {"death", 4},       {"attack", 1},
    {"climb", 1},        {"fall", 1},          {"turn_right", 0},  {"turn_left", 0},
    {"jump_forward", 1}, {"jump_back", 1},     {"jump_left", 1},   {"jump_right", 1},
    {"zidiruvedion", 4},
};

// Surface words of "FOOTSTEPSFX"; entry 3 has none.
const NameTableRow kSurfaces[] = {
    {0, "DEFAULT"}, {1, "GRASS"}, {2, "WATER"},  {4, "DIRT_TRACK"},
    {5, "GRAVEL"},  {6, "ROCKY"}, {-1, nullptr},
};

// Angle units per degree, 65536 / 360: a full turn is 65536 units, 90 degrees is 16384.
constexpr float kDegreesToAngle = 182.04445f;

// Example: 180 degrees gives 32768, the default ViewAngle.
int DegreesToAngle(float degrees) {
    return CfgClampInt(degrees * kDegreesToAngle, "angle");
}

// Cosine read from the sine table by adding a quarter turn (16384). The shift by one means one
// table entry for two angle units, and the mask wraps angles past the end. For 32768 the index is
// 49152 >> 1 = 24576, three quarters of a turn, where the sine is -1; that agrees with the default
// ViewCos.
float AngleCos(int angle) {
    return ZoSinTable[((angle + 16384) >> 1) & (ZOSIN_TABLE_SIZE - 1)];
}

// The named seek factor, or the fallback for a name it does not know.
float *SeekRateOr(const char *name, float *fallback) {
    // A missing word is tested here, so callers can pass the result of Word straight in.
    float *rate = name ? SeekRateByName(name) : nullptr;
    return rate ? rate : fallback;
}

// Gives the address of the factor, not its value, so a definition that keeps it sees whatever
// FrameTiming holds at the time of use.
float *DefaultSeek(SeekRate rate) {
    return &FrameTiming.seek[rate];
}

// Case is ignored and the first match wins. Works for attack rows and kind rows alike, as both
// have a name field. Null for a null or unknown name, which the callers take as leave the field as
// it is.
template <typename Row> const Row *FindKindRow(const Row *rows, int count, const char *name) {
    if (!name)
        return nullptr;
    for (int i = 0; i < count; i++)
        if (ZoStrICmp(rows[i].name, name) == 0)
            return &rows[i];
    return nullptr;
}

// Valid only while a block is open, since current is not tested. The handlers meet this because
// their tables are pushed by ReadCreatureBlock or from within a block line.
CreatureDef &D() {
    return *Data.current;
}

// The next word of the line, null at its end or at a comment.
const char *Word(ZoFPar *p) {
    const char *w = CfgNextWord(p);
    return w && w[0] != ';' ? w : nullptr;
}

// Searches the groups of the character read so far, hence the need for CHARACTER to come before
// any line that names a group. A missing word gives -1.
int Group(const char *name) {
    return name ? charbaseFindAnimGroup(D().CharDef, name) : -1;
}

// Copies the word into the data pool, because the definition outlives the line it was read from. A
// missing word is pooled as an empty string.
const char *PoolName(const char *w) {
    return DataPoolStrDup(w ? w : "");
}

// Used for every slot when the record is made and again when a SUBTARGET line claims one. The
// groups start at -1 because 0 is a valid group index.
void SetSubTargetDefaults(CreatureSubTarget &t) {
    t.Name = "none";
    t.Radius = 1.0f;
    t.DamageMul = 1.0f;
    t.HitAnim = t.DeathAnim = -1;
}

// Also clears what an earlier line put in the slot, so a repeated ATTACK line replaces the slot
// instead of adding to it. The first row of CreatureAttackFns is the default attack and must stay
// first.
void SetAttackDefaults(CreatureAttackDef &a) {
    a = CreatureAttackDef{};
    a.Fn = CreatureAttackFns[0].fn;
    a.Anim = a.AnimSet = -1;
    a.Bullet = 0;
    // In angle units: 182 is about 1 degree, and the 728 below about 4 degrees.
    a.AimRand = 182;
    a.Spread = 728;
    a.AimDelayMin = 0.5f;
    a.AimDelayMax = 1.0f;
    a.AimTime = 5.0f;
    a.Rate = 1.0f;
}

// Expects a record already zeroed by ReadCreatureBlock and sets only what must differ from zero; a
// new field whose default is not 0 needs a line here.
void SetDefaults(CreatureDef &d) {
    d.Name = "default";
    d.WalkSpeed = 2.0f;
    d.RunSpeed = 4.0f;
    d.ChargeSpeed = 12.0f;
    d.FlyingSpeed = 8.0f;
    // Angle units per second: half a turn each second.
    d.TurnSpeed = 32768.0f;
    d.ViewAngle = 32768;
    d.ViewCos = -1.0f;
    d.ViewRange = 100.0f;
    // Squares are stored beside their distances and must be changed together with them, here and
    // in DistanceField.
    d.ViewRangeSq = 10000.0f;
    d.HearDistance = 50.0f;
    d.HearDistanceSq = 2500.0f;
    d.MaxViewHeight = 10.0f;
    d.MinViewHeight = -10.0f;
    d.MinRange = 5.0f;
    d.MaxRange = 100.0f;
    d.ShortRange = 10.0f;
    d.LongRange = 25.0f;
    d.Radius = 1.0f;
    d.Mass = 40.0f;
    d.Scale = 1.0f;
    d.Vengeance = 0.5f;
    d.LookRate = DefaultSeek(SEEK_0_1);
    d.Health = 100;
    d.DieWaitMin = d.DieWaitMax = 10.0f;
    for (float &v : d.VsElemental)
        v = 1.0f;
    // The same five values that a SUSPENDDIST line of 50 and 45 would give: 50 squared, 100
    // squared and 90 squared.
    d.SuspendDist = 50.0f;
    d.ResumeDist = 45.0f;
    d.SuspendDistSq = 2500.0f;
    d.SuspendDist2Sq = 10000.0f;
    d.ResumeDist2Sq = 8100.0f;
    for (CreatureSubTarget &t : d.SubTargets)
        SetSubTargetDefaults(t);
    for (CreatureLookJoint &j : d.LookJoints) {
        j.Joint = -1;
        j.Rate1 = DefaultSeek(SEEK_0_1);
        j.Rate2 = DefaultSeek(SEEK_0_25);
    }
    // These ids stay -1 until the names that the block gives are bound to assets.
    d.DeathVfx = d.DeathSfx = d.HitSfx = d.MutterSfx = d.BounceSfx = -1;
    for (auto &set : d.Anims)
        for (int32_t &a : set)
            a = -1;
    for (int i = 0; i < 3; i++)
        d.Pois[i] = d.Joints[i] = -1;
    for (CreatureAttackDef &a : d.AttackSlots)
        SetAttackDefaults(a);
    d.ChargeAttack.Anim1 = d.ChargeAttack.Anim2 = -1;
    // Row 0 of each function table is the default, so a definition without MOVE or MOVEANIM still
    // has functions to call.
    d.MoveFn = CreatureMoveFns[0].fn;
    d.MoveAnimFn = CreatureMoveAnimFns[0].fn;
    d.ModelSlot = -1;
    d.remapFamily = -1;
}

// ---- Block keywords ----

void Character(ZoFPar *p) {
    // The name is copied out first because the same parser goes on to read the character, and the
    // name is needed again afterwards.
    const char *w = CfgNextWord(p);
    char name[ZOFPAR_LINE_SIZE];
    ZoStrNCpy(name, w ? w : "", sizeof name);
    CHARDEF *def = charbaseReadCharacter(p, name, nullptr, 0);
    // On failure CharDef stays null and the name stays "default"; LookJoint and Resolve test for
    // that null.
    if (!def)
        return;
    D().CharDef = def;
    D().Name = DataPoolStrDup(name);
}

// The member is a template argument, so each keyword gets a plain function of its own that fits
// the command table.
template <float CreatureDef::*F> void FloatField(ZoFPar *p) {
    D().*F = ZoFParGetFloat(p);
}

// Keeps the square in step with the distance: 50 stores 50 and 2500.
template <float CreatureDef::*F, float CreatureDef::*Sq> void DistanceField(ZoFPar *p) {
    const float v = ZoFParGetFloat(p);
    D().*F = v;
    D().*Sq = v * v;
}

template <int32_t CreatureDef::*F> void IntField(ZoFPar *p) {
    D().*F = ZoFParGetInt(p);
}

void TurnSpeed(ZoFPar *p) {
    D().TurnSpeed = static_cast<float>(DegreesToAngle(ZoFParGetFloat(p)));
}

// ViewCos is derived from ViewAngle, so both are set in the one place.
void ViewAngle(ZoFPar *p) {
    D().ViewAngle = DegreesToAngle(ZoFParGetFloat(p));
    D().ViewCos = AngleCos(D().ViewAngle);
}

void FootstepSfx(ZoFPar *p) {
    // The surface word is read before the sound word. The ids in kSurfaces run up to 6, which fits
    // the seven entries of FootstepSfx.
    const int surface = NameTableGetId(kSurfaces, Word(p));
    const char *sound = Word(p);
    if (surface < 0 || !sound)
        return;
    D().FootstepSfx[surface] = Audio_FindSfx(sound);
}

// An angle in degrees, then an optional seek factor name; an absent or unknown name falls back to
// SEEK_0_1.
void LookAng(ZoFPar *p) {
    D().LookAng = DegreesToAngle(ZoFParGetFloat(p));
    D().LookRate = SeekRateOr(Word(p), DefaultSeek(SEEK_0_1));
}

// Word order is joint, first limit, first rate, second limit, second rate. The two rates fall back
// to different factors, SEEK_0_1 and SEEK_0_25.
void LookJoint(ZoFPar *p) {
    CreatureDef &d = D();
    if (d.NumLookJoints >= MAXLOOKJOINTS) {
        ZO_DEBUGMSG("xLookJoint : MAXLOOKJOINTS reached for creature %s", d.Name);
        return;
    }
    if (!d.CharDef) {
        ZO_DEBUGMSG("xLookJoint : No chardef for creature %s", d.Name);
        return;
    }
    const char *name = Word(p);
    CreatureLookJoint &j = d.LookJoints[d.NumLookJoints];
    j.Joint = name ? charbaseFindJointDef(d.CharDef, name) : -1;
    if (j.Joint < 0) {
        ZO_DEBUGMSG("xLookJoint : joint %s not found for creature %s", name ? name : "", d.Name);
        return;
    }
    j.Limit1 = ZoFParGetFloat(p);
    j.Rate1 = SeekRateOr(Word(p), DefaultSeek(SEEK_0_1));
    j.Limit2 = ZoFParGetFloat(p);
    j.Rate2 = SeekRateOr(Word(p), DefaultSeek(SEEK_0_25));
    // Counted only once the line has succeeded, so a joint that was not found leaves its slot for
    // the next LOOKJOINT line.
    d.NumLookJoints++;
}

void DieWait(ZoFPar *p) {
    // The two declarators are evaluated left to right, so a is the first number on the line. If
    // the second is smaller, both ends become the first: 8 then 3 gives 8 to 8.
    const float a = ZoFParGetFloat(p), b = ZoFParGetFloat(p);
    D().DieWaitMin = a;
    D().DieWaitMax = b > a ? b : a;
}

void Resurrection(ZoFPar *p) {
    D().ResurrectChance = ZoFParGetFloat(p);
    const float health = ZoFParGetFloat(p);
    // Health after resurrection is never stored below 1, even when the line gives 0.
    D().ResurrectHealth = health < 1.0f ? 1.0f : health;
}

// Values past the sixteenth have no entry and are left out.
void VsElemental(ZoFPar *p) {
    // Counts every value, stored or not, so that the write after the loop is skipped when sixteen
    // or more were given.
    int n = 0;
    for (const char *w = Word(p); w; w = Word(p)) {
        if (n < CREATURE_ELEMENTS)
            D().VsElemental[n] = ZoAToF(w);
        n++;
    }
    // Resets the entry just after the last value. Entries further on keep what they had, 1.0 from
    // the defaults unless an earlier line set them.
    if (n < CREATURE_ELEMENTS)
        D().VsElemental[n] = 1.0f;
}

void KeloParts(ZoFPar *p) {
    CreatureDef &d = D();
    for (const char *w = Word(p); w; w = Word(p)) {
        // Words past MAXKELOPARTS are still read, up to the end of the line, but not stored.
        if (d.NumKeloParts >= MAXKELOPARTS)
            continue;
        d.KeloParts[d.NumKeloParts].Name = PoolName(w);
        d.KeloParts[d.NumKeloParts].Type = 0;
        d.NumKeloParts++;
    }
}

void KeloPickups(ZoFPar *p) {
    CreatureDef &d = D();
    const int a = ZoFParGetInt(p), b = ZoFParGetInt(p);
    // The upper bound is raised to the lower one when it is smaller, so the range is never
    // reversed.
    d.KeloPickupsMin = a;
    d.KeloPickupsMax = b > a ? b : a;
    // Each line starts again from neither; of several INSTANTCOLLECT and NOINSTANTCOLLECT words
    // the last wins. The DROPKELOONDAMAGE flag, in contrast, is only ever added.
    d.InstantCollect = 0;
    for (const char *w = Word(p); w; w = Word(p)) {
        if (ZoStrICmp(w, "INSTANTCOLLECT") == 0)
            d.InstantCollect = 1;
        else if (ZoStrICmp(w, "NOINSTANTCOLLECT") == 0)
            d.InstantCollect = -1;
        else if (ZoStrICmp(w, "DROPKELOONDAMAGE") == 0)
            d.Flags |= CDEF_DROPKELOONDAMAGE;
    }
}

void HealthPickup(ZoFPar *p) {
    float chance = ZoFParGetFloat(p);
    if (GenFlags[GF_Demo])
        chance *= 2.0f;
    // The cap comes after the demo doubling: 0.6 becomes 1.2 in the demo and is stored as 1.0.
    D().HealthPickup = chance > 1.0f ? 1.0f : chance;
}

void KeloRigidParts(ZoFPar *p) {
    for (const char *&name : D().KeloRigidParts)
        name = PoolName(Word(p));
}

// The first three numbers also fill the last three, and a positive number in the second half then
// overrides its copy. Example: 2 3 1 0 5 0 ends as 2 3 1 2 5 1. Zero and negative numbers are
// skipped, which is why the entries are cleared first.
void PelzoSpheres(ZoFPar *p) {
    int32_t *e = D().PelzoSpheres;
    for (int i = 0; i < 6; i++)
        e[i] = 0;
    for (int i = 0; i < 6; i++) {
        const int v = ZoFParGetInt(p);
        if (v <= 0)
            continue;
        e[i] = v;
        if (i < 3)
            e[i + 3] = v;
    }
}

void SpawnMask(ZoFPar *p) {
    const char *w = Word(p);
    // One is added so that mask id 0 becomes 1 and 0 can stand for no mask.
    D().SpawnMask = w ? NameTableGetId(CharacterKindNames, w) + 1 : 0;
}

// Stores only the name. The matching id field keeps its -1 until the assets are bound.
template <const char *CreatureDef::*F> void NameField(ZoFPar *p) {
    D().*F = PoolName(Word(p));
}

// The rest of the line word by word against a table of its own.
void ReadSubWords(ZoFPar *p, const ZoFParCommand *table) {
    // While the table is pushed, the words of the line are looked up in it. Each handler takes its
    // own arguments from the line, so the loop next sees a keyword. The pop brings the block table
    // back and must match the push.
    ZoFParPushCommands(p, table);
    while (ZoFParGetWord(p) > 0 && p->word[0] != ';')
        ZoFParInterpretWord(p);
    ZoFParPopCommands(p);
}

// The sub-target counted last. Valid only inside a SUBTARGET line, after SubTargetLine has raised
// the count to at least 1.
CreatureSubTarget &SubTarget() {
    return D().SubTargets[D().NumSubTargets - 1];
}

const ZoFParCommand kSubTargetTable[] = {
    {"NAME", [](ZoFPar *p) { SubTarget().Name = PoolName(Word(p)); }},
    {"RADIUS", [](ZoFPar *p) { SubTarget().Radius = ZoFParGetFloat(p); }},
    {"DAMAGEMUL", [](ZoFPar *p) { SubTarget().DamageMul = ZoFParGetFloat(p); }},
    {"HITANIM", [](ZoFPar *p) { SubTarget().HitAnim = Group(Word(p)); }},
    {"DEATHANIM", [](ZoFPar *p) { SubTarget().DeathAnim = Group(Word(p)); }},
    {nullptr, nullptr},
};

void SubTargetLine(ZoFPar *p) {
    CreatureDef &d = D();
    if (d.NumSubTargets >= MAXSUBTARGETS) {
        ZO_ERROR("assert: parCData->NumSubTargets<MAXSUBTARGETS (creature %s)", d.Name);
        return;
    }
    // The count goes up before the words are read, because SubTarget() finds the new entry through
    // it.
    SetSubTargetDefaults(d.SubTargets[d.NumSubTargets++]);
    ReadSubWords(p, kSubTargetTable);
}

// Handles both AIMRAND and SPREAD: either word takes two angles in degrees, the first for AimRand,
// the second for Spread.
void AttackAimRand(ZoFPar *p) {
    Data.attack->AimRand = DegreesToAngle(ZoFParGetFloat(p));
    Data.attack->Spread = DegreesToAngle(ZoFParGetFloat(p));
}

// Accepts -1 (none) and the sets 0 to 3; any other number is reported and leaves AnimSet
// unchanged.
void AttackAnimSet(ZoFPar *p) {
    const int set = ZoFParGetInt(p);
    if (set < -1 || set >= CREATURE_ANIM_SETS) {
        ZO_WARNING("ANIMSET %d of creature %s is not an animation set", set, D().Name);
        return;
    }
    Data.attack->AnimSet = set;
}

const ZoFParCommand kAttackTable[] = {
    {"FUNC",
     [](ZoFPar *p) {
         // An unknown function name leaves the default attack that AttackLine has just put in the
         // slot.
         const CreatureAttackRow *row =
             FindKindRow(CreatureAttackFns, CreatureAttackFnCount, Word(p));
         if (row)
             Data.attack->Fn = row->fn;
     }},
    {"ANIM", [](ZoFPar *p) { Data.attack->Anim = Group(Word(p)); }},
    {"ANIMSET", AttackAnimSet},
    {"BULLET", [](ZoFPar *p) { Data.attack->BulletName = PoolName(Word(p)); }},
    {"AIMRAND", AttackAimRand},
    {"SPREAD", AttackAimRand},
    {"AIMDELAY",
     [](ZoFPar *p) {
         Data.attack->AimDelayMin = ZoFParGetFloat(p);
         Data.attack->AimDelayMax = ZoFParGetFloat(p);
     }},
    {"AIMTIME", [](ZoFPar *p) { Data.attack->AimTime = ZoFParGetFloat(p); }},
    {"RATE", [](ZoFPar *p) { Data.attack->Rate = ZoFParGetFloat(p); }},
    {"NUMSHOTS", [](ZoFPar *p) { Data.attack->NumShots = ZoFParGetInt(p); }},
    {nullptr, nullptr},
};

// The slot number is given on the line, so slots can be filled in any order and with gaps.
void AttackLine(ZoFPar *p) {
    const int slot = ZoFParGetInt(p);
    if (slot < 0 || slot >= MAXATTACKSLOTS) {
        ZO_ERROR("assert: slot >=0 && slot <MAXATTACKSLOTS (slot %d, creature %s)", slot, D().Name);
        return;
    }
    Data.attack = &D().AttackSlots[slot];
    SetAttackDefaults(*Data.attack);
    ReadSubWords(p, kAttackTable);
}

CreatureChargeAttack &Charge() {
    return D().ChargeAttack;
}

// The first group found goes to Anim1 and later ones to Anim2, so with three the third replaces
// the second. A name without a group is not counted: if the first is unknown, the next one found
// still becomes Anim1.
void ChargeAnim(ZoFPar *p) {
    const int g = Group(Word(p));
    if (g < 0)
        return;
    if (Data.chargeAnims++ == 0)
        Charge().Anim1 = g;
    else
        Charge().Anim2 = g;
}

const ZoFParCommand kChargeTable[] = {
    {"ANIM", ChargeAnim},
    {"RANGE", [](ZoFPar *p) { Charge().Range = ZoFParGetFloat(p); }},
    {"PAUSETIME", [](ZoFPar *p) { Charge().PauseTime = ZoFParGetFloat(p); }},
    {"SCALEANIM", [](ZoFPar *) { Charge().ScaleAnim = 1; }},
    {"DAMAGE", [](ZoFPar *p) { Charge().Damage = ZoFParGetInt(p); }},
    {"SHAKE", [](ZoFPar *p) { Charge().Shake = ZoFParGetFloat(p); }},
    {nullptr, nullptr},
};

void ChargeAttackLine(ZoFPar *p) {
    // In field order: no animations, range 10, pause time 5, no animation scaling, no damage, no
    // shake. A creature without this line keeps range and pause time at 0.
    Charge() = CreatureChargeAttack{-1, -1, 10.0f, 5.0f, 0, 0, 0.0f};
    Data.chargeAnims = 0;
    ReadSubWords(p, kChargeTable);
}

void Glass(ZoFPar *p) {
    D().GlassFadeTime = ZoFParGetFloat(p);
    for (float &c : D().GlassColour)
        c = ZoFParGetFloat(p);
}

// Takes up to three groups in order. A shorter line leaves the remaining entries as they were,
// while all three JumpFlags bits are set whatever the number of words.
void JumpAnim(ZoFPar *p) {
    CreatureDef &d = D();
    for (int i = 0; i < 3; i++) {
        const char *w = Word(p);
        if (!w)
            break;
        d.JumpAnims[i] = Group(w);
    }
    d.JumpFlags |= 7u;
}

// Table, count and target member are fixed at compile time, so MOVE and MOVEANIM share this code.
// An unknown name keeps the function already set.
template <const CreatureKindRow *Rows, const int &Count, CreatureKindFn CreatureDef::*F>
void KindField(ZoFPar *p) {
    const CreatureKindRow *row = FindKindRow(Rows, Count, Word(p));
    if (row)
        D().*F = row->fn;
}

// The squares of the doubled distances are worked out here once. With 50 and a second value of 0,
// the resume distance is 45 and the squares are 2500, 10000 and 8100.
void SuspendDist(ZoFPar *p) {
    CreatureDef &d = D();
    const float a = ZoFParGetFloat(p);
    float b = ZoFParGetFloat(p);
    if (b == 0.0f)
        b = 0.9f * a;
    d.SuspendDist = a;
    d.ResumeDist = b;
    d.SuspendDistSq = a * a;
    d.SuspendDist2Sq = (2.0f * a) * (2.0f * a);
    d.ResumeDist2Sq = (2.0f * b) * (2.0f * b);
}

void AutoZidiruved(ZoFPar *p) {
    // The flag records that the keyword was given, so a time of 0 can be told from no line at all.
    D().Flags |= CDEF_AUTOZIDIRUVEDOFFPATH;
    D().AutoZidiruvedOffPathTime = ZoFParGetFloat(p);
}

// Binds the animation sets and the named points once the character is read.
void Resolve(CreatureDef &d) {
    // Without a character nothing is bound, and the groups, points and joints keep the -1 of the
    // defaults.
    CHARDEF *c = d.CharDef;
    if (!c)
        return;
    // Set 0 must be filled first, since the other sets fall back on it.
    for (int k = 0; k < CREATURE_ANIM_KINDS; k++)
        d.Anims[0][k] = charbaseFindAnimGroup(c, kAnimKinds[k].name);
    for (int s = 1; s < CREATURE_ANIM_SETS; s++)
        for (int k = 0; k < CREATURE_ANIM_KINDS; k++) {
            char name[64];
            // Example: walk in set 2 is looked up as "walk_set2". If the character lacks that
            // group, the entry takes the plain "walk" group, or -1 when that is missing too.
            std::snprintf(name, sizeof name, "%s_set%d", kAnimKinds[k].name, s);
            const int g = charbaseFindAnimGroup(c, name);
            d.Anims[s][k] = g >= 0 ? g : d.Anims[0][k];
        }
    static const char *const kPois[3] = {"none", "weapon1", "head"};
    static const char *const kJoints[3] = {"none", "chest", "head"};
    for (int i = 0; i < 3; i++) {
        d.Pois[i] = charbaseFindPoiDef(c, kPois[i]);
        d.Joints[i] = charbaseFindJointDef(c, kJoints[i]);
    }
    // Scales the character itself, not a copy, so this must run once per character read. It waits
    // for the end of the block because SCALE comes after CHARACTER.
    c->terrA *= d.Scale;
    c->terrOffset[1] *= d.Scale;
    const CreatureChargeAttack &ch = d.ChargeAttack;
    // Applies only when the charge line had SCALEANIM and a second animation. The group and entry
    // indexes are checked against the character's counts before the write.
    if (ch.Anim2 >= 0 && ch.Anim2 < c->groupCount && ch.ScaleAnim) {
        const CHARANIMGROUP &g = c->groups[ch.Anim2];
        if (g.entryCount > 0 && g.firstEntry >= 0 && g.firstEntry < c->entryCount) {
            CHARANIMENTRY &e = c->entries[g.firstEntry];
            e.flags |= CHARANIM_DIST_CYCLE;
            // The first entry of the group takes the charge range as its distance. Doing it here
            // makes the order of RANGE, ANIM and SCALEANIM on the line irrelevant.
            e.distance = ch.Range;
        }
    }
}

// Resolve comes first because it needs the current definition; once current is cleared, D() may
// not be used until the next block.
void EndCreature(ZoFPar *p) {
    Resolve(D());
    ZoFParPopCommands(p);
    Data.current = nullptr;
}

// The keywords valid between CREATURE and ENDCREATURE. It must include ENDCREATURE, the only
// handler that pops this table.
const ZoFParCommand kBlockTable[] = {
    {"CHARACTER", Character},
    {"WALKSPEED", FloatField<&CreatureDef::WalkSpeed>},
    {"RUNSPEED", FloatField<&CreatureDef::RunSpeed>},
    {"CHARGESPEED", FloatField<&CreatureDef::ChargeSpeed>},
    {"FLYINGSPEED", FloatField<&CreatureDef::FlyingSpeed>},
    {"TURNSPEED", TurnSpeed},
    {"VIEWANGLE", ViewAngle},
    {"VIEWRANGE", DistanceField<&CreatureDef::ViewRange, &CreatureDef::ViewRangeSq>},
    {"HEARDISTANCE", DistanceField<&CreatureDef::HearDistance, &CreatureDef::HearDistanceSq>},
    {"MAXVIEWHEIGHT", FloatField<&CreatureDef::MaxViewHeight>},
    {"MINVIEWHEIGHT", FloatField<&CreatureDef::MinViewHeight>},
    {"MINRANGE", FloatField<&CreatureDef::MinRange>},
    {"MAXRANGE", FloatField<&CreatureDef::MaxRange>},
    {"SHORTRANGE", FloatField<&CreatureDef::ShortRange>},
    {"LONGRANGE", FloatField<&CreatureDef::LongRange>},
    {"RADIUS", FloatField<&CreatureDef::Radius>},
    {"PUSHPRIORITY", IntField<&CreatureDef::PushPriority>},
    {"MASS", FloatField<&CreatureDef::Mass>},
    {"SCALE", FloatField<&CreatureDef::Scale>},
    {"FOOTSTEPSFX", FootstepSfx},
    {"VENGEANCE", FloatField<&CreatureDef::Vengeance>},
    {"SUBTARGET", SubTargetLine},
    {"LOOKANG", LookAng},
    {"LOOKJOINT", LookJoint},
    {"YOFFSET", FloatField<&CreatureDef::YOffset>},
    {"HEALTH", IntField<&CreatureDef::Health>},
    {"SHIELD", IntField<&CreatureDef::Shield>},
    {"DIEWAIT", DieWait},
    {"RESURECTION", Resurrection},
    {"VS_ELEMENTAL", VsElemental},
    {"KELOPARTS", KeloParts},
    {"KELOPICKUPS", KeloPickups},
    {"HEALTHPICKUP", HealthPickup},
    {"KELORIGIDPARTS", KeloRigidParts},
    {"PELZOSPHERES", PelzoSpheres},
    {"SPAWNMASK", SpawnMask},
    {"DEATHVFX", NameField<&CreatureDef::DeathVfxName>},
    {"DEATHSFX", NameField<&CreatureDef::DeathSfxName>},
    {"HITSFX", NameField<&CreatureDef::HitSfxName>},
    {"MUTTERSFX", NameField<&CreatureDef::MutterSfxName>},
    {"BOUNCESFX", NameField<&CreatureDef::BounceSfxName>},
    {"ATTACK", AttackLine},
    {"CHARGEATTACK", ChargeAttackLine},
    {"GLASS", Glass},
    {"JUMPANIM", JumpAnim},
    {"MOVE", KindField<CreatureMoveFns, CreatureMoveFnCount, &CreatureDef::MoveFn>},
    {"MOVEANIM", KindField<CreatureMoveAnimFns, CreatureMoveAnimFnCount, &CreatureDef::MoveAnimFn>},
    {"EDGECOLLISION", [](ZoFPar *) { D().EdgeCollision = 1; }},
    {"SUSPENDDIST", SuspendDist},
    {"NOSHOCKWAVEIMPULSE", [](ZoFPar *) { D().Flags |= CDEF_NOSHOCKWAVEIMPULSE; }},
    {"ABILITYTARGET", [](ZoFPar *) { D().Flags |= CDEF_ABILITYTARGET; }},
    {"AUTOZIDIRUVEDOFFPATH", AutoZidiruved},
    {"ENDCREATURE", EndCreature},
    {nullptr, nullptr},
};

} // namespace

// Names that FUNC accepts. The row count is kept by hand in CreatureAttackFnCount below: too small
// hides the last rows, too large makes FindKindRow read past the end.
const CreatureAttackRow CreatureAttackFns[] = {
    {"DefaultAttack", &Creature::DefaultAttack},
    {"VenomAttack", &Creature::VenomAttack},
    {"BrenmothSpinnerAttack", &Creature::BrenmothSpinnerAttack},
    {"GerruxDunRapidAttack", &Creature::GerruxDunRapidAttack},
    {"ThrenixMeleeAttack", &Creature::ThrenixMeleeAttack},
    {"MordeshSlamAttack", &Creature::MordeshSlamAttack},
    {"GrenadeAttack", &Creature::GrenadeAttack},
    {"DravoMortarAttack", &Creature::DravoMortarAttack},
    {"OstruneRayAttack", &Creature::OstruneRayAttack},
};
const int CreatureAttackFnCount = 9;
// As with the attacks, row 0 is the default and the count below must follow the rows.
const CreatureKindRow CreatureMoveFns[] = {
    {"DefaultMove", &Creature::DefaultMove}, {"NewMove", &Creature::NewMove},
    {"ThrenixMove", &Creature::ThrenixMove}, {"FlyingMove", &Creature::FlyingMove},
    {"SulvaneMove", &Creature::SulvaneMove}, {"SkarelDunMove", &Creature::SkarelDunMove},
    {"YastrelMove", &Creature::YastrelMove},
};
const int CreatureMoveFnCount = 7;
const CreatureKindRow CreatureMoveAnimFns[] = {
    {"DefaultMoveAnim", &Creature::DefaultMoveAnim},
    {"ThrenixMoveAnim", &Creature::ThrenixMoveAnim},
    {"WexmarDunMoveAnim", &Creature::WexmarDunMoveAnim},
    {"SkarelDunMoveAnim", &Creature::SkarelDunMoveAnim},
    {"SulvaneMoveAnim", &Creature::SulvaneMoveAnim},
    {"YastrelMoveAnim", &Creature::YastrelMoveAnim},
};
const int CreatureMoveAnimFnCount = 6;

// Only empties the list; the records it pointed to are not freed.
void CreatureDataList::Init() {
    for (CreatureDef *&d : defs)
        d = nullptr;
    count = 0;
    jumpFlag = dontDrawGunFlag = -1;
    objectPois = nullptr;
}

// Keeps the rule that a definition's id equals its index. Records are only appended, so an id
// stays valid until Init.
void CreatureDataList::Add(CreatureDef *def) {
    if (count >= MAXCREATUREDEFS) {
        ZO_ERROR("Too many creature definitions: at most %d", MAXCREATUREDEFS);
        return;
    }
    def->Id = count;
    def->remapFamily = -1;
    def->remapDifficulty = 0;
    defs[count++] = def;
}

// A linear search that returns the first match, so a later definition of the same name is not
// reached by name.
int CreatureDataList::IndexByName(const char *name) const {
    if (!name)
        return -1;
    for (int i = 0; i < count; i++)
        if (defs[i]->Name && ZoStrICmp(defs[i]->Name, name) == 0)
            return i;
    return -1;
}

CreatureDef *CreatureDataList::FindByName(const char *name) const {
    const int i = IndexByName(name);
    return i >= 0 ? defs[i] : nullptr;
}

// Names given by the difficulty remap, such as a family name followed by " Easy" or " Hard", are
// tried first and give the id of the definition they stand for. Only then is the name looked up
// among the definitions.
int CreatureDataList::FindIdByName(const char *name) const {
    if (!name)
        return -1;
    for (int g = 0; g < 3; g++)
        for (int s = 0; s < 2; s++) {
            const char *slot = GameSys.remapNames[g][s];
            CreatureDef *def = GameSys.remapByDigit[g][s];
            if (slot && def && ZoStrICmp(slot, name) == 0)
                return def->Id;
        }
    const int i = IndexByName(name);
    // Checks the rule that Add sets up, that the id equals the place in the list.
    if (i >= 0 && defs[i]->Id != i)
        ZO_ERROR("CDATA id miss match");
    return i;
}

CreatureDef *CreatureDataList::Get(int id) const {
    return id >= 0 && id < count ? defs[id] : nullptr;
}

void ReadCreatureBlock(ZoFPar *parser) {
    CreatureDataList *list = CurrentCreatureDataList;
    // Tested before the allocation, so a full list costs no memory. On this return and the next no
    // table is pushed, so the lines that follow are not read as a creature's.
    if (list->count >= MAXCREATUREDEFS) {
        ZO_ERROR("Too many creature definitions: at most %d", MAXCREATUREDEFS);
        return;
    }
    auto *def = static_cast<CreatureDef *>(AllocMem16(sizeof(CreatureDef)));
    if (!def)
        return;
    // SetDefaults relies on this: fields it does not mention, such as the counts, the flags and
    // CharDef, start at zero.
    std::memset(static_cast<void *>(def), 0, sizeof *def);
    SetDefaults(*def);
    // The definition is in the list before its lines are read, so it can be found while still half
    // filled, under the name "default" until CHARACTER gives it one.
    list->Add(def);
    Data.current = def;
    CreatureSoundsRead.count = 0; // the sounds of its characters collect afresh
    ZoFParPushCommands(parser, kBlockTable);
}

int CreatureAnimKindByName(const char *name) {
    if (!name)
        return -1;
    for (int k = 0; k < CREATURE_ANIM_KINDS; k++)
        if (ZoStrICmp(kAnimKinds[k].name, name) == 0)
            return k;
    return -1;
}

int CreatureAnimKindPriority(int kind) {
    return kind >= 0 && kind < CREATURE_ANIM_KINDS ? kAnimKinds[kind].priority : 0;
}

const char *CreatureAnimKindName(int kind) {
    return kind >= 0 && kind < CREATURE_ANIM_KINDS ? kAnimKinds[kind].name : nullptr;
}

CreatureDef *CreatureDataCurrent() {
    return Data.current;
}

// The list pointer is set back as well, so the next CREATURE block goes into CreatureDefs whatever
// it pointed to before.
void CreatureDataReset() {
    CreatureDefs.Init();
    CurrentCreatureDataList = &CreatureDefs;
    Data = CreatureDataState{};
}

// CREATURE name on a LEVEL line: the level's next creature, unless the
// name is unknown or one of the difficulty remap's.
void CreatureLevelLine(ZoFPar *p) {
    if (GameSys.aiOff)
        return;
    LevelRecord &l = Level.record;
    const char *word = CfgNextWord(p);
    CreatureDef *def = CreatureDefs.FindDef(word);
    // A missing word also ends here, because the lookup returns null for a null name.
    if (!def) {
        ZO_DEBUGMSG("Unknown creature type %s in level %s", word ? word : "", l.name ? l.name : "");
        return;
    }
    // remapFamily is set by CreatureRemapLine, so the remap lines must have been read before the
    // level's for this test to hold such creatures back.
    if (def->remapFamily != -1)
        return;
    if (l.creatureCount >= LEVEL_CREATURES) {
        ZO_WARNING("Too many creatures in level %s: %s left out", l.name ? l.name : "", def->Name);
        return;
    }
    // Repeats are not filtered: a creature named twice takes two entries.
    l.creatures[l.creatureCount++] = def;
}

// CREATUREREMAP family name...: the remap's easy and hard definitions of
// the family, by the digit each name starts with.
void CreatureRemapLine(ZoFPar *p) {
    const char *familyWord = CfgNextWord(p);
    const int family = familyWord ? NameTableGetId(CreatureFamilyNames, familyWord) : -1;
    // A family whose permCharacterMem is 0 is skipped whole, so its definitions keep remapFamily
    // -1 and CreatureLevelLine still accepts them.
    if (family < 0 || GameSys.permCharacterMem[family] == 0)
        return;
    char familyName[32];
    // Copied because the parser reads further words before the family name is used for the labels.
    ZoStrNCpy(familyName, familyWord, sizeof familyName);
    // The slot follows the position of the word on the line; a skipped word leaves its place in
    // remapDefs untouched instead of moving the later ones up.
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
        // For a name starting with "2" the difference is 1, hard. An empty name gives a negative
        // number and is rejected here too.
        if (difficulty < 0 || difficulty > 1) {
            ZO_WARNING("Remap creature %s is neither easy nor hard", def->Name);
            continue;
        }
        GameSys.remapDefs[family][slot] = def;
        def->remapFamily = family;
        def->remapDifficulty = difficulty;
        // One definition per family and difficulty: a later name with the same digit replaces the
        // earlier one here, though both stay in remapDefs.
        GameSys.remapByDigit[family][difficulty] = def;
        char label[48];
        std::snprintf(label, sizeof label, difficulty == 1 ? "%s Hard" : "%s Easy", familyName);
        // The label is built in a local buffer, so a pooled copy is kept. FindIdByName compares
        // against it.
        GameSys.remapNames[family][difficulty] = CfgPoolStrDup(label);
    }
}
