// Day/night fades and tint zones: groups of "LightFade_<digit>" specials
// cross-faded through eight states, and up to four full-screen tint layers
// per tint record, the zones fading in between their outer and inner areas.
#include <cstdio>
#include <cstring>

#include "game/framework/DebugSettings.h"
#include "game/player/FPSPlayer.h"
#include "LevelManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "levelmgr_local.h"
#include "game/framework/spline.h"
#include "game/framework/support.h"
#include "zoerror.h"
#include "zomtl.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zospecial.h"

namespace {
// The first flag makes UpdateDayNight take record 0's layer weights from groupWeight[5] to [8];
// the second makes DrawTintOverlay print its alphas.
constexpr int GF_TEST_A = 91, GF_TEST_B = 92;
constexpr int FADE_SPECIALS_MAX = 1024;
// Eight states drive four groups: an even state shows one group alone, and the odd state after it
// blends that group into the next.
constexpr int FADE_CYCLE_GROUPS = 4;
constexpr float TINT_ALPHA_MIN = 0.05f, TINT_ALPHA_MAX = 0.95f;

// A tint record's two run-time words hold its inner and outer spline.
RuntimeSpline *TintArea(const TintSpline &t, int k) {
    // The word is a 32-bit address, so a zero word reads back as a null spline.
    return reinterpret_cast<RuntimeSpline *>(uintptr_t(t.words[k]));
}
RuntimeSpline *TintInner(const TintSpline &t) {
    return TintArea(t, 0);
}
RuntimeSpline *TintOuter(const TintSpline &t) {
    return TintArea(t, 1);
}

// The used tint records: those before the first without a name.
int TintCount() {
    // Counting stops at the first gap, so a named record behind an unnamed one is not counted.
    // Without a level the count is 0.
    int n = 0;
    while (LevelWorld && n < LEVEL_TINTSPLINES && LevelWorld->tintSplines[n].splineName)
        n++;
    return n;
}

// The group weights of the state table; groups 0 to 3 only.
void StateWeights(const LightFadeState *f, float *w) {
    for (int g = 0; g < FADE_CYCLE_GROUPS; g++)
        w[g] = 0;
    // States 0, 2, 4 and 6 give groups 0 to 3 a weight of 1. The odd states 1, 3, 5 and 7 start
    // from those same groups.
    const int i = f->state & 7, g = i / 2;
    if (i % 2 == 0) {
        w[g] = 1.0f;
        return;
    }
    const float d = LevelWorld ? LevelWorld->dayNight[i] : 0.0f;
    const float t = f->timers[i];
    // The timer counts down, so k falls from 1 to 0 as the next group comes in. In state 3 with a
    // length of 10 and 4 left, group 1 gets 0.4 and group 2 gets 0.6. A length of 0 gives the next
    // group everything at once.
    const float k = d != 0 ? t / d : 0.0f;
    w[g] = k;
    // The modulo lets state 7 blend group 3 back into group 0, which closes the cycle.
    w[(g + 1) % FADE_CYCLE_GROUPS] = 1.0f - k;
}

void ReloadTimers(LightFadeState *f) {
    const float *d = LevelWorld ? LevelWorld->dayNight : nullptr;
    // A first length of 0, or no level, turns the whole cycle off: every timer becomes -1, which
    // UpdateDayNight does not count down.
    for (int k = 0; k < LIGHTFADE_STATES; k++)
        f->timers[k] = !d || d[0] == 0.0f ? -1.0f : d[k];
}

} // namespace

void LevelManager::SetupLightFades(LightFadeState *f, PoolRecord *poolTop, uint32_t poolEnd) {
    static ZoHSpecial found[FADE_SPECIALS_MAX];
    const int n = ZoSpecialFindMulti(LevelScene(), found, "LightFade_", FADE_SPECIALS_MAX, 0);
    // The prefix is ten characters long, so index 10 is the digit: "LightFade_3" belongs to group
    // 3. A name with no digit there gives -1 and is left out of both passes below.
    auto group = [](const ZoHSpecial &h) {
        const char *name = ZoSpecialGetName(&h);
        return name && std::strlen(name) > 10 && name[10] >= '0' && name[10] <= '9' ? name[10] - '0'
                                                                                    : -1;
    };
    for (int32_t &c : f->groupCount)
        c = 0;
    // The first pass only counts, so that each group's array can be taken at its exact size.
    for (int i = 0; i < n; i++)
        if (int g = group(found[i]); g >= 0)
            f->groupCount[g]++;
    for (int g = 0; g < LIGHTFADE_GROUPS; g++) {
        f->groups[g] = nullptr;
        if (f->groupCount[g] > 0)
            f->groups[g] = static_cast<ZoHSpecial *>(
                LevelTake(poolTop, poolEnd, f->groupCount[g] * sizeof(ZoHSpecial), 4));
        // The count starts again from 0 because the second pass uses it as the fill index. A group
        // whose array could not be taken therefore stays empty.
        f->groupCount[g] = 0;
    }
    for (int i = 0; i < n; i++) {
        const int g = group(found[i]);
        if (g < 0 || !f->groups[g])
            continue;
        f->groups[g][f->groupCount[g]++] = found[i];
        // Hidden here because DrawLightFades draws these specials itself, with the weight of their
        // group.
        ZoSpecialSetVisible(&found[i], 0);
        ZoSpecialSetUserFlag(&found[i], 1);
    }
    f->tintBlend = 0;
    // One material for each tint layer, shared by all tint records. The alpha mode set here is
    // only a starting value, which DrawTintOverlay replaces with the mode of the colour it draws.
    for (ZoMtl *&m : f->tintMtl) {
        m = ZoMtlCreate(1);
        m->texture = 0;
        m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
        m->alpha = 1.0f;
        uint64_t a = m->attr;
        a = ZoMtlSet(a, ZOMTL_A_ALPHA, 1);
        a = ZoMtlSet(a, ZOMTL_A_FXMTX, 0);
        a = ZoMtlSet(a, ZOMTL_A_WRAPU, 1);
        a = ZoMtlSet(a, ZOMTL_A_WRAPV, 1);
        a = ZoMtlSet(a, ZOMTL_A_DEPTH, 3);
        a = ZoMtlSet(a, ZOMTL_A_LIGHTING, 2);
        m->attr = a;
        ZoMtlUpdate(m);
    }
    // DrawLightFades rewrites only the weights of groups 0 to 3, so the others keep this 0 and
    // stay undrawn unless something else sets them.
    for (float &w : f->groupWeight)
        w = 0;
    f->firstTest = 0;
    f->state = 0;
    ReloadTimers(f);
}

void LevelManager::SetupTintZones(LightFadeState *, PoolRecord *poolTop, uint32_t poolEnd) {
    if (!LevelWorld || !poolTop)
        return;
    auto *cursor = LevelCursor(poolTop);
    // Record 0 is the base tint and has no areas; UpdateTintZones turns it on by its name alone.
    for (int r = 1; r < LEVEL_TINTSPLINES; r++) {
        TintSpline &t = LevelWorld->tintSplines[r];
        if (!t.splineName)
            continue;
        // A record named "CAVE" looks for the splines "TINT_CAVE_IN" and "TINT_CAVE_OUT". If
        // either is missing its word becomes 0, and UpdateTintZones passes over the record.
        t.words[0] = uint32_t(uintptr_t(LevelBuildNamedAreaF("TINT_%s_IN", t.splineName, &cursor)));
        t.words[1] =
            uint32_t(uintptr_t(LevelBuildNamedAreaF("TINT_%s_OUT", t.splineName, &cursor)));
    }
    // One commit covers all the splines, since each build carried the same cursor forward.
    LevelCommit(poolTop, poolEnd, cursor, "SetupTintZones");
}

void LevelManager::UpdateTintZones(LightFadeState *f) {
    if (!thePlayer || !LevelWorld)
        return;
    TintSpline *tints = LevelWorld->tintSplines;
    // The blend goes back to 0 before the zones are tested, so a player outside them all gets the
    // base tint in full.
    if (tints[0].splineName) {
        f->tintActive |= 1;
        f->tintBlend = 0;
    }
    // The height is dropped because the blend below is measured on the ground plane, where the two
    // outline points are flattened as well.
    const VuVec p = {thePlayer->Position().x, 0, thePlayer->Position().z, 1};
    for (int r = 1; r < LEVEL_TINTSPLINES; r++) {
        RuntimeSpline *in = TintInner(tints[r]), *out = TintOuter(tints[r]);
        if (!in || !out)
            continue;
        // The inner area is tested first, as the outer test would otherwise catch a player who
        // stands in both. The blend is one value for all zones, so where zones overlap the last
        // record in order decides it.
        if (SplinePointInside(in, &p)) {
            // Clearing bit 0 takes the base record out of UpdateDayNight's brightness sum while
            // the zone has full effect.
            f->tintActive = (f->tintActive | 1u << r) & ~1u;
            f->tintBlend = 1.0f;
        } else if (SplinePointInside(out, &p)) {
            f->tintActive |= 1u << r;
            VuVec a{}, b{};
            SplineGetPosAtParam(in, &a, 0, SplineGetParamXZ(in, &p));
            SplineGetPosAtParam(out, &b, 0, SplineGetParamXZ(out, &p));
            a.y = b.y = 0;
            const float w = VecDist(&a, &b);
            // The blend is 1 at the inner outline and 0 at the outer one. With the outline points
            // 10 apart and the player 4 from the inner one, it is 0.6. Outlines that meet give 0
            // instead of a division by zero.
            float blend = w > 0 ? 1.0f - VecDist(&p, &a) / w : 0.0f;
            // The player need not lie on the line between the two points, so the ratio can leave
            // the range 0 to 1 and is clamped.
            f->tintBlend = blend < 0 ? 0 : blend > 1 ? 1 : blend;
            if (GenFlags[GF_AmbSfxDebug]) {
                DebugDrawCross(&b, int(0xff0000ff), 1, 3, 0.1f, 2500.0f);
                DebugDrawCross(&p, int(0xff00ff00), 1, 3, 0.1f, 2500.0f);
                DebugDrawCross(&a, int(0xff00ff00), 1, 3, 0.1f, 2500.0f);
                SplineDebugDraw(in, 0xff8080, 0xff8080, 1, 2, 0.2f);
                SplineDebugDraw(out, 0xff8080, 0xff8080, 1, 2, 0.2f);
            }
        } else {
            f->tintActive &= ~(1u << r);
        }
    }
}

void LevelManager::DrawLightFades(LightFadeState *f) {
    float w[FADE_CYCLE_GROUPS];
    // The weights are worked out afresh from the state and its timer, then stored, because the
    // draw loop covers all groups and not just the four of the cycle.
    StateWeights(f, w);
    for (int g = 0; g < FADE_CYCLE_GROUPS; g++)
        f->groupWeight[g] = w[g];
    for (int g = 0; g < LIGHTFADE_GROUPS; g++) {
        if (f->groupWeight[g] == 0)
            continue;
        for (int i = 0; i < f->groupCount[g]; i++)
            if (VuMtx *m = ZoSpecialGetMatrix(&f->groups[g][i]))
                ZoRndrSpecialDrawAt(&f->groups[g][i], m, f->groupWeight[g]);
    }
}

void LevelManager::UpdateDayNight(LightFadeState *f) {
    if (!thePlayer || !LevelWorld)
        return;
    TintSpline *tints = LevelWorld->tintSplines;
    const int used = TintCount();
    float w[FADE_CYCLE_GROUPS];
    StateWeights(f, w);
    for (int r = 0; r < used; r++) {
        // Every used record gets the same layer weights; what sets the records apart is the blend
        // factor applied later.
        for (int k = 0; k < LIGHTFADE_LAYERS; k++)
            tints[r].run[k] = w[k];
        // A first timer of -1 means the cycle is off, so layer 0 is shown in full whatever the
        // state gives.
        if (f->timers[0] == -1.0f)
            tints[r].run[0] = 1.0f;
    }
    if (GenFlags[GF_TEST_A] && used > 0)
        for (int k = 0; k < LIGHTFADE_LAYERS; k++)
            tints[0].run[k] = f->groupWeight[5 + k];
    float brightness = 0;
    for (int r = 0; r < used; r++) {
        if (!(f->tintActive & 1u << r))
            continue;
        // The base and the zones share the brightness between them. With a blend of 0.25, a base
        // intensity of 100 and a zone intensity of 40, both at weight 1, the sum is 75 + 10 = 85.
        const float factor = r == 0 ? 1.0f - f->tintBlend : f->tintBlend;
        for (int k = 0; k < LIGHTFADE_LAYERS; k++)
            if (tints[r].run[k] > 0 && tints[r].colours[k])
                brightness += factor * tints[r].run[k] * tints[r].colours[k]->intensity;
    }
    // With no tint records the current intensity is left alone, not set to 0.
    if (used > 0)
        GameSys.burnoutIntensity = brightness;
    if (GenFlags[GF_AmbSfxDebug])
        for (int r = 0; r < used; r++)
            for (RuntimeSpline *s : {TintOuter(tints[r]), TintInner(tints[r])})
                if (s)
                    SplineDebugDraw(s, 0xff8080, 0xff8080, 1, 2, 0.2f);
    const int i = f->state & 7;
    // Only the current state's timer runs. The weights were taken above, so a change of state
    // shows from the next frame on.
    if (f->timers[i] != -1.0f && TimerCountDown(&f->timers[i])) {
        f->state = (i + 1) % LIGHTFADE_STATES;
        // Each timer is used up once in a cycle, so all of them are refilled when state 7 wraps
        // round to 0.
        if (f->state == 0)
            ReloadTimers(f);
    }
    // Comes last so that it overrides the step just made. The timer is refilled on each frame, so
    // a forced odd state with a nonzero length stands at the start of its blend and never moves
    // on. A negative value means nothing is forced.
    if (GameSys.forcedDayNight >= 0) {
        f->state = GameSys.forcedDayNight & 7;
        f->timers[f->state] = LevelWorld->dayNight[f->state];
    }
}

void LevelManager::DrawTintOverlay(LightFadeState *f) {
    if (!LevelWorld)
        return;
    TintSpline *tints = LevelWorld->tintSplines;
    const int used = TintCount();
    // The printout follows record 0 only; a -1 on its first line means that record drew nothing in
    // layer 0.
    float shown[LIGHTFADE_LAYERS] = {-1.0f, 0, 0, 0};
    int alphas[LIGHTFADE_LAYERS] = {-1, 0, 0, 0};
    for (int r = 0; r < used; r++) {
        for (int k = 0; k < LIGHTFADE_LAYERS; k++) {
            const float w = tints[r].run[k];
            const TintColour *c = tints[r].colours[k];
            if (!(w > 0) || !c)
                continue;
            ZoMtl *m = f->tintMtl[k];
            // The material is shared between records, so its mode may be left over from another
            // one; it is updated only when the mode differs.
            if (m && int(ZoMtlGet(m->attr, ZOMTL_A_ALPHA)) != c->mode) {
                m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, uint32_t(c->mode));
                ZoMtlUpdate(m);
            }
            float a = (r == 0 ? 1.0f - f->tintBlend : f->tintBlend) * w;
            a = a < TINT_ALPHA_MIN ? TINT_ALPHA_MIN : a > TINT_ALPHA_MAX ? TINT_ALPHA_MAX : a;
            // The clamped factor scales the colour's own top byte: 0.95 with an alpha of 128 gives
            // 121. The lower 24 bits pass through unchanged.
            const int alpha = int(a * float(c->rgba >> 24));
            ZoRndr2DRect(0, 0, 10240, 3840, (c->rgba & 0x00FFFFFFu) | uint32_t(alpha) << 24, m);
            if (r == 0) {
                shown[k] = a;
                alphas[k] = alpha;
            }
        }
    }
    // Returns before the font mode is pushed, so each push below is matched by its pop.
    if (!GenFlags[GF_TEST_B])
        return;
    ZoQFnt *font = ZoQFntDefault;
    ZoQFntPushMode(2);
    ZoQFntSetRenderState(font);
    ZoQFntSetScale(font, 1.0f, 1.0f);
    ZoQFntSetColour(font, 0x40808080);
    for (int k = 0; k < LIGHTFADE_LAYERS; k++) {
        char line[64];
        std::snprintf(line, sizeof line, "Alpha%i: %f - %i", k, double(shown[k]), alphas[k]);
        ZoQFntSetPos(font, -0.8f, 0.8f - 0.08f * float(k), 0.0f);
        ZoQFntPrint(font, line);
    }
    ZoQFntPopMode();
}
