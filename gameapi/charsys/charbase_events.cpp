// The event channels run after each draw over both anim states: POI
// activations fired at their joints, SEM and function activations, and the
// animation-flag windows. A channel first collects the records it takes
// (at most 32, a fatal limit) and then fires them, so a handler that
// changes the instance's animation cannot disturb the walk.
#include <initializer_list>

#include "gameapi/charsys/charbase_local.h"
#include "zoerror.h"
#include "zohgobj.h"

namespace {

// Shifting a 32-bit value by 32 or more is undefined in C++, hence the test. With a bit of 0,
// CHARACT_ONCE has no effect and such a record is due on every draw inside its window.
uint32_t Bit(int i) {
    return i < 32 ? 1u << i : 0u; // records past 32 have no once bit
}

bool Playing(const CHARANIMSTATE &s) {
    return s.group != -1 && s.entry;
}

bool Window(float start, float end, float value) {
    return start <= value && value <= end;
}

// Records [first, first + count) of a table of total, bounded by it.
template <class T, class F> void EachBackwards(T *table, int total, int first, int count, F f) {
    // The callback also receives i, the position within the entry's own run and not the table
    // index; the once bits are numbered by it.
    for (int i = count - 1; i >= 0; i--) {
        const int k = first + i;
        if (k >= 0 && k < total)
            f(table[k], i);
    }
}

// A record with a handler whose window holds the phase and that has not fired
// once already; a once-only record is marked fired.
template <class A> bool Due(const A &r, float phase, uint8_t flags, uint32_t &once, int i) {
    // The mark is set when the record is collected, not when its handler runs. Records without a
    // handler are rejected before they can be marked.
    if (!Window(r.start, r.end, phase) || (once & Bit(i)) || r.handler == -1)
        return false;
    if (flags & CHARACT_ONCE)
        once |= Bit(i);
    return true;
}

// Adds a record to the frame's channels; false (a fatal report) when they are full.
template <class A> bool Take(A **taken, int &n, A *r) {
    if (n == CHAR_MAX_CHANNELS) {
        ZoError("Too many POI channels");
        return false;
    }
    taken[n++] = r;
    return true;
}

} // namespace

void charbaseFirePOIs(CHARINST *inst, const VuMtx *joints) {
    if (!inst || !inst->def)
        return;
    CHARDEF *def = inst->def;
    ACTIVEPOI *taken[CHAR_MAX_CHANNELS];
    int n = 0, fromCur = 0;
    bool full = false;
    for (CHARANIMSTATE *s : {&inst->cur, &inst->next}) {
        if (!Playing(*s))
            continue;
        const bool isNext = s == &inst->next;
        EachBackwards(def->activePois, def->activePoiCount, s->entry->firstPoi, s->entry->poiCount,
                      [&](ACTIVEPOI &p, int i) {
                          // Due comes before the duplicate test on purpose of order: a once-only
                          // record shared by both states is marked in next as well, and so does
                          // not fire again when next becomes cur.
                          if (full || !Due(p, s->phase, p.poiFlags, s->oncePOI, i))
                              return;
                          // During a blend both states may use the same record; it is taken only
                          // once, from cur.
                          if (isNext)
                              for (int k = 0; k < fromCur; k++)
                                  if (taken[k] == &p)
                                      return;
                          full = !Take(taken, n, &p);
                      });
        if (!isNext)
            fromCur = n;
    }
    // An overflow drops the whole channel for this draw, including the records already taken.
    if (full)
        return;
    const CharBaseState &cb = CharBase;
    // Collecting backwards and firing backwards restores table order within a state, with next
    // ahead of cur. If cur has records 0 and 1 and next has 5 and 6, taken holds 1, 0, 6, 5 and
    // they fire as 5, 6, 0, 1.
    for (int k = n - 1; k >= 0; k--) {
        ACTIVEPOI *p = taken[k];
        if (p->handler < 0 || p->handler >= cb.poiHandlerCount || !cb.poiHandlers[p->handler].fire)
            continue;
        VuMtx m;
        if (CharPoiJointMatrix(inst, p->poi, joints, &m))
            cb.poiHandlers[p->handler].fire(inst, &m, inst->poiData, p);
    }
}

void charbaseFireSEMs(CHARINST *inst) {
    if (!inst || !inst->def)
        return;
    CHARDEF *def = inst->def;
    ACTIVESEM *taken[CHAR_MAX_CHANNELS];
    int n = 0;
    bool full = false;
    for (CHARANIMSTATE *s : {&inst->cur, &inst->next}) {
        if (!Playing(*s))
            continue;
        // Unlike the POI channel, there is no duplicate test: a record shared by both states fires
        // once for each.
        EachBackwards(def->activeSems, def->activeSemCount, s->entry->firstSem, s->entry->semCount,
                      [&](ACTIVESEM &r, int i) {
                          if (!full && Due(r, s->phase, r.semFlags, s->onceSEM, i))
                              full = !Take(taken, n, &r);
                      });
    }
    if (full)
        return;
    const CharBaseState &cb = CharBase;
    for (int k = n - 1; k >= 0; k--) {
        ACTIVESEM *r = taken[k];
        if (r->handler >= 0 && r->handler < cb.semHandlerCount && cb.semHandlers[r->handler].fire)
            cb.semHandlers[r->handler].fire(inst, r, inst->semData);
    }
}

void charbaseUpdateAnimFlags(CHARINST *inst) {
    if (!inst || !inst->def)
        return;
    const CHARDEF *def = inst->def;
    const uint32_t previous = inst->animFlags;
    uint32_t flags = 0;
    for (const CHARANIMSTATE *s : {&inst->cur, &inst->next}) {
        if (!Playing(*s))
            continue;
        EachBackwards(def->animFlagSets, def->animFlagSetCount, s->entry->firstAnimFlag,
                      s->entry->animFlagCount, [&](const ACTIVEANIMFLAG &f, int) {
                          // Bit 1 of flagFlags puts the window in shown time; otherwise it is in
                          // phase.
                          const float at = (f.flagFlags & 1) ? s->shownTime : s->phase;
                          if (Window(f.start, f.end, at))
                              flags |= f.mask;
                      });
    }
    inst->animFlags = flags;
    // Turns levels into edges: going from 0x3 to 0x6 changes 0x5, so 0x4 is reported as switched
    // on and 0x1 as switched off.
    const uint32_t changed = flags ^ previous;
    inst->animFlagsOn = changed & flags;
    inst->animFlagsOff = changed & ~flags;
}

// Fires cur's open POIs with an unrotated matrix at the instance's centre, so no joint buffer is
// needed. The once marks are neither read nor set, and next is ignored.
void charbaseFirePOIsAtCentre(CHARINST *inst) {
    if (!inst || !inst->def || !Playing(inst->cur))
        return;
    CHARDEF *def = inst->def;
    VuMtx m = ZoMtxIdentityConst;
    m.m[3][0] = inst->centre.x;
    m.m[3][1] = inst->centre.y;
    m.m[3][2] = inst->centre.z;
    const CharBaseState &cb = CharBase;
    const CHARANIMSTATE &s = inst->cur;
    EachBackwards(def->activePois, def->activePoiCount, s.entry->firstPoi, s.entry->poiCount,
                  [&](ACTIVEPOI &p, int) {
                      if (!Window(p.start, p.end, s.phase) || p.handler < 0 ||
                          p.handler >= cb.poiHandlerCount || !cb.poiHandlers[p.handler].fire)
                          return;
                      cb.poiHandlers[p.handler].fire(inst, &m, inst->poiData, &p);
                  });
}

// A resumable search for POIs whose handler uses the given fire function. The cursor it holds
// three values: group, entry within the group and POI within the entry. Start with zeros and pass
// it back unchanged; 1 means a record was found, 0 that the search is over.
int charbaseNextPOIData(const CHARDEF *def, CharPoiFireFn fire, int16_t *it, void **data) {
    if (!def || !it)
        return 0;
    const CharBaseState &cb = CharBase;
    // The inner positions are reset in the loop steps and not on entry, so a later call continues
    // in the middle of an entry.
    for (; it[0] >= 0 && it[0] < def->groupCount; it[0]++, it[1] = 0) {
        const CHARANIMGROUP &g = def->groups[it[0]];
        for (; it[1] >= 0 && it[1] < g.entryCount; it[1]++, it[2] = 0) {
            const int ei = g.firstEntry + it[1];
            if (ei < 0 || ei >= def->entryCount)
                continue;
            const CHARANIMENTRY &e = def->entries[ei];
            for (; it[2] >= 0 && it[2] < e.poiCount; it[2]++) {
                const int k = e.firstPoi + it[2];
                if (k < 0 || k >= def->activePoiCount)
                    continue;
                const ACTIVEPOI &p = def->activePois[k];
                if (p.handler < 0 || p.handler >= cb.poiHandlerCount ||
                    cb.poiHandlers[p.handler].fire != fire)
                    continue;
                if (data)
                    *data = p.data;
                // Steps past the record before returning, or the next call would find it again: a
                // hit at {2, 0, 3} leaves {2, 0, 4}.
                it[2]++;
                return 1;
            }
        }
    }
    return 0;
}
