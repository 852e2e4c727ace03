// The CONTROL section of a LEVEL section. Each definition is a record taken
// from the configuration pool and put at the head of its list of the level
// record; its block's keywords fill it. PROGRESS lines number the level's
// progress steps 1, 2, 3 ... in file order across every kind.
#include "levcontrol.h"

#include <cstring>

#include "bulletdef.h"
#include "lev.h"
#include "readcfg.h"
#include "support.h"
#include "zoerror.h"
#include "zofpar.h"
#include "zostring.h"

// Parses control definitions through nested keyword tables, with this state as the link between
// them. An opener such as SHOOTABLE takes a zero-filled record, sets its non-zero defaults, links
// it into the level's lists, stores it here as the current record and pushes the table for its
// block. The rows of that table write through the stored pointer, and the END row pops back to the
// enclosing table. The pointers are therefore valid just between an opener and its END, and a row
// must not run without its opener. Puzzles nest one level deeper, since their stages have a table
// of their own.
ControlState Controls;

// Value-initialises the state, so the current-record pointers become null. The lists in the level
// record and the counter in Level.progress are separate and keep their contents.
void ControlsReset() {
    Controls = ControlState{};
}

namespace {

// The copy in the pool is needed because p->word is overwritten by the next read, while the
// records keep their names for as long as they exist.
const char *Name(ZoFPar *p) {
    ZoFParGetWord(p);
    return CfgPoolStrDup(p->word);
}

// Callers must cope with a negative id. SPAWNMASK adds 1, so -1 becomes 0, and WithColour keeps
// the low byte, so -1 becomes 0xFF, the colour value a new puzzle or stage starts with.
int Hero(ZoFPar *p) {
    ZoFParGetWord(p);
    return NameTableGetId(CharacterKindNames, p->word);
}

// Consumes a word even when it does not match and does not put it back. Use it for an optional
// word that nothing else on the line needs afterwards.
bool NextIs(ZoFPar *p, const char *word) {
    if (ZoFParGetWord(p) > 0 && ZoStrICmp(p->word, word) == 0)
        return true;
    return false;
}

// Shootables, puzzles and abilities draw from this one counter. Each call uses up a number, so two
// PROGRESS lines in one block take, say, 4 and 5, and the record keeps 5.
int NextProgress() {
    return ++Level.progress;
}

// Reads the definition's name and allocates its record. The openers set just the defaults that
// differ from zero, so the pool block has to arrive zeroed: free slots, counts and prev links are
// tested without being initialised. On null the opener returns before linking or pushing a table,
// which leaves the lists and Controls unchanged.
template <class T> T *NewRecord(ZoFPar *p, int align, const char **nameOut) {
    ZoFParGetWord(p);
    T *r = static_cast<T *>(CfgPoolAlloc(sizeof(T), align));
    if (!r) {
        ZO_ERROR("Not enough mem to define %s", p->word);
        return nullptr;
    }
    *nameOut = CfgPoolStrDup(p->word);
    return r;
}

// Redirects new definitions to another set of heads when Level.controlHeads is set. Code that
// links a record must go through here and not use the level record's lists directly.
ControlLists *Heads() {
    return Level.controlHeads ? Level.controlHeads : &Level.record.controlLists;
}

void PopBlock(ZoFPar *p) {
    ZoFParPopCommands(p);
}

// Reads a = b names ... of a SPAWN line into a record's spawn fields.
void Spawn(ZoFPar *p, int32_t *a, int32_t *b, const char **names, int32_t *count) {
    *a = ZoFParGetInt(p);
    *b = ZoFParGetInt(p);
    *count = 0;
    // The count was set to 0 above, so a second SPAWN line replaces the names of the first. Slots
    // past the new count may still hold old names, so readers must go by the count.
    for (const char *word = CfgNextWord(p); word; word = CfgNextWord(p)) {
        // The check comes before the write, so the names array cannot overrun. The names already
        // stored are kept and the rest of the line is left unread.
        if (*count >= SPAWN_NAMES) {
            ZO_ERROR("SPAWN with too many critters!");
            return;
        }
        names[(*count)++] = CfgPoolStrDup(word);
    }
}

// Expands to a field of the current move, so these rows depend on CONTEXTMOVE having set
// Controls.move.
#define MOVE(f) Controls.move->f
const ZoFParCommand kMoveTable[] = {
    {"END", PopBlock},
    {"Bounds", [](ZoFPar *p) { MOVE(bounds) = Name(p); }},
    {"Point", [](ZoFPar *p) { MOVE(point) = Name(p); }},
    {"Interest", [](ZoFPar *p) { MOVE(interest) = Name(p); }},
    {"Front", [](ZoFPar *p) { MOVE(front) = Name(p); }},
    {"Back", [](ZoFPar *p) { MOVE(back) = Name(p); }},
    {"Centre", [](ZoFPar *p) { MOVE(centre) = Name(p); }},
    {"Target", [](ZoFPar *p) { MOVE(target) = Name(p); }},
    {"TargetShootable", [](ZoFPar *p) { MOVE(targetShootable) = Name(p); }},
    {"Edge", [](ZoFPar *p) { MOVE(edge) = Name(p); }},
    {"Inactive", [](ZoFPar *) { MOVE(active) = 0; }},
    {"SetMessage",
     [](ZoFPar *p) {
         MOVE(setMessage) = Name(p);
         MOVE(setValue) = ZoFParGetInt(p);
     }},
    {"WaitStartMessage",
     [](ZoFPar *p) {
         MOVE(waitStartMessage) = Name(p);
         MOVE(waitStartValue) = ZoFParGetInt(p);
     }},
    {"WaitEndMessage",
     [](ZoFPar *p) {
         MOVE(waitEndMessage) = Name(p);
         MOVE(waitEndValue) = ZoFParGetInt(p);
     }},
    {"Closed", [](ZoFPar *) { MOVE(closed) = 1; }},
    {"AllowCheckpoint", [](ZoFPar *) { MOVE(allowCheckpoint) = 1; }},
    {"AllowAbilityTarget", [](ZoFPar *) { MOVE(allowAbilityTarget) = 1; }},
    {"TargetWidth", [](ZoFPar *p) { MOVE(targetWidth) = ZoFParGetFloat(p); }},
    {nullptr, nullptr},
};

#define CAM(f) Controls.camera->f
const ZoFParCommand kCameraTable[] = {
    {"END", PopBlock},
    {"CAMDIST", [](ZoFPar *p) { CAM(camDist) = ZoFParGetFloat(p); }},
    {"Bounds", [](ZoFPar *p) { CAM(bounds) = Name(p); }},
    {"Spline", [](ZoFPar *p) { CAM(spline) = Name(p); }},
    {"Inactive", [](ZoFPar *) { CAM(active) = 0; }},
    {"Closed", [](ZoFPar *) { CAM(closed) = 1; }},
    {nullptr, nullptr},
};

// Fills in what the block left open. This has to wait for END because the choices depend on flags
// that later lines may still change, so VORTEX counts wherever it stands in the block.
void ShootableEnd(ZoFPar *p) {
    Shootable *s = Controls.shootable;
    // 100 is the opener's mark for no KELOTARGET line. SHOOT_VORTEX is tested first, so a record
    // with both flags gets 3 and not 1. A KELOTARGET line that gives 100 is treated as if it were
    // missing.
    if (s->keloTarget == 100)
        s->keloTarget = (s->flags & SHOOT_VORTEX) ? 3 : (s->flags & SHOOT_0X8000) ? 1 : 0;
    // VULNERABLE lines may name kinds from one group and say nothing about the others. Each group
    // without a bit gets its default here, so naming just a KIND_BOSS bit keeps KIND_PLAYER out
    // but still leads to KIND_MOVES being filled in. Without this step a group left out would mean
    // no vulnerability at all.
    if (!(s->vulnerable & (KIND_AI | KIND_PLAYER | KIND_BOSS)))
        s->vulnerable |= KIND_PLAYER;
    if (s->flags & SHOOT_VORTEX)
        s->vulnerable |= KIND_KELO;
    if (!(s->vulnerable & KIND_MOVES))
        s->vulnerable |= KIND_MOVES;
    if (!(s->vulnerable & KIND_COLOURS_VORSEK))
        s->vulnerable |= KIND_COLOURS;
    ZoFParPopCommands(p);
}

uint32_t Kind(ZoFPar *p) {
    ZoFParGetWord(p);
    const int id = NameTableGetId(DamageFlagNames, p->word);
    // A negative id must not be cast: -1 would become 0xFFFFFFFF and set every kind. An unknown
    // name adds no bits instead.
    return id < 0 ? 0 : static_cast<uint32_t>(id);
}

// extra carries the additional flag of the BOSSVORTEX row and is 0 for plain VORTEX. ShootableEnd
// later reads SHOOT_VORTEX to choose the kelo target and to add KIND_KELO.
void Vortex(ZoFPar *p, uint64_t extra) {
    Controls.shootable->flags |= SHOOT_VORTEX | extra;
    if (NextIs(p, "BOMB"))
        Controls.shootable->flags |= SHOOT_BOMB;
}

#define SH(f) Controls.shootable->f
const ZoFParCommand kShootableTable[] = {
    {"OBJ",
     [](ZoFPar *p) {
         Shootable *s = Controls.shootable;
         // Tested before the names are read, so a line too many changes nothing in the record.
         if (s->objectCount >= SHOOT_OBJS) {
             ZO_ERROR("Max OBJs reached");
             return;
         }
         s->objects[s->objectCount][0] = Name(p);
         // The second name is optional, hence CfgNextWord with its null result and not Name. A
         // null entry marks an object given with one name.
         const char *second = CfgNextWord(p);
         s->objects[s->objectCount][1] = second ? CfgPoolStrDup(second) : nullptr;
         s->objectCount++;
     }},
    {"KOVOMASS", [](ZoFPar *p) { SH(kovoMass) = ZoFParGetFloat(p); }},
    {"HITS", [](ZoFPar *p) { SH(hits) = ZoFParGetInt(p); }},
    {"MAXTARGETRANGE", [](ZoFPar *p) { SH(maxTargetRange) = ZoFParGetFloat(p); }},
    {"SETMESSAGE",
     [](ZoFPar *p) {
         // SETMESSAGE and ADDMESSAGE share these three fields, so the later line in a block
         // replaces the earlier one. The mode tells them apart: 1 sets, 2 adds.
         SH(message) = Name(p);
         SH(messageValue) = ZoFParGetFloat(p);
         SH(messageMode) = 1;
     }},
    {"ADDMESSAGE",
     [](ZoFPar *p) {
         SH(message) = Name(p);
         SH(messageValue) = ZoFParGetFloat(p);
         SH(messageMode) = 2;
     }},
    {"EFFECT", [](ZoFPar *p) { SH(effect) = Name(p); }},
    {"DETONATEPART", [](ZoFPar *p) { SH(detonatePart) = Name(p); }},
    {"DETONATEPARTICLE",
     [](ZoFPar *p) {
         // Each line takes the next free slot; past the third it is dropped.
         const char *name = Name(p);
         // A free slot is recognised by its null pointer, which relies on the zeroed record. The
         // name is copied to the pool before the search, so a dropped name still takes pool space.
         for (const char *&slot : SH(detonateParticles))
             if (!slot) {
                 slot = name;
                 break;
             }
     }},
    {"DETONATESFX", [](ZoFPar *p) { SH(detonateSfx) = Name(p); }},
    {"SPAWN",
     [](ZoFPar *p) { Spawn(p, &SH(spawnA), &SH(spawnB), SH(spawnNames), &SH(spawnCount)); }},
    {"BECOMEPUZZLE",
     [](ZoFPar *p) {
         // Each pass overwrites both fields, so when the line holds several names the last one is
         // kept.
         for (const char *word = CfgNextWord(p); word; word = CfgNextWord(p)) {
             SH(becomePuzzle) = CfgPoolStrDup(word);
             SH(becomePuzzleValue) = ZoFParEvalFloat(p);
         }
     }},
    {"CUTSCENE",
     [](ZoFPar *p) {
         SH(cutScene) = Name(p);
         const char *mode = CfgNextWord(p);
         uint8_t m = 0;
         if (mode && ZoStrICmp(mode, "ANY") == 0)
             m = 1;
         else if (mode && ZoStrICmp(mode, "ALL") == 0)
             m = 2;
         else if (mode && ZoStrICmp(mode, "MESSAGE") == 0)
             m = 4;
         // MESSAGE can follow another mode and is added as bit 4: ALL MESSAGE gives 2 | 4 = 6,
         // while MESSAGE alone gives 4. Without a mode word there is nothing more to read and the
         // mode stays 0.
         if (mode && NextIs(p, "MESSAGE"))
             m |= 4;
         SH(cutSceneMode) = m;
     }},
    {"REBUILD",
     [](ZoFPar *p) {
         SH(rebuild) = Name(p);
         // The flag is cleared when the word is absent, so a repeated REBUILD line does not
         // inherit BACKWARDS from the one before.
         if (NextIs(p, "BACKWARDS"))
             SH(flags) |= SHOOT_REBUILD_BACKWARDS;
         else
             SH(flags) &= ~SHOOT_REBUILD_BACKWARDS;
     }},
    {"SNIPE", [](ZoFPar *) { SH(snipe) = 1; }},
    {"NOTTARGETABLE", [](ZoFPar *) { SH(flags) &= ~SHOOT_TARGETABLE; }},
    {"REALLYNOTTARGETABLE",
     [](ZoFPar *) { SH(flags) = (SH(flags) & ~SHOOT_TARGETABLE) | SHOOT_REALLY_NOT_TARGETABLE; }},
    {"NOTLOCKABLE", [](ZoFPar *) { SH(flags) |= SHOOT_NOT_LOCKABLE; }},
    {"HIGHPRIORITY", [](ZoFPar *) { SH(flags) |= SHOOT_HIGH_PRIORITY; }},
    {"BLASTRADIUS", [](ZoFPar *p) { SH(blastRadius) = ZoFParGetFloat(p); }},
    {"BLASTDAMAGE", [](ZoFPar *p) { SH(blastDamage) = ZoFParGetInt(p); }},
    {"KELOPICKUPS",
     [](ZoFPar *p) {
         SH(keloPickupsMin) = ZoFParGetInt(p);
         SH(keloPickupsMax) = ZoFParGetInt(p);
         // Keeps the range from being reversed: 5 2 is stored as 5 to 5.
         if (SH(keloPickupsMax) < SH(keloPickupsMin))
             SH(keloPickupsMax) = SH(keloPickupsMin);
     }},
    {"PELZOSPHERES",
     [](ZoFPar *p) {
         for (int32_t &v : SH(pelzoSpheres))
             v = ZoFParGetInt(p);
     }},
    {"CANISTERS",
     [](ZoFPar *p) {
         for (int32_t &v : SH(canisters))
             v = ZoFParGetInt(p);
     }},
    {"SPAWNMASK", [](ZoFPar *p) { SH(spawnMask) = Hero(p) + 1; }},
    {"INVUNTIL",
     [](ZoFPar *p) {
         SH(invUntil) = Name(p);
         SH(invUntilValue) = ZoFParGetFloat(p);
     }},
    {"HIDDEN", [](ZoFPar *p) { SH(hidden) = Name(p); }},
    {"TARGETHIDDEN", [](ZoFPar *p) { SH(targetHidden) = Name(p); }},
    {"CAMREL", [](ZoFPar *p) { SH(camRel) = ZoFParGetFloat(p); }},
    {"COLLRADIUS",
     [](ZoFPar *p) {
         SH(collRadius) = ZoFParGetFloat(p);
         const float g = ZoFParGetFloat(p);
         // A scale of 0 is replaced by 1, the opener's default, so COLLRADIUS 2 0 gives radius 2
         // with scale 1.
         SH(collRadiusScale) = g == 0 ? 1.0f : g;
     }},
    {"COLLRADIUSVEC",
     [](ZoFPar *p) {
         SH(collRadiusVec).x = ZoFParGetFloat(p);
         SH(collRadiusVec).y = ZoFParGetFloat(p);
         SH(collRadiusVec).z = ZoFParGetFloat(p);
         SH(collRadiusVec).w = 1.0f;
         // The flag records that a vector was given. COLLRADIUS writes other fields and does not
         // clear it.
         SH(flags) |= SHOOT_COLLRADIUSVEC;
     }},
    {"VULNERABLE",
     [](ZoFPar *p) {
         // The first VULNERABLE line of a block discards the opener's default set, and later lines
         // add to what the first one named. The SHOOTABLE opener clears vulnerableSet, so the next
         // block starts again from the default.
         if (!Controls.vulnerableSet) {
             SH(vulnerable) = 0;
             Controls.vulnerableSet = 1;
         }
         SH(vulnerable) |= Kind(p);
     }},
    {"NOTVULNERABLE", [](ZoFPar *p) { SH(notVulnerable) |= Kind(p); }},
    {"VORTEX", [](ZoFPar *p) { Vortex(p, 0); }},
    {"BOSSVORTEX", [](ZoFPar *p) { Vortex(p, SHOOT_BOSS_VORTEX); }},
    {"FORCEFIELD", [](ZoFPar *p) { SH(forceField) = Name(p); }},
    {"KELOTARGET", [](ZoFPar *p) { SH(keloTarget) = static_cast<uint8_t>(ZoFParGetInt(p)); }},
    {"WOBBLESCALE", [](ZoFPar *p) { SH(wobbleScale) = ZoFParGetFloat(p); }},
    {"HEALTHPICKUP", [](ZoFPar *p) { SH(healthPickup) = ZoFParGetFloat(p); }},
    {"PROGRESS",
     [](ZoFPar *) {
         // The progress number shares the flags word. The old number is cleared first, because
         // OR-ing 2 onto 1 would give 3, and the mask keeps a large number from spilling into the
         // flag bits.
         SH(flags) = (SH(flags) & ~SHOOT_PROGRESS_MASK) | (NextProgress() & SHOOT_PROGRESS_MASK);
     }},
    {"REFONLY", [](ZoFPar *) { SH(flags) |= SHOOT_REFONLY; }},
    {"S2CLOOP",
     [](ZoFPar *p) {
         SH(flags) |= SHOOT_S2C_LOOP;
         SH(s2cLoopValue) = ZoFParGetInt(p);
     }},
    {"ContactDamage",
     [](ZoFPar *p) {
         SH(flags) |= SHOOT_CONTACT_DAMAGE;
         SH(contactDamage) = ZoFParGetInt(p);
     }},
    {"END", ShootableEnd},
    {nullptr, nullptr},
};

#define FF(f) Controls.forceField->f
const ZoFParCommand kForceFieldTable[] = {
    {"END", PopBlock},
    {"OBJ", [](ZoFPar *p) { FF(obj) = Name(p); }},
    {"DEACTIVETIME",
     [](ZoFPar *p) {
         // This word is read and dropped. ZoFParGetFloat reads the word after it, so a line with 2
         // 5 stores 5.
         ZoFParGetWord(p);
         FF(deactiveTime) = ZoFParGetFloat(p);
     }},
    {"DEACTIVETRIGGER", [](ZoFPar *p) { FF(deactiveTrigger) = Name(p); }},
    {"REACTIVATERESET", [](ZoFPar *p) { FF(reactivateReset) = Name(p); }},
    {"DEACTIVEMESSAGE",
     [](ZoFPar *p) {
         FF(deactiveMessage) = Name(p);
         FF(deactiveMessageValues)[0] = ZoFParGetFloat(p);
         FF(deactiveMessageValues)[1] = ZoFParGetFloat(p);
     }},
    {nullptr, nullptr},
};

constexpr uint64_t kColourShift = 32;
constexpr uint64_t kColourMask = 0xFFull << kColourShift;

// Puts a hero id into bits 32 to 39 and leaves the other flags alone. The id is cut to a byte so
// that -1 cannot set the bits above, and it is widened before the shift because shifting a 32-bit
// int by 32 is undefined.
uint64_t WithColour(uint64_t flags, int hero) {
    return (flags & ~kColourMask) | (static_cast<uint64_t>(hero & 0xFF) << kColourShift);
}

const NameTableRow kMessageModes[] = {
    {1, "Set"},          {2, "Add"},          {3, "StartSet"}, {4, "StartAdd"},
    {5, "StartStopSet"}, {6, "StartStopAdd"}, {-1, nullptr},
};

#define ST(f) Controls.stage->f
const ZoFParCommand kStageTable[] = {
    {"STAGE",
     [](ZoFPar *p) {
         const int n = ZoFParGetInt(p);
         ST(flags) = (ST(flags) & ~0xFFull) | (static_cast<uint64_t>(n) & 0xFF);
         // The puzzle tracks the lowest number its STAGE lines give. It starts at 255, so stages
         // numbered 3, 1 and 2 leave it at 3, then 1, then 1.
         if (n < Controls.puzzle->minStage)
             Controls.puzzle->minStage = static_cast<int16_t>(n);
     }},
    {"COLOUR", [](ZoFPar *p) { ST(flags) = WithColour(ST(flags), Hero(p)); }},
    {"RADIUS", [](ZoFPar *p) { ST(radius) = ZoFParGetFloat(p); }},
    {"RANGE", [](ZoFPar *p) { ST(radius) = ZoFParGetFloat(p); }},
    {"RATE", [](ZoFPar *p) { ST(rate) = ZoFParGetFloat(p); }},
    {"KELOPICKUP",
     [](ZoFPar *p) {
         // The stage stores these counts as bytes, so a value above 255 loses its high bits: 300
         // would be kept as 44. The shootable's counterparts are full integers.
         for (uint8_t &v : ST(keloPickups))
             v = static_cast<uint8_t>(ZoFParGetInt(p));
     }},
    {"KELOPICKUPS",
     [](ZoFPar *p) {
         for (uint8_t &v : ST(keloPickups))
             v = static_cast<uint8_t>(ZoFParGetInt(p));
     }},
    {"SPAWNMASK", [](ZoFPar *p) { ST(spawnMask) = static_cast<uint8_t>(Hero(p) + 1); }},
    {"PELZOSPHERES",
     [](ZoFPar *p) {
         for (uint8_t &v : ST(pelzoSpheres))
             v = static_cast<uint8_t>(ZoFParGetInt(p));
     }},
    {"CANISTERS",
     [](ZoFPar *p) {
         for (uint8_t &v : ST(canisters))
             v = static_cast<uint8_t>(ZoFParGetInt(p));
     }},
    {"HOPSCALE",
     [](ZoFPar *p) {
         // The file's figure is stored times 8, in line with StageOpen's default: HOPSCALE 1 1
         // gives 8.0 and 1.0, the same as no line at all.
         ST(hopScale) = ZoFParGetFloat(p) * 8.0f;
         ST(hopValue) = ZoFParGetFloat(p);
     }},
    {"AREA", [](ZoFPar *p) { ST(area) = Name(p); }},
    {"AUTO", [](ZoFPar *) { ST(flags) |= STAGE_AUTO_A | STAGE_NO_HOLD; }},
    {"MESSAGE",
     [](ZoFPar *p) {
         ZoFParGetWord(p);
         const int mode = NameTableGetId(kMessageModes, p->word);
         // An unknown mode word leaves messageMode as it was, but the word has been consumed, so
         // the name and value are still read from their usual places.
         if (mode > 0)
             ST(messageMode) = mode;
         ST(message) = Name(p);
         ST(messageValue) = ZoFParGetFloat(p);
     }},
    {"WAITMESSAGE",
     [](ZoFPar *p) {
         ST(waitMessage) = Name(p);
         ST(waitMessageValue) = ZoFParGetFloat(p);
     }},
    {"SPAWN",
     [](ZoFPar *p) {
         ZoFParGetWord(p);
         // The first word is used up whatever it is, because the two numbers that Spawn reads come
         // after it. A word other than Start or Stop leaves spawnStartStop unchanged.
         if (ZoStrICmp(p->word, "Start") == 0)
             ST(spawnStartStop) = 0;
         else if (ZoStrICmp(p->word, "Stop") == 0)
             ST(spawnStartStop) = 1;
         Spawn(p, &ST(spawnA), &ST(spawnB), ST(spawnNames), &ST(spawnCount));
     }},
    {"RESETFIRST", [](ZoFPar *) { ST(flags) |= STAGE_RESET_FIRST; }},
    {"FAILTIME", [](ZoFPar *p) { ST(failTime) = ZoFParGetFloat(p); }},
    {"HIDEHOTSPOT", [](ZoFPar *) { ST(flags) |= STAGE_HIDE_HOTSPOT; }},
    {"NOHOLD",
     [](ZoFPar *p) {
         float v = 0;
         // The value is optional. A word that is not a number goes back to the parser, and v keeps
         // its 0.
         ZoFParGetFloatOrUnget(p, &v);
         ST(noHoldValue) = v;
         ST(flags) = (ST(flags) | STAGE_NO_HOLD) & ~STAGE_HOLD;
         // StageOpen presets 100, so this matters after an earlier DELAYPICKUP 0, which is raised
         // to 100 again. With the two lines in the other order the 0 stays.
         if (ST(delayPickup) == 0)
             ST(delayPickup) = 100.0f;
     }},
    {"DELAYPICKUP",
     [](ZoFPar *p) {
         // Looks ahead for a value. The word has to be put back because ZoFParGetFloat reads its
         // own word; without that the number would be skipped.
         if (ZoFParGetWord(p) > 0) {
             ZoFParUngetWord(p);
             ST(delayPickup) = ZoFParGetFloat(p);
         } else {
             ST(delayPickup) = 100.0f;
         }
         ST(flags) |= STAGE_DELAY_PICKUP;
     }},
    {"NOMAGNET", [](ZoFPar *) { ST(flags) |= STAGE_NO_MAGNET; }},
    {"NOLOCKCAMERA", [](ZoFPar *) { ST(flags) |= STAGE_NO_LOCK_CAMERA; }},
    {"NOBUTTON",
     [](ZoFPar *) {
         ST(noHoldValue) = 0;
         ST(flags) |= STAGE_NO_HOLD | STAGE_NO_BUTTON;
     }},
    {"SFX", [](ZoFPar *p) { ST(sfx) = Name(p); }},
    {"HIDDEN", [](ZoFPar *p) { ST(hidden) = Name(p); }},
    {"HIDDENALL",
     [](ZoFPar *p) {
         ST(hidden) = Name(p);
         ST(flags) |= STAGE_HIDDEN_ALL;
     }},
    {"HALO",
     [](ZoFPar *p) {
         ST(haloA) = ZoFParGetFloat(p);
         ST(haloB) = ZoFParGetFloat(p);
     }},
    {"REPEAT", [](ZoFPar *) { ST(flags) |= STAGE_REPEAT | STAGE_REBUILDS; }},
    {"NOJIGGY", [](ZoFPar *) { ST(flags) = (ST(flags) & ~(0xFFull << 24)) | (1ull << 24); }},
    {"YOFFSET", [](ZoFPar *p) { ST(yOffset) = ZoFParGetFloat(p); }},
    {"BECOMESHOOTABLE",
     [](ZoFPar *p) {
         ST(becomeShootable)[0] = Name(p);
         ST(becomeShootable)[1] = Name(p);
     }},
    {"MAGNETSHAKE", [](ZoFPar *) { ST(flags) |= STAGE_MAGNET_SHAKE; }},
    {"END", PopBlock},
    {nullptr, nullptr},
};

// Adds a stage to the current puzzle. Stages go to the end of their list, unlike the definitions
// in the level's lists, so following next gives them in file order.
void StageOpen(ZoFPar *p) {
    Puzzle *puzzle = Controls.puzzle;
    const char *name = nullptr;
    PuzzleStage *s = NewRecord<PuzzleStage>(p, 16, &name);
    if (!s)
        return;
    // Walks to the last stage. For the first stage of a puzzle the result is null, which makes the
    // new stage the head and also gives it the right prev link.
    PuzzleStage *last = puzzle->firstStage;
    while (last && last->next)
        last = last->next;
    if (last)
        last->next = s;
    else
        puzzle->firstStage = s;
    s->prev = last;
    s->puzzle = puzzle;
    puzzle->stageCount++;
    // Starts the stage as number 1 in the low byte with colour byte 0xFF. The STAGE and COLOUR
    // rows replace just their own byte.
    s->flags = 1 | kColourMask;
    s->hopScale = 8.0f;
    s->hopValue = 1.0f;
    s->haloA = s->haloB = 1.0f;
    s->radius = 10.0f;
    s->minusOne = -1;
    s->delayPickup = 100.0f;
    // The count already includes this stage, so the second and later ones get the flag by default.
    // The first gets it from a REPEAT line, which also sets STAGE_REBUILDS.
    if (puzzle->stageCount >= 2)
        s->flags |= STAGE_REPEAT;
    s->name = name;
    // Controls.puzzle stays set while the stage's table is active. The STAGE row needs it, and the
    // puzzle's remaining lines go on using it after the stage's END.
    Controls.stage = s;
    ZoFParPushCommands(p, kStageTable);
}

#define PZ(f) Controls.puzzle->f
const ZoFParCommand kPuzzleTable[] = {
    {"END", PopBlock},
    {"REFONLY",
     [](ZoFPar *) {
         PZ(flags) |= PUZZLE_REFONLY;
         // Reserves a second block of a puzzle's size. If that fails the flag remains set with a
         // null refOnlyBlock, so test the pointer as well as the flag.
         PZ(refOnlyBlock) = CfgPoolAlloc(sizeof(Puzzle), 16);
         if (!PZ(refOnlyBlock))
             ZO_ERROR("Not enough mem to define %s", PZ(name));
     }},
    {"SETMESSAGE",
     [](ZoFPar *p) {
         PZ(message) = Name(p);
         PZ(messageValue) = ZoFParGetFloat(p);
         PZ(messageMode) = 1;
     }},
    {"ADDMESSAGE",
     [](ZoFPar *p) {
         PZ(message) = Name(p);
         PZ(messageValue) = ZoFParGetFloat(p);
         PZ(messageMode) = 2;
     }},
    {"COLOUR", [](ZoFPar *p) { PZ(flags) = WithColour(PZ(flags), Hero(p)); }},
    {"HIDDEN", [](ZoFPar *p) { PZ(hidden) = Name(p); }},
    {"HIDDENBYSHOOT", [](ZoFPar *p) { PZ(hiddenByShoot) = Name(p); }},
    {"CUTSCENE", [](ZoFPar *) {}},
    {"CUTSCENEBEGIN", StageOpen},
    {"REPEAT",
     [](ZoFPar *p) {
         const int n = ZoFParGetInt(p);
         // 0 is stored as 255, and both bytes start equal: REPEAT 3 gives 3 and 3. Values are cut
         // to a byte, so the usable range is 1 to 255.
         PZ(repeat)[0] = PZ(repeat)[1] = static_cast<uint8_t>(n == 0 ? 255 : n);
     }},
    {"REPEATTIME", [](ZoFPar *p) { PZ(repeatTime) = ZoFParGetFloat(p); }},
    {"SPAWNYOFFSET", [](ZoFPar *p) { PZ(spawnYOffset) = ZoFParGetFloat(p); }},
    {"RADAR", [](ZoFPar *) { PZ(flags) |= PUZZLE_RADAR; }},
    {"PROGRESS",
     [](ZoFPar *) { PZ(flags) = (PZ(flags) & ~0xFFFFull) | (NextProgress() & 0xFFFF); }},
    {"RESETTOCHECKPOINT", [](ZoFPar *p) { PZ(resetToCheckpoint) = Name(p); }},
    {nullptr, nullptr},
};

// Reads an ability from a single line, so no table is pushed and no END follows. jump selects the
// larger record and turns off the strafe words.
void Ability(ZoFPar *p, bool jump) {
    ZoFParGetWord(p);
    // A jump carries two 32-bit words directly behind the record, in the same allocation, and
    // extra points at them. The size here and the a + 1 below have to stay in step.
    const int size = static_cast<int>(sizeof(AbilityPlace)) + (jump ? 8 : 0);
    auto *a = static_cast<AbilityPlace *>(CfgPoolAlloc(size, 4));
    if (!a) {
        ZO_ERROR("Not enough mem");
        return;
    }
    a->name = CfgPoolStrDup(p->word);
    a->strafe = jump ? 0 : 1;
    a->extra = jump ? reinterpret_cast<uint32_t *>(a + 1) : nullptr;
    for (const char *word = CfgNextWord(p); word; word = CfgNextWord(p)) {
        if (ZoStrICmp(word, "hidden") == 0) {
            a->hidden = Name(p);
        } else if (ZoStrICmp(word, "PROGRESS") == 0) {
            a->progress = static_cast<uint16_t>(NextProgress());
        } else if (jump) {
            continue;
        } else if (ZoStrICmp(word, "VerticalStrafe") == 0) {
            a->strafe = 1;
        } else if (ZoStrICmp(word, "VerticalDownStrafe") == 0) {
            a->strafe = 2;
        } else if (ZoStrICmp(word, "SplineStrafe") == 0) {
            // Mode 3 takes two more words from the line as spline names. They are read here so
            // that the loop does not see them as options.
            a->strafe = 3;
            a->strafeSplines[0] = Name(p);
            a->strafeSplines[1] = Name(p);
        } else if (ZoStrICmp(word, "NoStrafe") == 0) {
            a->strafe = 0;
        }
    }
    a->next = Heads()->abilities;
    Heads()->abilities = a;
}

const ZoFParCommand kControlTable[] = {
    {"ENDCONTROL", PopBlock},
    {"CONTEXTMOVE",
     [](ZoFPar *p) {
         const char *name = nullptr;
         ContextMove *m = NewRecord<ContextMove>(p, 4, &name);
         if (!m)
             return;
         m->name = name;
         // -1 stays in place when the matching message line is missing, so it can be told from a
         // line that gives 0.
         m->setValue = m->waitStartValue = m->waitEndValue = -1;
         m->active = 1;
         m->next = Heads()->contextMoves;
         Heads()->contextMoves = m;
         Controls.move = m;
         ZoFParPushCommands(p, kMoveTable);
     }},
    {"CONTEXTCAMERA",
     [](ZoFPar *p) {
         const char *name = nullptr;
         ContextCamera *c = NewRecord<ContextCamera>(p, 4, &name);
         if (!c)
             return;
         c->name = name;
         c->active = 1;
         c->camDist = 1.0f;
         c->next = Heads()->contextCameras;
         Heads()->contextCameras = c;
         Controls.camera = c;
         ZoFParPushCommands(p, kCameraTable);
     }},
    {"SHOOTABLE",
     [](ZoFPar *p) {
         const char *name = nullptr;
         Shootable *s = NewRecord<Shootable>(p, 16, &name);
         if (!s)
             return;
         s->name = name;
         // A marker that ShootableEnd looks for; change both together. A block that is never
         // closed by END would keep it.
         s->keloTarget = 100;
         s->vulnerable = SHOOT_VULNERABLE_DEFAULT;
         s->wobbleScale = 1.0f;
         s->collRadius = 1.0f;
         s->collRadiusScale = 1.0f;
         s->flags = SHOOT_DEFAULT | SHOOT_TARGETABLE;
         s->next = Heads()->shootables;
         Heads()->shootables = s;
         Controls.shootable = s;
         Controls.vulnerableSet = 0;
         ZoFParPushCommands(p, kShootableTable);
     }},
    {"FORCEFIELD",
     [](ZoFPar *p) {
         const char *name = nullptr;
         ForceField *f = NewRecord<ForceField>(p, 16, &name);
         if (!f)
             return;
         f->name = name;
         f->next = Heads()->forceFields;
         Heads()->forceFields = f;
         Controls.forceField = f;
         ZoFParPushCommands(p, kForceFieldTable);
     }},
    {"PUZZLE",
     [](ZoFPar *p) {
         const char *name = nullptr;
         Puzzle *z = NewRecord<Puzzle>(p, 16, &name);
         if (!z)
             return;
         z->name = name;
         z->minStage = 255;
         z->flags = kColourMask;
         z->next = Heads()->puzzles;
         // Puzzles are linked both ways, so the old head must point back at the new one before the
         // head moves. The new head's own prev stays null from the zeroed record.
         if (z->next)
             z->next->prev = z;
         Heads()->puzzles = z;
         Controls.puzzle = z;
         ZoFParPushCommands(p, kPuzzleTable);
     }},
    {"ABILITYJUMP", [](ZoFPar *p) { Ability(p, true); }},
    {"ABILITYCLIMB", [](ZoFPar *p) { Ability(p, false); }},
    {"ABILITYFIREWALK", [](ZoFPar *p) { Ability(p, false); }},
    {"ABILITYWATERWALK", [](ZoFPar *p) { Ability(p, false); }},
    {nullptr, nullptr},
};

} // namespace

// Just installs the table; the definitions are read as the parser goes on, until ENDCONTROL pops
// it. The progress counter is not reset here, so a second section would continue the numbering.
void LevelControlOpen(ZoFPar *parser) {
    ZoFParPushCommands(parser, kControlTable);
}
