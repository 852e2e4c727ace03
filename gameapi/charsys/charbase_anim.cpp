// Which animation an instance plays and how its time runs. A request is
// judged by the next-anim rules of the playing entry; a blend keeps the
// incoming state in `next` until its weight reaches 1. Every index taken
// from a rule or an entry is checked against the definition's tables, so
// a damaged definition leaves a state without an entry instead of reading
// past a table.
#include <cfloat>

#include "gameapi/charsys/charbase_local.h"
#include "zoanim.h"
#include "zotrig.h"

namespace {

CHARANIMENTRY *EntryAt(const CHARDEF *def, int index) {
    return def && index >= 0 && index < def->entryCount ? &def->entries[index] : nullptr;
}

CHARANIMGROUP *GroupAt(const CHARDEF *def, int index) {
    return def && index >= 0 && index < def->groupCount ? &def->groups[index] : nullptr;
}

CHARANIMENTRY *FirstEntry(const CHARDEF *def, const CHARANIMGROUP *g) {
    return g && g->entryCount > 0 ? EntryAt(def, g->firstEntry) : nullptr;
}

// phase of a state: its shown time over its end time.
float PhaseOf(const CHARDEF *def, const CHARANIMSTATE &s) {
    const float end = CharStateEndTime(def, &s);
    return end > 0.0f ? s.shownTime / end : 0.0f;
}

// A group of -1 marks the slot as free, which charbaseSetAnim and charbaseUpdate test, and a null
// entry keeps it out of Advance. Times, rate and flags keep their old values; Begin and CopyEntry
// overwrite what matters on the next use.
void Idle(CHARANIMSTATE *s) {
    s->group = -1;
    s->groupRec = nullptr;
    s->entry = nullptr;
    s->onceSEM = s->oncePOI = 0;
}

// The fields every set-up starts from; the group's first entry, or none.
void Begin(const CHARDEF *def, CHARANIMSTATE *s, int group) {
    // The number is stored even when the lookup below fails, so a state can carry a group and
    // still have no entry. Code that plays a state must therefore test the entry as well as the
    // group.
    s->group = group;
    s->time = s->shownTime = 1.0f;
    s->phase = 0.0f;
    s->cycles = 0;
    s->onceSEM = s->oncePOI = 0;
    // Bit value 2 is the hold mark that a CHARNEXT_HOLD rule sets and Advance reads. It is cleared
    // so that a reused state does not inherit it; flags above the low two bits survive.
    s->flags &= ~3;
    s->groupRec = GroupAt(def, group);
    s->entry = FirstEntry(def, s->groupRec);
}

// Only the shown position moves to the end; time stays where Begin put it, and the next Advance
// derives shownTime and phase from time again. A state without an end time is left untouched.
void ShowEnd(const CHARDEF *def, CHARANIMSTATE *s) {
    const float end = CharStateEndTime(def, s);
    if (end > 0.0f) {
        s->shownTime = end;
        s->phase = 1.0f;
    }
}

// The entry's playing values; a "current" velocity component takes from's
// (0 when that is "current" too).
void CopyEntry(CHARANIMSTATE *s, const CHARANIMENTRY &e, const ZoVec *from) {
    s->rate = e.rate;
    const float fromVel[3] = {from ? from->x : FLT_MAX, from ? from->y : FLT_MAX,
                              from ? from->z : FLT_MAX};
    float v[3];
    for (int i = 0; i < 3; i++) {
        v[i] = e.vel[i];
        // FLT_MAX is the mark for "current". An entry velocity of {FLT_MAX, 0, 2} taken from (3,
        // 1, 5) becomes (3, 0, 2); with a null from, the first component becomes 0.
        if (v[i] == FLT_MAX)
            v[i] = fromVel[i] == FLT_MAX ? 0.0f : fromVel[i];
    }
    s->vel = {v[0], v[1], v[2]};
    s->sinFreq = e.sinFreq;
    s->sinOffset = e.sinOffset;
    s->sinAxes = e.sinAxes;
    s->blendVel = {e.blendVel[0], e.blendVel[1], e.blendVel[2]};
    s->blendTime = e.blend;
    s->lockBefore = e.lockBefore;
}

// The lock is a phase threshold, and 0 or less means no lock. With a lock of 0.5 and an end time
// of 40, shown time 18 (phase 0.45) is locked and 20 is free.
bool Locked(const CHARDEF *def, const CHARANIMSTATE &s, float lock) {
    return lock > 0.0f && s.entry && PhaseOf(def, s) < lock;
}

// Set-up of next (step 7): the rule of cur's entry for the group may redirect
// it, lock it out, or start it at once.
int SetUpNext(CHARINST *inst, int group, int flags) {
    const CHARDEF *def = inst->def;
    CHARANIMSTATE &cur = inst->cur, &nx = inst->next;
    Begin(def, &nx, group);
    if (!nx.entry)
        return cur.group;
    if (flags & CHARSETANIM_SHOWEND)
        ShowEnd(def, &nx);
    CHARANIMNEXT *rule = charbaseFindNextRule(inst, &cur, cur.entry, group);
    float lock = cur.lockBefore;
    if (rule) {
        // A redirect needs a valid entry; only then is the rule's group looked at. With entry -1
        // or an index outside the table, the group's first entry from Begin stays.
        if (CHARANIMENTRY *e = rule->entry != -1 ? EntryAt(def, rule->entry) : nullptr) {
            nx.entry = e;
            if (CHARANIMGROUP *g = rule->group != -1 ? GroupAt(def, rule->group) : nullptr) {
                nx.group = rule->group;
                nx.groupRec = g;
            }
        }
        // A negative value keeps the lock of cur's entry, while 0 lifts it. This is why lock
        // starts from cur.lockBefore and is replaced only here.
        if (rule->lockBefore >= 0.0f)
            lock = rule->lockBefore;
        if (rule->flags & CHARNEXT_HOLD)
            cur.flags |= 2;
    }
    // A refusal must empty next again, because Begin has already filled it and charbaseUpdate
    // would otherwise start blending a half-made state.
    if (!(flags & CHARSETANIM_FORCE) && Locked(def, cur, lock)) {
        Idle(&nx);
        return cur.group;
    }
    // Copied after the redirect so that the values come from the final entry. The rule's own blend
    // time and blend velocity then replace the copies below.
    CopyEntry(&nx, *nx.entry, &cur.vel);
    if (!rule)
        return cur.group;
    nx.time = nx.shownTime = rule->from;
    nx.phase = PhaseOf(def, nx);
    if (rule->blend >= 0.0f)
        nx.blendTime = rule->blend;
    if (rule->flags & CHARNEXT_BLENDVEL)
        nx.blendVel = {rule->blendVel[0], rule->blendVel[1], rule->blendVel[2]};
    // This replaces the start position taken from the rule's from. With cur at phase 0.25 and an
    // end time of 60 in next, the shown time becomes 15.
    if ((rule->flags & CHARNEXT_MATCHCYCLE) && cur.entry) {
        nx.time = cur.time;
        nx.phase = cur.phase;
        nx.shownTime = nx.phase * CharStateEndTime(def, &nx);
    }
    // A rate of 0 stops time-driven and distance-driven entries alike, so the old pose stands
    // still while next blends in.
    if (rule->flags & CHARNEXT_FREEZE)
        cur.rate = 0.0f;
    // A blend time of 0 makes next the playing state at once, and the return value is then the new
    // group. Next may be emptied only after the copy. Without a rule this point is not reached,
    // and charbaseUpdate ends the zero-length blend instead.
    if (nx.blendTime == 0.0f) {
        cur = nx;
        inst->blend = 0.0f;
        Idle(&nx);
    }
    return cur.group;
}

// One state's advance by dt or by the distance travelled; false when it has
// no animation data (it then only gives its outputs).
struct Outputs {
    ZoVec vel;
    float terrA, terrB;
    ZoVec terrOffset;
};

// Moves the state's time, derives shownTime and phase from it, plays the sounds passed, and fills
// out. The results are not written to the instance here, because charbaseUpdate may have to mix
// two states. The caller must make sure that s.entry is set.
void Advance(CHARINST *inst, CHARANIMSTATE &s, bool isCur, float dt, float distance, Outputs *out) {
    const CHARDEF *def = inst->def;
    const CHARANIMENTRY &e = *s.entry;
    float factor = 1.0f;
    if (e.rateControl >= 0 && e.rateControl < 8) {
        float in = inst->rateIn[e.rateControl];
        in = in < e.rateMin ? e.rateMin : in > e.rateMax ? e.rateMax : in;
        // An input of 3 with a rateMax of 2 and a rateScale of 0.5 gives a factor of 1. The factor
        // reaches the time step and each velocity axis only where the entry's flags ask for it.
        factor = in * e.rateScale;
    }
    const float end = CharStateEndTime(def, &s);
    if (end > 0.0f) {
        // A distance entry ignores dt. With CHARANIM_DIST_CYCLE, one e.distance of travel plays a
        // whole end time: end 30, distance 2 and a move of 0.5 add 7.5 to time.
        if (e.distance != 0.0f) {
            if ((e.flags & CHARANIM_DIST_CYCLE) && s.rate != 0.0f)
                s.time += end * distance / e.distance;
            else
                s.time += s.rate * distance / e.distance;
        } else {
            float step = dt * s.rate;
            if (e.flags & CHARANIM_RATE_ANIM)
                step *= factor;
            s.time += step;
        }
        // A loop jumps to its loop frame and drops any overshoot. The once marks are cleared so
        // that once-only events can fire again in the new cycle.
        if (e.loopFrame != -1) {
            if (s.time > end) {
                s.time = e.loopFrameF;
                s.cycles++;
                s.onceSEM = s.oncePOI = 0;
            }
        } else if (s.time > end) {
            // Setting the low bit, instead of counting up, makes a held state look finished to
            // rules that need a cycle, without growing every update: 0 becomes 1 and then stays 1.
            if (isCur && (s.flags & 2)) {
                s.time = end;
                s.cycles |= 1;
            } else if (e.flags & CHARANIM_CYCLE) {
                // Bounded: a huge step wraps by whole cycles at once.
                const float span = end - 1.0f;
                if (span <= 0.0f) {
                    s.time = end;
                } else {
                    // With end 31 and time 100 the span is 30, so n is 2 and time drops to 40; the
                    // loop takes off one more span, leaving 10 and three cycles counted.
                    const float n = float(int((s.time - end) / span));
                    s.time -= n * span;
                    s.cycles += int(n);
                    while (s.time > end) {
                        s.time -= span;
                        s.cycles++;
                    }
                }
                s.onceSEM = s.oncePOI = 0;
            } else if (e.flags & CHARANIM_HOLD) {
                s.time = end;
                if (isCur)
                    s.cycles |= 1;
            }
        }
        // A negative rate or distance can take time below 0. With end 31, time -5 becomes 25, and
        // a backward wrap also counts as a cycle.
        if (s.time < 0.0f && end > 1.0f) {
            const float span = end - 1.0f;
            const float n = float(int(-s.time / span));
            s.time += n * span;
            s.cycles += int(n);
            while (s.time < 0.0f) {
                s.time += span;
                s.cycles++;
            }
        }
        s.shownTime = s.time;
        const float previous = s.phase;
        s.phase = s.shownTime / end;
        const CHARDEF *d = def;
        for (int i = e.sfxCount - 1; i >= 0; i--) {
            const int k = e.firstSfx + i;
            if (k < 0 || k >= d->sfxCount)
                continue;
            const CHARANIMSFX &x = d->sfxs[k];
            // The interval is open at the old phase and closed at the new one, so neighbouring
            // steps do not both play a cue. A cue at 0.5 plays on the step from 0.48 to 0.52 and
            // not on the next.
            if (x.time > previous && x.time <= s.phase && CharBase.playSfx) {
                const ZoVec pos = {inst->matrix.m[3][0], inst->matrix.m[3][1],
                                   inst->matrix.m[3][2]};
                CharBase.playSfx(x.sound, &pos, 100.0f);
            }
        }
    }
    // Works on a copy, since scaling s.vel itself would compound the factor on every update.
    float v[3] = {s.vel.x, s.vel.y, s.vel.z};
    const uint16_t axes[3] = {CHARANIM_RATE_X, CHARANIM_RATE_Y, CHARANIM_RATE_Z};
    for (int i = 0; i < 3; i++)
        if (e.flags & axes[i])
            v[i] *= factor;
    // The velocity window includes velFrom and excludes velTo: with 0.2 to 0.8, a phase of 0.8
    // already gives no velocity.
    if (s.phase >= e.velTo || s.phase < e.velFrom) {
        v[0] = v[1] = v[2] = 0.0f;
    } else if (s.sinFreq != 0.0f) {
        const ZoAngle a = ZoAngle((s.phase * s.sinFreq + s.sinOffset) * 16384.0f);
        const float sine = ZoSinTable[(a & 0xFFFF) >> 1];
        for (int i = 0; i < 3; i++)
            if (s.sinAxes & (1 << i))
                v[i] *= sine;
    }
    out->vel = {v[0], v[1], v[2]};
    out->terrA = e.terrA;
    out->terrB = e.terrB;
    out->terrOffset = {e.terrOffset[0], e.terrOffset[1], e.terrOffset[2]};
}

void Write(CHARINST *inst, const Outputs &o) {
    inst->vel = o.vel;
    inst->terrA = o.terrA;
    inst->terrB = o.terrB;
    inst->terrOffset = o.terrOffset;
    inst->terrHeight = o.terrOffset.y;
}

ZoVec Mix(const ZoVec &a, const ZoVec &b, float w) {
    return {a.x * (1 - w) + b.x * w, a.y * (1 - w) + b.y * w, a.z * (1 - w) + b.z * w};
}

} // namespace

CHARANIMNEXT *charbaseFindNextRule(CHARINST *inst, CHARANIMSTATE *state, CHARANIMENTRY *entry,
                                   int group) {
    const CHARDEF *def = inst ? inst->def : nullptr;
    if (!def || !state || !entry || !CharEntryAnim(def, entry->animFile))
        return nullptr;
    for (int i = 0; i < entry->nextCount; i++) {
        const int k = entry->firstNext + i;
        if (k < 0 || k >= def->nextAnimCount)
            break;
        CHARANIMNEXT *r = &def->nextAnims[k];
        if (r->targetGroup != group)
            continue;
        // The window is in shown time for CHARNEXT_FRAMES and in phase otherwise, both ends
        // included. The first match in table order wins. With after at 1, a rule cannot match
        // until the state has counted a cycle.
        const float at = (r->flags & CHARNEXT_FRAMES) ? state->shownTime : state->phase;
        if (at >= r->windowStart && at <= r->windowEnd && state->cycles >= int(r->after))
            return r;
    }
    return nullptr;
}

// The result is the group of cur, not of the request: a request that starts a blend still returns
// the old group, just as a refused one does. Only a null instance or an empty cur gives -1.
int32_t charbaseSetAnim(CHARINST *inst, int group, int flags) {
    if (!inst)
        return -1;
    CHARANIMSTATE &cur = inst->cur, &nx = inst->next;
    const CHARDEF *def = inst->def;
    if (group < 0 || !def || (def->groupCount > 0 && group >= def->groupCount))
        return cur.group;
    if (group == cur.group && !(flags & CHARSETANIM_RESTART) && nx.group == -1)
        return cur.group;
    // While such a rule of cur's entry matches its own group, requests without CHARSETANIM_FORCE
    // are turned away. The automatic restart in charbaseUpdate passes the flag to get through.
    if (!(flags & CHARSETANIM_FORCE) && cur.group != -1) {
        const CHARANIMNEXT *r = charbaseFindNextRule(inst, &cur, cur.entry, cur.group);
        if (r && (r->flags & CHARNEXT_AUTO) && (r->flags & CHARNEXT_ALWAYS))
            return cur.group;
    }
    if ((flags & CHARSETANIM_DIRECT) || cur.group == -1) {
        Idle(&nx);
        inst->blend = 0.0f;
        Begin(def, &cur, group);
        if (!cur.entry)
            return cur.group;
        CopyEntry(&cur, *cur.entry, nullptr);
        if (flags & CHARSETANIM_SHOWEND)
            ShowEnd(def, &cur);
        return cur.group;
    }
    if (group == nx.group && !(flags & CHARSETANIM_RESTART))
        return cur.group;
    float weight = 0.0f;
    if (nx.group != -1) {
        // An interrupted blend is judged by the state with the larger weight, and the new blend
        // starts from the smaller one: a blend of 0.7 lets next decide and gives a weight of 0.3.
        const bool nextLeads = inst->blend > 0.5f;
        CHARANIMSTATE &dom = nextLeads ? nx : cur;
        weight = nextLeads ? 1.0f - inst->blend : inst->blend;
        const CHARANIMNEXT *r = charbaseFindNextRule(inst, &dom, dom.entry, group);
        const CHARANIMENTRY *candidate = FirstEntry(def, GroupAt(def, group));
        if (r && r->entry != -1 && EntryAt(def, r->entry))
            candidate = EntryAt(def, r->entry);
        float lock = dom.lockBefore;
        if (r && r->lockBefore >= 0.0f)
            lock = r->lockBefore;
        if (r && (r->flags & CHARNEXT_HOLD))
            cur.flags |= 2;
        if (!(flags & CHARSETANIM_FORCE) && Locked(def, dom, lock))
            return cur.group;
        // Equal priority may replace the incoming state, lower may not. CHARSETANIM_FORCE lifts
        // the lock above but not this test.
        if (candidate && nx.entry && candidate->blendPriority < nx.entry->blendPriority)
            return cur.group;
    }
    // Set before SetUpNext, which resets the weight to 0 when it starts the new state at once.
    inst->blend = weight;
    Idle(&nx);
    return SetUpNext(inst, group, flags);
}

int32_t charbaseUpdate(CHARINST *inst, float dt) {
    if (!inst)
        return -1;
    CHARANIMSTATE &cur = inst->cur, &nx = inst->next;
    const CHARDEF *def = inst->def;
    const ZoVec pos = {inst->matrix.m[3][0], inst->matrix.m[3][1], inst->matrix.m[3][2]};
    // FLT_MAX means that no earlier position is known, so the first update measures a distance of
    // 0 instead of a huge jump.
    if (inst->lastPos.x == FLT_MAX || inst->lastPos.y == FLT_MAX || inst->lastPos.z == FLT_MAX)
        inst->lastPos = pos;
    const ZoVec moved = {pos.x - inst->lastPos.x, pos.y - inst->lastPos.y, pos.z - inst->lastPos.z};
    const float distance = ZoVecLength(&moved) * inst->distScale;

    // An entry's automatic rule is one aimed at its own group. CHARSETANIM_RESTART is needed
    // because a request for the playing group would otherwise return early.
    if (nx.group == -1 && cur.entry) {
        const CHARANIMNEXT *r = charbaseFindNextRule(inst, &cur, cur.entry, cur.group);
        if (r && (r->flags & CHARNEXT_AUTO))
            charbaseSetAnim(inst, cur.group, CHARSETANIM_FORCE | CHARSETANIM_RESTART);
    }

    // Zeroed so that a blend from a cur without an entry mixes from zero outputs.
    Outputs oc{}, on{};
    if (cur.entry) {
        Advance(inst, cur, true, dt, distance, &oc);
        Write(inst, oc);
    }
    if (nx.entry)
        Advance(inst, nx, false, dt, distance, &on);

    if (nx.entry && CharEntryAnim(def, nx.entry->animFile)) {
        // Also keeps the division below from seeing a zero blend time.
        if (nx.blendTime <= 0.0f)
            inst->blend = 1.0f;
        else
            inst->blend += dt / nx.blendTime;
        if (inst->blend >= 1.0f) {
            // The copy takes over next's time, cycles and once marks, so events already fired
            // during the blend are not repeated.
            cur = nx;
            Write(inst, on);
            Idle(&nx);
            inst->blend = 0.0f;
        } else {
            const float w = inst->blend;
            Outputs m;
            m.vel = Mix(oc.vel, on.vel, w);
            m.terrA = oc.terrA * (1 - w) + on.terrA * w;
            m.terrB = oc.terrB * (1 - w) + on.terrB * w;
            m.terrOffset = Mix(oc.terrOffset, on.terrOffset, w);
            Write(inst, m);
            // Added after the mix. The velocity is rewritten from the mix on every blending
            // update, so this term does not pile up.
            ZoVecAddScaledInPlace(&inst->vel, &nx.blendVel, dt);
        }
    }
    inst->lastPos = pos;
    // A non-zero third component marks an entry with its own scale; otherwise the definition's is
    // used.
    if (cur.group != -1 && cur.entry && cur.entry->tbrScale[2] != 0.0f)
        inst->tbrScale = {cur.entry->tbrScale[0], cur.entry->tbrScale[1], cur.entry->tbrScale[2]};
    else if (def)
        inst->tbrScale = {def->tbrScale[0], def->tbrScale[1], def->tbrScale[2]};
    for (int i = 0; i < CharBase.moduleCount; i++)
        if (CharBase.modules[i].update)
            CharBase.modules[i].update(inst, CharModuleData(inst, i));
    return cur.group;
}
