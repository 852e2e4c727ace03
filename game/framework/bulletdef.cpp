// Bullet definitions. "WEAPONSTUFF" pushes the section table; each "BULLET"
// takes the next record of the fixed table, fills it with the defaults and
// pushes the block table until "END", which works out the damage fall-off.
// Every keyword reads its values from its own line.
#include "bulletdef.h"

#include <cfloat>
#include <cstring>
#include <initializer_list>

#include "gameapi/gamelib/debris.h"
#include "readcfg.h"
#include "zoerror.h"
#include "zostring.h"

// Fills a fixed array of bullet records from parser keywords and finds a record by its name. All
// handlers share BulletDefs, where count tells how many records are taken and current points at
// the one being filled. Control follows the parser's stack of command tables: the BULLET handler
// claims a record and sets current before it pushes the block table, the block's handlers write
// through D(), and END completes the record, pops the table and clears current. Effects and sounds
// stay as names here, with their ids at -1.
BulletDefState BulletDefs;

void BulletDefsReset() {
    std::memset(static_cast<void *>(&BulletDefs), 0, sizeof BulletDefs);
}

// The ids are bit masks, so several names can be combined by OR. "Boss" covers two bits, 0x80000
// and the 0x20000 of "Ai", so a test for "Ai" also matches a boss mask. The row with id -1 ends
// the table.
const NameTableRow DamageFlagNames[] = {
    {0x1, "Red"},
    {0x2, "Blue"},
    {0x4, "Green"},
    {0x8, "White"},
    {0x10, "Brown"},
    {0x20, "Black"},
    {0x40, "Generic"},
    {0x80, "Gold"},
    {0x100, "VorsekRed"},
    {0x200, "VorsekBlue"},
    {0x400, "VorsekGreen"},
    {0x800, "VorsekWhite"},
    {0x1000, "VorsekBrown"},
    {0x2000, "VorsekBlack"},
    {0x4000, "Vorsek7th"},
    {0x20000, "Ai"},
    {0x40000, "Player"},
    {0xA0000, "Boss"},
    {0x100000, "Kelo"},
    {0x200000, "Freeze"},
    {0x400000, "Makebounce"},
    {0x800000, "Blowback"},
    {-1, nullptr},
};

// Two names share id 6; a lookup by id finds "Vorsek" first.
const NameTableRow CharacterKindNames[] = {
    {0, "Red"},          {1, "Blue"},         {2, "Green"},        {3, "White"},
    {4, "Brown"},        {5, "Black"},        {7, "Gold"},         {8, "VorsekRed"},
    {9, "VorsekBlue"},   {10, "VorsekGreen"}, {11, "VorsekWhite"}, {12, "VorsekBrown"},
    {13, "VorsekBlack"}, {14, "Vorsek7th"},   {6, "Vorsek"},       {15, "VorsekGold"},
    {6, "Boss"},         {-1, nullptr},
};

const NameTableRow BulletMotionNames[] = {
    {BULLET_MOTION_GRENADE, "GrenadeType1"},
    {BULLET_MOTION_SWORD, "HollastSword"},
    {-1, nullptr},
};

const NameTableRow BulletDetonateModeNames[] = {
    {BULLET_DETONATE_CONTACT, "Contact"},
    {BULLET_DETONATE_TIME, "Time"},
    {BULLET_DETONATE_NONE, "None"},
    {-1, nullptr},
};

namespace {

// A full turn is 65536 units, so 90 degrees becomes 16384; with the factor of 182 below it becomes
// 16380.
constexpr float kDegreesToAngle = 65536.0f / 360.0f;
constexpr float kErraticDegreesToAngle = 182.0f; // the corkscrew's own, coarser factor

// Valid only between BULLET and END, because current is null once a block has closed.
BulletDef &D() {
    return *BulletDefs.current;
}

// The next word of the line, or "" at its end.
const char *WordOrEmpty(ZoFPar *p) {
    // Callers hand the result straight to string copies and name lookups, so the null at the end
    // of a line is replaced here once for all of them.
    const char *w = CfgNextWord(p);
    return w ? w : "";
}

const char *PoolWord(ZoFPar *p) {
    return CfgPoolStrDup(WordOrEmpty(p));
}

// The member is a template argument, so each instance is a plain function that fits a row of the
// command table without a handler written by hand.
template <const char *BulletDef::*F> void NameField(ZoFPar *p) {
    D().*F = PoolWord(p);
}

template <float BulletDef::*F> void FloatField(ZoFPar *p) {
    D().*F = ZoFParGetFloat(p);
}

void FloatArray4(ZoFPar *p, float *out) {
    for (int i = 0; i < 4; i++)
        out[i] = ZoFParGetFloat(p);
}

// Every handler below runs only inside an open block, since the block table
// is pushed by "BULLET" and popped by "END".
void EndBulletBlock(ZoFPar *p) {
    // The fall-off is worked out at END so that DAMAGE, DAMAGEATRANGE and RANGE may come in any
    // order. Damage 25, 5 at range and a range of 50 give (25 - 5) / 50 = 0.4 per unit of
    // distance. The default DamageAtRange of -1 skips this and leaves the fall-off at 0, and the
    // range test prevents a division by zero.
    BulletDef &d = D();
    if (d.DamageAtRange >= 0.0f && d.Range > 0.0f)
        d.DamageFalloff = (d.Damage - d.DamageAtRange) / d.Range;
    ZoFParPopCommands(p);
    BulletDefs.current = nullptr;
}

// Each PARTICLE line appends one name. Once BULLET_PARTICLES names are stored, the word is still
// read from the line but not kept.
void Particle(ZoFPar *p) {
    const char *w = WordOrEmpty(p);
    if (D().ParticleCount < BULLET_PARTICLES)
        D().ParticleNames[D().ParticleCount++] = CfgPoolStrDup(w);
}

// Lets a keyword be accepted while its value is read and discarded.
void DropWord(ZoFPar *p) {
    CfgNextWord(p);
}

// The listed names replace the default type rather than add to it: "Red Blue" gives 0x1 | 0x2 = 3,
// and an empty list gives 0. Reading stops at the end of the line or at a word that starts with a
// semicolon.
void DamageType(ZoFPar *p) {
    uint32_t bits = 0;
    for (const char *w = CfgNextWord(p); w && w[0] != ';'; w = CfgNextWord(p)) {
        // An unknown name has to be skipped, since OR-ing its -1 would set all 32 bits.
        const int id = NameTableGetId(DamageFlagNames, w);
        if (id != -1)
            bits |= uint32_t(id);
    }
    D().DamageType = bits;
}

void StepSize(ZoFPar *p) {
    D().StepSize = ZoFParGetFloat(p);
    // A scale of 0 is stored as 1.
    const float scale = ZoFParGetFloat(p);
    D().StepScale = scale == 0.0f ? 1.0f : scale;
}

// The sign is flipped on reading, so 9.8 in the text is stored as -9.8.
void Gravity(ZoFPar *p) {
    D().Gravity = -ZoFParGetFloat(p);
}

// Four integers are packed with the first in the lowest byte: 255 128 0 0 becomes 0x80FF. Each is
// masked to eight bits, so a value of 256 turns into 0 instead of spilling into the next byte.
void LightColour(ZoFPar *p) {
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8)
        colour += (uint32_t(ZoFParGetInt(p)) & 255u) << shift;
    D().LightColour = colour;
}

// The words are tried in the order ADD, MOD, SUB and the first match wins; with no match the mode
// keeps its earlier value.
void LightBlend(ZoFPar *p) {
    char w[ZOFPAR_LINE_SIZE];
    ZoStrNCpy(w, WordOrEmpty(p), sizeof w);
    if (ZoStrIStr(w, "ADD"))
        D().LightBlend = BULLET_LIGHT_ADD;
    else if (ZoStrIStr(w, "MOD"))
        D().LightBlend = BULLET_LIGHT_MOD;
    else if (ZoStrIStr(w, "SUB"))
        D().LightBlend = BULLET_LIGHT_SUB;
}

void Plasma(ZoFPar *p) {
    D().PlasmaName = PoolWord(p);
    D().PlasmaA = ZoFParGetFloat(p);
    D().PlasmaB = ZoFParGetFloat(p);
}

void Electric(ZoFPar *) {
    D().Electric = 1;
}

void Segment(ZoFPar *p) {
    FloatArray4(p, D().Segment);
}

void Beam(ZoFPar *p) {
    FloatArray4(p, D().Beam);
}

void StreamParticle(ZoFPar *p) {
    D().ElectricStreamParticleName = PoolWord(p);
    D().StreamA = ZoFParGetFloat(p);
    D().StreamB = ZoFParGetFloat(p);
    // The conversion to an integer drops any fraction: 45 degrees is exactly 8192, while 1 degree,
    // 182.04 units, becomes 182.
    D().StreamAngleA = int32_t(ZoFParGetFloat(p) * kDegreesToAngle);
    D().StreamAngleB = int32_t(ZoFParGetFloat(p) * kDegreesToAngle);
}

// The line gives two pairs of minimum and maximum, stored as a minimum and a span: 0.2 0.5 is kept
// as 0.2 and 0.3.
void Flicker(ZoFPar *p) {
    float v[4];
    FloatArray4(p, v);
    D().FlickerMin = v[0];
    D().FlickerSpan = v[1] - v[0];
    D().Flicker2Min = v[2];
    D().Flicker2Span = v[3] - v[2];
}

void InstantFire(ZoFPar *) {
    D().InstantFire = 1;
}

void TendrilMtl(ZoFPar *p) {
    D().TendrilMtlName = DataPoolStrDup(WordOrEmpty(p));
    D().TendrilMtlIndex = ZoFParGetInt(p);
}

void Motion(ZoFPar *p) {
    D().Motion = NameTableGetId(BulletMotionNames, WordOrEmpty(p));
}

void Erratic(ZoFPar *p) {
    D().ErraticRadius = ZoFParGetFloat(p);
    D().ErraticAngle = ZoFParGetFloat(p) * kErraticDegreesToAngle;
}

void DetonateMode(ZoFPar *p) {
    D().DetonateMode = NameTableGetId(BulletDetonateModeNames, WordOrEmpty(p));
}

void Kelo(ZoFPar *p) {
    D().KeloKind = ZoFParGetInt(p);
}

void AttachedParticle(ZoFPar *p) {
    D().AttachedParticleName = PoolWord(p);
    D().AttachedParticleOffset = ZoFParGetFloat(p);
}

void GroundHug(ZoFPar *p) {
    D().Flags |= BULLET_FLAG_GROUNDHUG;
    D().GroundHugHeight = ZoFParGetFloat(p);
}

// Keywords inside a block may come in any order, because the handlers write separate fields and
// the one value that combines several is left to END. The null row closes the table.
const ZoFParCommand kBulletTable[] = {
    {"END", EndBulletBlock},
    {"OBJ", NameField<&BulletDef::ObjName>},
    {"PARTICLE", Particle},
    {"HITPARTICLE", NameField<&BulletDef::HitParticleName>},
    {"HITPART", NameField<&BulletDef::HitPartName>},
    {"MUZZLEVFX", NameField<&BulletDef::MuzzleVfxName>},
    {"BULLETVFX", DropWord},
    {"DETONATEVFX", NameField<&BulletDef::DetonateVfxName>},
    {"DETONATESFX", NameField<&BulletDef::DetonateSfxName>},
    {"FIRESFX", NameField<&BulletDef::FireSfxName>},
    {"ONSFX", NameField<&BulletDef::OnSfxName>},
    {"OFFSFX", NameField<&BulletDef::OffSfxName>},
    {"BOUNCESFX", NameField<&BulletDef::BounceSfxName>},
    {"SPEED", FloatField<&BulletDef::Speed>},
    {"RANGE", FloatField<&BulletDef::Range>},
    {"DAMAGE", FloatField<&BulletDef::Damage>},
    {"DAMAGEATRANGE", FloatField<&BulletDef::DamageAtRange>},
    {"DAMAGETYPE", DamageType},
    {"STEPSIZE", StepSize},
    {"GRAVITY", Gravity},
    {"IMPULSESTRENGTH", FloatField<&BulletDef::ImpulseStrength>},
    {"RECOILIMPULSE", FloatField<&BulletDef::RecoilImpulse>},
    {"SHOCKWAVE", NameField<&BulletDef::ShockwaveName>},
    {"LIGHTRADIUS", FloatField<&BulletDef::LightRadius>},
    {"LIGHTCOLOUR", LightColour},
    {"LIGHTBLEND", LightBlend},
    {"PLASMA", Plasma},
    {"ELECTRIC", Electric},
    {"ELECTRICSEGMENT", Segment},
    {"ELECTRICBEAM", Beam},
    {"ELECTRICSTREAMPARTICLE", StreamParticle},
    {"ELECTRICSTREAMVFX", NameField<&BulletDef::ElectricStreamVfxName>},
    {"ELECTRICFLICKER", Flicker},
    {"INSTANTFIRE", InstantFire},
    {"TENDRILMTL", TendrilMtl},
    {"MOTION", Motion},
    {"ERRATIC", Erratic},
    {"DETONATEMODE", DetonateMode},
    {"KELO", Kelo},
    {"ATTACHEDPARTICLE", AttachedParticle},
    {"GROUNDHUG", GroundHug},
    {nullptr, nullptr},
};

} // namespace

// Clears the record first, then sets the fields whose default is not zero, so a field added to
// BulletDef starts at zero unless it is given a value here.
void BulletDefInit(BulletDef *def) {
    std::memset(static_cast<void *>(def), 0, sizeof *def);
    BulletDef &d = *def;
    d.Range = 50.0f;
    d.Damage = 25.0f;
    // A negative value marks the damage at range as not given, which END reads as no fall-off.
    d.DamageAtRange = -1.0f;
    d.DamageType = 0x40;
    const float segment[4] = {0.5f, 1.0f, 0.003f, 0.2f};
    const float beam[4] = {1.1f, 0.5f, 0.8f, 0.2f};
    for (int i = 0; i < 4; i++) {
        d.Segment[i] = segment[i];
        d.Beam[i] = beam[i];
    }
    d.FlickerMin = FLT_MAX;
    d.PlasmaA = d.PlasmaB = 1.0f;
    d.Motion = BULLET_MOTION_STRAIGHT;
    // Nothing is bound until a level's weapon manager resolves the names.
    for (int32_t &type : d.ParticleTypes)
        type = -1;
    for (int32_t *id :
         {&d.ElectricStreamVfx, &d.ElectricStreamParticleType, &d.HitParticleType, &d.HitPartType,
          &d.MuzzleVfx, &d.DetonateVfx, &d.DetonateSfx, &d.FireSfx, &d.OnSfx, &d.OffSfx,
          &d.BounceSfx, &d.ShockwaveType, &d.TendrilMtlSlot, &d.AttachedParticleType, &d.PlasmaVfx})
        *id = -1;
}

namespace {

void ReadBulletBlock(ZoFPar *parser) {
    // The check comes before the index is used and count is raised, so a full table is not written
    // past its end and current is left alone.
    if (BulletDefs.count >= MAX_BULLET_DEFS) {
        ZO_ERROR("Too many Bullet Defs");
        return;
    }
    BulletDef &d = BulletDefs.defs[BulletDefs.count++];
    BulletDefInit(&d);
    BulletDefs.current = &d;
    d.Name = PoolWord(parser);
    // Pushed only after current points at an initialised record, since the handlers in this table
    // write through it without a null test.
    ZoFParPushCommands(parser, kBulletTable);
    CfgNextWord(parser);
}

// This table lies beneath the block table on the parser's stack, so when END pops that one, BULLET
// and ENDWEAPONSTUFF are recognised again.
const ZoFParCommand kWeaponStuffTable[] = {
    {"ENDWEAPONSTUFF", [](ZoFPar *p) { ZoFParPopCommands(p); }},
    {"BULLET", ReadBulletBlock},
    {nullptr, nullptr},
};

} // namespace

void ReadWeaponStuffSection(ZoFPar *parser) {
    ZoFParPushCommands(parser, kWeaponStuffTable);
    CfgNextWord(parser);
}

// The comparison ignores case, and of two records with the same name the earlier is found. A null
// or unknown name yields 0, which is also the index of the first definition, so the result alone
// does not tell a caller whether the name was found.
int BulletDefsFind(const char *name) {
    if (!name)
        return 0;
    for (int i = 0; i < BulletDefs.count; i++)
        if (BulletDefs.defs[i].Name && ZoStrICmp(BulletDefs.defs[i].Name, name) == 0)
            return i;
    return 0;
}
