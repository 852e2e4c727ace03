// The LEVEL section: each LEVEL keyword clears the one level record and the
// section's lines fill it again. Every index and count the file gives is
// checked against the record's room; a line past it is refused with a
// warning and changes nothing.
#include "lev.h"

#include <cstring>

#include "bulletdef.h"
#include "gamesys.h"
#include "levcontrol.h"
#include "levcutscene.h"
#include "readcfg.h"
#include "support.h"
#include "zoerror.h"
#include "zofpar.h"
#include "zorndr.h"
#include "zostring.h"

// Reads one level's settings into a single shared record and passes its lights to the renderer.
// LevelOpen starts a level: it clears the record, writes the defaults and pushes the section's
// commands; the handlers then fill the record line by line, with Level.currentLights carrying the
// chosen light set from LIGHTS to ENDLIGHTS. EndLevel derives the values that depend on several
// lines and pops the commands. LevelApplyLights can run with or without a level, since it falls
// back to DefaultLightSet.
LevelState Level;

// Unlike LevelOpen, which clears the record and writes defaults for a new level, this leaves no
// level at all: levelRead is 0 and the record is all zero. controlHeads and currentLights can
// point into the record, so they are dropped with it.
void LevelReset() {
    ControlsReset();
    CutScenesReset();
    std::memset(&Level.record, 0, sizeof Level.record);
    Level.levelRead = 0;
    Level.progress = 0;
    Level.controlHeads = nullptr;
    Level.currentLights = nullptr;
    Level.world = nullptr;
}

// The specular vector is stored already scaled: direction 0 is of unit length and -0.219 x 1.2 =
// -0.2628. LevelApplyLights uses this set without passing through EndLevel, so a change to
// direction 0 or to the 1.2 must be carried into the specular by hand. The second and third lights
// are black.
const LightSet DefaultLightSet = {
    {{1.5f, 1.5f, 1.5f}, {0, 0, 0}, {0, 0, 0}},
    {-0.2628f, 0.8496f, -0.8052f},
    {{-0.219f, 0.708f, -0.671f}, {0, 1, 0}, {0, 0, 1}},
    {1, 1, 1},
    0,
    1.2f,
};

namespace {

LevelRecord &L() {
    return Level.record;
}

const NameTableRow kTintModes[] = {{1, "MOD"},     {2, "ADD"},    {3, "SUB"},
                                   {4, "LIGHTEN"}, {5, "DARKEN"}, {-1, nullptr}};

// A light index of a LIGHTS line: 0 to 2, else the line is refused.
int LightIndex(ZoFPar *p) {
    const int i = ZoFParGetInt(p);
    if (i < 0 || i > 2) {
        ZO_WARNING("Light index %d out of range", i);
        return -1;
    }
    return i;
}

// Colours come in with a scale of 1/128, so 128 in the file is 1.0 and 192 is 1.5; directions use
// 1 and are kept as written.
void ReadVec3(ZoFPar *p, float *out, float scale) {
    for (int k = 0; k < 3; k++)
        out[k] = ZoFParGetFloat(p) * scale;
}

// Each handler tests currentLights because LIGHTS pushes this table for a set it does not know as
// well; the lines of such a block are then taken and dropped until ENDLIGHTS.
const ZoFParCommand kLightsTable[] = {
    {"AMBIENT",
     [](ZoFPar *p) {
         if (Level.currentLights)
             ReadVec3(p, Level.currentLights->ambient, 1.0f / 128);
     }},
    {"COLOUR",
     [](ZoFPar *p) {
         if (!Level.currentLights)
             return;
         const int i = LightIndex(p);
         if (i >= 0)
             ReadVec3(p, Level.currentLights->colour[i], 1.0f / 128);
     }},
    {"DIRECTION",
     [](ZoFPar *p) {
         if (!Level.currentLights)
             return;
         const int i = LightIndex(p);
         if (i >= 0)
             ReadVec3(p, Level.currentLights->direction[i], 1.0f);
     }},
    {"SPECULAR",
     [](ZoFPar *p) {
         if (Level.currentLights)
             Level.currentLights->specularScale = ZoFParGetFloat(p);
     }},
    {"ENDLIGHTS",
     [](ZoFPar *p) {
         Level.currentLights = nullptr;
         ZoFParPopCommands(p);
     }},
    {nullptr, nullptr},
};

// STARTMASK [checkpoint] hero ...
void StartMask(ZoFPar *p) {
    LevelRecord &l = L();
    const char *word = CfgNextWord(p);
    int i = 0;
    // Ten characters are compared, so a name such as CheckPoint3 matches too, and the whole word
    // is kept as the checkpoint's name. A line without one fills slot 0, the level's own start;
    // LevelOpen sets startCount to 1 so that checkpoints begin at slot 1.
    if (word && ZoStrNICmp(word, "CheckPoint", 10) == 0) {
        if (l.startCount >= LEVEL_STARTS) {
            ZO_ERROR("Too Many Checkpoint Mask inits");
            return;
        }
        i = l.startCount;
        l.startCheckpoint[i] = CfgPoolStrDup(word);
        word = CfgNextWord(p);
    } else {
        l.startCheckpoint[0] = nullptr;
    }
    l.startHeroMask[i] = 0;
    // The mask loses the order of the names, so the first known hero is kept apart. Ids 5 then 2
    // give mask 0x24 and first hero 5; unknown names are skipped.
    l.startFirstHero[i] = -1;
    for (; word; word = CfgNextWord(p)) {
        const int id = NameTableGetId(CharacterKindNames, word);
        if (id < 0)
            continue;
        l.startHeroMask[i] |= 1u << (id & 31);
        if (l.startFirstHero[i] == -1)
            l.startFirstHero[i] = id;
    }
    // Slot 0 is counted from the start, so a repeated plain line replaces it without raising the
    // count.
    if (i != 0)
        l.startCount++;
}

// The closing area "End" needs the last slot.
void CreatureArea(ZoFPar *p) {
    if (GameSys.aiOff)
        return;
    LevelRecord &l = L();
    if (l.areaCount >= LEVEL_AREAS - 1) {
        ZO_WARNING("Too many creature areas in level %s", l.name ? l.name : "");
        return;
    }
    ZoFParGetWord(p);
    l.areaNames[l.areaCount] = DataPoolStrDup(p->word);
    // An area holds the creatures from its own first index up to the next area's. With areas
    // opened at counts 0 and 5 and a final count of 12, they hold 0 to 4 and 5 to 11.
    l.areaFirst[l.areaCount] = l.creatureCount;
    l.areaCount++;
}

void Radar(ZoFPar *p) {
    LevelRecord &l = L();
    // Names start at slot 1, leaving slot 0 without one. A second RADAR line starts over, and
    // words past the last slot are dropped.
    l.radarCount = 1;
    for (const char *word = CfgNextWord(p); word && l.radarCount < LEVEL_RADARS;
         word = CfgNextWord(p))
        l.radarNames[l.radarCount++] = CfgPoolStrDup(word);
}

void TintColourRead(ZoFPar *p) {
    LevelRecord &l = L();
    TintColour *c = nullptr;
    // A null name marks a free slot, so the colours fill in file order; once all are named,
    // further lines are dropped.
    for (TintColour &t : l.tintColours)
        if (!t.name) {
            c = &t;
            break;
        }
    if (!c)
        return;
    ZoFParGetWord(p);
    // The name is copied before the mode is read, because the next ZoFParGetWord refills p->word.
    c->name = CfgPoolStrDup(p->word);
    uint32_t rgba = 0;
    // The first number goes into the lowest byte: 255 128 0 255 gives 0xFF0080FF.
    for (int k = 0; k < 4; k++)
        rgba |= (static_cast<uint32_t>(ZoFParGetInt(p)) & 0xFF) << (8 * k);
    c->rgba = rgba;
    ZoFParGetWord(p);
    const int mode = NameTableGetId(kTintModes, p->word);
    if (mode > 0)
        c->mode = mode;
    // An intensity already in place, put there by an earlier BURNOUT line, wins over the one on
    // this line.
    if (c->intensity == 0)
        c->intensity = ZoFParGetFloat(p);
}

void TintSplineRead(ZoFPar *p) {
    const int index = ZoFParGetInt(p);
    // An index of -1 skips the line without a warning.
    if (index == -1)
        return;
    if (index < 0 || index >= LEVEL_TINTSPLINES) {
        ZO_WARNING("Tint spline %d out of range", index);
        return;
    }
    TintSpline &s = L().tintSplines[index];
    ZoFParGetWord(p);
    s.splineName = CfgPoolStrDup(p->word);
    int slot = 0;
    for (const char *word = CfgNextWord(p); word; word = CfgNextWord(p)) {
        if (slot >= LEVEL_TINTSPLINE_COLOURS) {
            ZO_WARNING("Tint spline %d: more than %d colours", index, LEVEL_TINTSPLINE_COLOURS);
            break;
        }
        // Names are looked up at once among the colours read so far, so TINT_COLOUR lines must
        // come before the splines that use them.
        s.colours[slot++] = LevelLastNamed(L().tintColours, word);
    }
}

void ExtraThing(ZoFPar *p) {
    LevelRecord &l = L();
    if (l.extraThingCount >= LEVEL_EXTRATHINGS)
        return;
    ZoFParGetWord(p);
    l.extraThingNames[l.extraThingCount] = DataPoolStrDup(p->word);
    l.extraThingValues[l.extraThingCount] = ZoFParGetInt(p);
    l.extraThingCount++;
}

void Burnout(ZoFPar *p) {
    LevelRecord &l = L();
    l.burnoutIntensity = ZoFParGetFloat(p);
    // Seeds the first tint colour while it is still unnamed; once a TINT_COLOUR line has claimed
    // that slot, a later BURNOUT leaves it alone.
    if (!l.tintColours[0].name)
        l.tintColours[0].intensity = l.burnoutIntensity;
}

void EndLevel(ZoFPar *p) {
    LevelRecord &l = L();
    for (LightSet &set : l.lightSets) {
        const float *d = set.direction[0];
        // The specular follows light 0 when all three components are non-zero; otherwise it keeps
        // its earlier value. Normalising first makes specularScale alone set its length.
        if (d[0] != 0 && d[1] != 0 && d[2] != 0) {
            ZoVec v{d[0], d[1], d[2]};
            ZoVecNormalise(&v, &v);
            set.specular[0] = v.x;
            set.specular[1] = v.y;
            set.specular[2] = v.z;
        }
        for (float &s : set.specular)
            s *= set.specularScale;
    }
    // An empty mask in slot 0, from no STARTMASK line or from one with no known hero, becomes
    // every hero. Checkpoint masks are left as read.
    if (l.startHeroMask[0] == 0)
        l.startHeroMask[0] = 0xFFFFFFFFu;
    // Closes the last area's creature range. areaCount is not raised, so "End" is not counted as
    // an area. The name is a literal among pool strings, so area names must not be freed one by
    // one.
    l.areaNames[l.areaCount] = "End";
    l.areaFirst[l.areaCount] = l.creatureCount;
    ZoFParPopCommands(p);
}

void Ignore(ZoFPar *) {}

} // namespace

// Rows with Ignore keep a keyword known while its values go unused. TINTCOLOUR is one of them;
// TINT_COLOUR, with the underscore, is the row that fills a colour.
const ZoFParCommand CfgLevelRows[] = {
    {"STATUS", [](ZoFPar *p) { ZoFParGetWord(p); }},
    {"PATH",
     [](ZoFPar *p) {
         ZoFParGetWord(p);
         L().path = DataPoolStrDup(p->word);
     }},
    {"SCENE",
     [](ZoFPar *p) {
         ZoFParGetWord(p);
         L().sceneName = DataPoolStrDup(p->word);
     }},
    {"RADAR", Radar},
    {"CONTROL", LevelControlOpen},
    {"STARTMASK", StartMask},
    {"NEWAMA",
     [](ZoFPar *p) {
         ZoFParGetWord(p);
         L().newHero = NameTableGetId(CharacterKindNames, p->word);
     }},
    {"STARTPOS",
     [](ZoFPar *p) {
         L().startPos.x = ZoFParGetFloat(p);
         L().startPos.y = ZoFParGetFloat(p);
         L().startPos.z = ZoFParGetFloat(p);
     }},
    {"LIGHTS",
     [](ZoFPar *p) {
         ZoFParGetWord(p);
         Level.currentLights = ZoStrICmp(p->word, "SCENE") == 0 ? &L().lightSets[0] : nullptr;
         ZoFParPushCommands(p, kLightsTable);
     }},
    {"SKIES",
     [](ZoFPar *p) {
         // The first number is read just to step past it; the second is the sky dome.
         ZoFParGetInt(p);
         L().skyDome = static_cast<int16_t>(ZoFParGetInt(p));
     }},
    {"FOG", [](ZoFPar *p) { L().fog = ZoFParGetFloat(p); }},
    {"FOGCOLOUR",
     [](ZoFPar *p) {
         uint32_t c = 0;
         for (int k = 0; k < 4; k++)
             c |= (static_cast<uint32_t>(ZoFParGetInt(p)) & 0xFF) << (8 * k);
         L().fogColour = c;
     }},
    {"FOGNEAR", [](ZoFPar *p) { L().fogNear = ZoFParGetFloat(p); }},
    {"RAIN", [](ZoFPar *p) { L().rain = ZoFParGetFloat(p); }},
    {"FOGFAR", [](ZoFPar *p) { L().fogFar = ZoFParGetFloat(p); }},
    {"TINT", Ignore},
    {"TINTCOLOUR", Ignore},
    {"TINTMODE", Ignore},
    {"TINTSPLINE", TintSplineRead},
    {"TINT_COLOUR", TintColourRead},
    {"DAY_NIGHT",
     [](ZoFPar *p) {
         for (float &f : L().dayNight)
             f = ZoFParGetFloat(p);
     }},
    {"FARPLANE", Ignore},
    {"BURNOUT", Burnout},
    {"BURNOUTINTENSITY", Burnout},
    {"BURNOUTTHRESHOLD", [](ZoFPar *p) { L().burnoutThreshold = ZoFParGetFloat(p); }},
    {"BURNOUTFLARE", Ignore},
    {"ENDLEVEL", EndLevel},
    {"ENVBRIGHT", Ignore},
    {"INTENVBRIGHT", Ignore},
    {"BITDEPTH", [](ZoFPar *p) { L().bitDepth = ZoFParGetInt(p) == 32 ? 32 : 16; }},
    {"EXTRATHING", ExtraThing},
    {"PELZOS", [](ZoFPar *p) { L().pelzos = ZoFParGetInt(p); }},
    {"CHARMEM_PS2",
     [](ZoFPar *p) {
         // Values under 100 count as megabytes and others as bytes: 1.5 gives 1572864, while
         // 200000 stays 200000. The clamp comes before the store because the product may not fit
         // an integer.
         const float f = ZoFParGetFloat(p);
         L().charMemBytes = CfgClampInt(f < 100 ? f * 1048576.0f : f, "CHARMEM_PS2");
     }},
    {"CREATUREAREA", CreatureArea},
    {"GSCENE", CutSceneReadGScene},
    {"CUTSCENE", CutSceneReadCutScene},
    {"GUISCRIPT",
     [](ZoFPar *p) {
         ZoFParGetWord(p);
         L().guiScript = DataPoolStrDup(p->word);
     }},
    {nullptr, nullptr},
};

// Periods start at -1, not 0, so a period never set can be told from one of 0.
void AmbientReset(LevelRecord *level) {
    std::memset(level->ambientAreas, 0, sizeof level->ambientAreas);
    std::memset(level->ambientSounds, 0, sizeof level->ambientSounds);
    for (AmbientSound &s : level->ambientSounds)
        s.periodMin = s.periodMax = -1;
}

void LevelOpen(ZoFPar *parser) {
    LevelRecord &l = L();
    // The clear must come before the defaults below, which are the fields where zero would be a
    // real value or a wrong start, such as index -1 for no sky dome or hero.
    std::memset(&l, 0, sizeof l);
    l.bitDepth = 32;
    l.skyDome = -1;
    l.newHero = -1;
    l.startCount = 1;
    l.areaNames[0] = "Common";
    l.areaFirst[0] = 0;
    l.areaCount = 1;
    l.fallOutHeight = -500.0f;
    l.pelzos = 3000;
    CfgPoolAlignTop(16);
    for (TintColour &t : l.tintColours) {
        t.rgba = 0xFFFFFFFFu;
        t.mode = -1;
    }
    for (TintSpline &s : l.tintSplines)
        for (float &f : s.run)
            f = -1.0f;
    AmbientReset(&l);
    Level.controlHeads = &l.controlLists;
    Level.progress = 0;
    Level.currentLights = nullptr;
    Level.levelRead = 1;
    ZoFParPushCommands(parser, CfgSectionTable("LEVEL"));
    ZoFParGetWord(parser);
    // The level's name is still on the LEVEL line, so it is read here and not by a row of the
    // pushed table.
    l.name = DataPoolStrDup(parser->word);
    for (LightSet &set : l.lightSets)
        set = DefaultLightSet;
}

void LevelApplyLights() {
    const LightSet &s = LevelWorld ? LevelWorld->lightSets[0] : DefaultLightSet;
    ZoRndrSetDirLights(s.direction[0], s.colour[0], s.direction[1], s.colour[1], s.direction[2],
                       s.colour[2]);
    ZoRndrSetAmbient(s.ambient);
    const ZoVec specular{s.specular[0], s.specular[1], s.specular[2]};
    ZoRndrSetSpecular(&specular, nullptr);
}
