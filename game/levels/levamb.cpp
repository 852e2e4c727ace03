// Ambient sound areas and sounds: the LEVEL section's AMB_AREA and AMB_SFX
// blocks, read line by line up to their end words, and the per-frame blend
// of the areas and play of their sounds. An area index or sound slot that
// the record has no room for is refused; a file that ends inside a block
// ends the block.
#include "levamb.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/player/FPSPlayer.h"
#include "gameapi/gamelib/audio.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/readcfg.h"
#include "levelmgr_local.h"
#include "game/framework/spline.h"
#include "game/framework/support.h"
#include "zoerror.h"
#include "zofpar.h"
#include "zostring.h"

namespace {

// Reads ambient blocks into the level record and plays the sounds of the areas round the player.
// Once the blocks are read, AmbientAreasInit builds the inner and outer outlines and resets the
// sounds. In each frame AmbientAreasUpdate should run before AmbientSoundsUpdate, which takes its
// loudness and inside test from the blend and flags left in the areas. Area 0 has no outline and
// is the background that the others replace or join. The active list holds sound ids, while timers
// and play state live in the sounds.
LevelRecord &L() {
    return Level.record;
}

bool Off() {
    return GameSys.genFlags && GameSys.genFlags[GF_NoAmbSfx];
}

// Reads the lines after the block's first line; area may be null (a refused
// index), when the lines are only passed over.
void ReadAreaBlock(ZoFPar *p, AmbientArea *area) {
    // A line may hold several keywords, as the inner loop goes on after each value. Values are
    // read before area is tested, so a refused block is walked word by word in the same way and
    // its end word is still found.
    while (ZoFParGetLine(p)) {
        for (const char *word = CfgNextWord(p); word; word = CfgNextWord(p)) {
            if (std::strcmp(word, "END_AREA") == 0)
                return;
            if (std::strcmp(word, "NAME") == 0) {
                const char *name = CfgNextWord(p);
                if (name && area)
                    area->name = CfgPoolStrDup(name);
            } else if (std::strcmp(word, "VOLUME") == 0) {
                const float v = ZoFParGetFloat(p);
                if (area)
                    area->volume = v;
            } else if (std::strcmp(word, "SFX") == 0) {
                const int slot = ZoFParGetInt(p);
                const char *name = CfgNextWord(p);
                if (!area)
                    continue;
                if (slot < 0 || slot >= AMBAREA_SOUNDS) {
                    ZO_WARNING("Ambient area sound slot %d out of range", slot);
                    continue;
                }
                // The search covers the sounds in the record at this moment, so a sound's own
                // block must be read before an area names it.
                area->sounds[slot] = LevelLastNamed(L().ambientSounds, name);
            } else if (std::strcmp(word, "TYPE") == 0) {
                const char *type = CfgNextWord(p);
                if (area && type && std::strcmp(type, "EXC") == 0)
                    area->type = 0;
                else if (area && type && std::strcmp(type, "ADD") == 0)
                    area->type = 1;
            } else {
                break; // not a keyword: the rest of the line is skipped
            }
        }
    }
}

void ReadSoundBlock(ZoFPar *p, AmbientSound *s) {
    while (ZoFParGetLine(p)) {
        // Here a line gives one keyword with its values, and further words on it are ignored.
        const char *word = CfgNextWord(p);
        if (!word)
            continue;
        if (std::strcmp(word, "END_SFX") == 0)
            return;
        if (std::strcmp(word, "NAME") == 0) {
            if (const char *name = CfgNextWord(p))
                s->name = CfgPoolStrDup(name);
        } else if (std::strcmp(word, "VOLUME") == 0) {
            s->volume = ZoFParGetFloat(p);
        } else if (std::strcmp(word, "PERIOD") == 0) {
            // Fractions are cut off, so 2.9 is kept as 2.
            s->periodMin = static_cast<int32_t>(ZoFParGetFloat(p));
            s->periodMax = static_cast<int32_t>(ZoFParGetFloat(p));
        } else if (std::strcmp(word, "LOOPING") == 0) {
            // Only the lowest bit of the number counts: 1 sets the looping flag, 2 clears it. The
            // other flags are kept.
            s->flags = (s->flags & ~1u) | (static_cast<uint32_t>(ZoFParGetInt(p)) & 1u);
        } else if (std::strcmp(word, "SAMPLE") == 0) {
            if (const char *name = CfgNextWord(p))
                s->sample = CfgPoolStrDup(name);
        }
    }
}

void RemoveId(AmbientActiveList *list, int id) {
    for (int32_t &slot : list->ids)
        if (slot == id) {
            slot = -1;
            list->count--;
        }
}

void AddId(AmbientActiveList *list, int id) {
    // A negative id, one already listed or a full count changes nothing. Otherwise the id goes
    // into the first hole marked -1, and the other entries keep their places.
    if (id < 0)
        return;
    for (int32_t slot : list->ids)
        if (slot == id)
            return;
    if (list->count >= AMB_ACTIVE_MAX)
        return;
    for (int32_t &slot : list->ids)
        if (slot == -1) {
            slot = id;
            list->count++;
            return;
        }
}

float FlatDist(const VuVec *a, const VuVec *b) {
    const float dx = a->x - b->x, dz = a->z - b->z;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

void AmbientAreaRead(ZoFPar *parser) {
    if (Off())
        return;
    const int index = ZoFParGetInt(parser);
    AmbientArea *area = nullptr;
    if (index >= 0 && index < LEVEL_AMBAREAS)
        area = &L().ambientAreas[index];
    else
        ZO_WARNING("Ambient area %d out of range", index);
    // A refused index still has its block read, or the caller would be left with the block's
    // lines.
    ReadAreaBlock(parser, area);
}

void AmbientSoundRead(ZoFPar *parser) {
    if (Off())
        return;
    // A slot is free while its name is null. A block without a NAME line therefore leaves its slot
    // free, and the next block is read into the same one.
    for (AmbientSound &s : L().ambientSounds)
        if (!s.name) {
            ReadSoundBlock(parser, &s);
            return;
        }
    ZO_DEBUGMSG("!!!Ran out of Ambient Sound Slots!!!");
}

float AmbientBandBlend(const VuVec *point, const VuVec *innerNearest, const VuVec *outerNearest) {
    // The distance between the two nearest points is the band's width here. With a width of 4 and
    // the point 3 from the inner outline the blend is 0.25. It is clamped because the point need
    // not lie between the two, and a width of 0 gives 0 and avoids the division.
    const float w = FlatDist(innerNearest, outerNearest);
    if (w <= 0)
        return 0;
    const float blend = 1.0f - FlatDist(point, innerNearest) / w;
    return blend < 0 ? 0 : blend > 1 ? 1 : blend;
}

void AmbientSoundsInit(AmbientActiveList *active) {
    LevelRecord &l = L();
    for (AmbientArea &a : l.ambientAreas)
        a.blend = 0;
    for (AmbientSound &s : l.ambientSounds) {
        // The random factor spreads the first plays of sounds that have equal periods. A maximum
        // below the minimum counts as the minimum: 10 and 4 give the range 10 to 10.
        s.timer = RandFloat01() *
                  static_cast<float>(RandIntRange(
                      s.periodMin, s.periodMax < s.periodMin ? s.periodMin : s.periodMax));
        s.state = -1;
        s.soundId = s.sample ? Audio_FindSfx(s.sample) : -1;
    }
    for (int32_t &id : active->ids)
        id = -1;
    active->count = 0;
}

void AmbientAreasUpdateAt(AmbientActiveList *active, const VuVec *pos, AmbientProbe probe) {
    LevelRecord &l = L();
    AmbientArea *areas = l.ambientAreas;
    const VuVec point{pos->x, 0, pos->z, 1};
    // The background must be set before the loop, as the areas there change its blend and flag,
    // and a later area can overrule an earlier one.
    if (areas[0].name) {
        areas[0].flags |= AMBAREA_INSIDE;
        areas[0].blend = 1.0f;
    } else {
        areas[0].flags &= ~AMBAREA_INSIDE;
    }
    int bands = 0;
    for (int i = 1; i < LEVEL_AMBAREAS; i++) {
        AmbientArea &a = areas[i];
        a.blend = 0;
        a.flags &= ~AMBAREA_INSIDE;
        if (!a.inSpline || !a.outSpline || !probe)
            continue;
        VuVec inner{}, outer{};
        const AmbientZone zone = probe(&a, &point, &inner, &outer);
        if (zone == AMB_INNER) {
            a.flags |= AMBAREA_INSIDE;
            a.blend = 1.0f;
            // Type 0 silences the background inside the inner outline, while the other type keeps
            // it playing beside the area.
            if (a.type == 0) {
                areas[0].blend = 0;
                areas[0].flags &= ~AMBAREA_INSIDE;
            } else {
                areas[0].flags |= AMBAREA_INSIDE;
            }
        } else if (zone == AMB_BAND) {
            inner.y = outer.y = 0;
            a.blend = AmbientBandBlend(&point, &inner, &outer);
            a.flags |= AMBAREA_INSIDE;
            // The background fades against the area: a blend of 0.25 leaves it 0.75. From the
            // second band on it loses its inside flag.
            areas[0].blend = 1.0f - a.blend;
            if (++bands >= 2)
                areas[0].flags &= ~AMBAREA_INSIDE;
        }
    }
    // Removal runs over all the areas before anything is added. In a single pass, a sound shared
    // by two areas could be added for the one the player is in and then removed for the other.
    for (int i = 0; i < LEVEL_AMBAREAS; i++) {
        if (areas[i].flags & AMBAREA_INSIDE)
            continue;
        for (AmbientSound *s : areas[i].sounds) {
            if (!s)
                break;
            RemoveId(active, s->soundId);
        }
    }
    for (int i = 0; i < LEVEL_AMBAREAS; i++) {
        if (!(areas[i].flags & AMBAREA_INSIDE))
            continue;
        for (AmbientSound *s : areas[i].sounds) {
            if (!s)
                break;
            AddId(active, s->soundId);
        }
    }
    for (int32_t id : active->ids)
        if (id >= 0)
            Audio_MarkSfxNeeded(id);
}

void AmbientSoundsUpdateAt(const VuVec *pos) {
    for (AmbientArea &a : L().ambientAreas) {
        const bool inside = (a.flags & AMBAREA_INSIDE) != 0;
        for (AmbientSound *s : a.sounds) {
            if (!s)
                continue;
            const VuVec at{pos->x + RandFloatRange(-100, 100), pos->y,
                           pos->z + RandFloatRange(-100, 100), 1};
            const float loudness = a.blend * a.volume * s->volume;
            // A looping sound is played again on every call while inside, without a position, so
            // its loudness follows the blend.
            if (s->flags & 1) {
                if (inside) {
                    s->state = 1;
                    Audio_PlaySfxVol(s->soundId, nullptr, loudness);
                } else {
                    s->state = -1;
                }
                continue;
            }
            // After a single play the state counts down from 1, and only when it runs out is the
            // next wait drawn from the period.
            if (s->state > 0) {
                s->state -= FrameTiming.dt;
                if (s->state <= 0) {
                    s->state = -1;
                    s->timer = RandFloatRange(static_cast<float>(s->periodMin),
                                              static_cast<float>(s->periodMax));
                }
            } else if (s->state == -1) {
                // The countdown stands first in the test, so it is called outside the area too.
                if (TimerCountDown(&s->timer) && inside) {
                    s->state = 1;
                    Audio_PlaySfxVol(s->soundId, &at, loudness);
                }
            }
        }
    }
}

namespace {
// The outlines' own test: inside the inner one, in the band inside the outer
// one (with both nearest points), or outside.
AmbientZone SplineProbe(const AmbientArea *area, const VuVec *point, VuVec *inner, VuVec *outer) {
    // The inner outline is tested first, so a point within both counts as inner. The nearest
    // points are written only for the band, and the caller reads them only then.
    if (SplinePointInside(area->inSpline, point))
        return AMB_INNER;
    if (!SplinePointInside(area->outSpline, point))
        return AMB_OUTSIDE;
    SplineGetPosAtParam(area->inSpline, inner, 0, SplineGetParamXZ(area->inSpline, point));
    SplineGetPosAtParam(area->outSpline, outer, 0, SplineGetParamXZ(area->outSpline, point));
    return AMB_BAND;
}

} // namespace

void AmbientAreasBuildSplines(PoolRecord *poolTop, uint32_t poolEnd) {
    if (!poolTop)
        return;
    auto *cursor = LevelCursor(poolTop);
    // Starts at 1 because area 0 has no outline. An area named "Cave" looks for AMB_Cave_IN and
    // AMB_Cave_OUT; if either is missing, AmbientAreasUpdateAt passes the area over.
    for (int i = 1; i < LEVEL_AMBAREAS; i++) {
        AmbientArea &a = L().ambientAreas[i];
        if (!a.name)
            continue;
        a.inSpline = LevelBuildNamedAreaF("AMB_%s_IN", a.name, &cursor);
        a.outSpline = LevelBuildNamedAreaF("AMB_%s_OUT", a.name, &cursor);
    }
    LevelCommit(poolTop, poolEnd, cursor, "AmbientAreasInit");
}

void AmbientAreasInit(AmbientActiveList *active, PoolRecord *poolTop, uint32_t poolEnd) {
    AmbientAreasBuildSplines(poolTop, poolEnd);
    AmbientSoundsInit(active);
}

void AmbientAreasUpdate(AmbientActiveList *active) {
    if (thePlayer)
        AmbientAreasUpdateAt(active, &thePlayer->Position(), SplineProbe);
}

void AmbientSoundsUpdate(AmbientActiveList *) {
    if (thePlayer)
        AmbientSoundsUpdateAt(&thePlayer->Position());
}
