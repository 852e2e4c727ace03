// The target manager: the double-buffered target lists and the health bars.
// The queries over the lists are in TargetQueries.cpp.
#include "TargetManager.h"

#include <cstring>

#include "game/framework/DebugSettings.h"
#include "terrchar.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "game/framework/gamesys.h"
#include "game/framework/spline.h"
#include "game/framework/support.h"
#include "zocamera.h"
#include "zoerror.h"

// Collects pointers to targets during a frame and serves queries from the list completed before
// it. AddTarget writes to the filling list; Update swaps the two lists, empties the new filling
// one and then refreshes the health bars. A target is therefore visible to queries from the Update
// after its announcement until the next one, and must stay valid that long. Health bars hold their
// own target and window pointers, which RemoveDependancies and ForgetWindow clear.
TargetManager *TheTargetManager;

namespace {
constexpr int GF_DRAW_COLLISION_SHOOTABLE = 13;
constexpr int GF_DRAW_TARGETS = 38;
constexpr int COLOUR_GREEN = int(0xFF00FF00u), COLOUR_MAGENTA = int(0xFFFF00FFu);
constexpr int COLOUR_WHITE = int(0xFFFFFFFFu);
constexpr float TARGET_DRAW_DISTANCE = 2500.0f;

// The player's view matrix and lock target; the player thing brings
// neither yet.
const VuMtx *PlayerView() {
    return nullptr;
}
const Target *PlayerLockTarget() {
    return nullptr;
}

// The 12 edges of a box, through the matrix when one is given.
void DrawBox(const VuVec &lo, const VuVec &hi, const VuMtx *m, int colour) {
    VuVec c[8];
    for (int i = 0; i < 8; i++) {
        // Bits 0, 1 and 2 of the corner number pick the high x, y and z, so corner 5 has high x,
        // low y and high z.
        const ZoVec p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        ZoVec w = p;
        if (m)
            ZoVecMtxTransform(&w, &p, m);
        c[i] = {w.x, w.y, w.z, 1};
    }
    // Each edge joins two corners that differ in one bit and is drawn from the corner where that
    // bit is clear, so none is drawn twice. Corner 1, for example, draws to 3 and 5.
    for (int i = 0; i < 8; i++)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
                DebugDrawLine(&c[i], &c[i | bit], colour, 0, 0, TARGET_DRAW_DISTANCE);
}

// A marker of three crossing lines through the position, scaled per axis.
void DrawMarker(const VuVec &at, float radius, float vertical, int colour) {
    const VuVec axes[3] = {{radius, 0, 0, 0}, {0, radius * vertical, 0, 0}, {0, 0, radius, 0}};
    for (const VuVec &a : axes) {
        const VuVec p{at.x - a.x, at.y - a.y, at.z - a.z, 1},
            q{at.x + a.x, at.y + a.y, at.z + a.z, 1};
        DebugDrawLine(&p, &q, colour, 0, 0, TARGET_DRAW_DISTANCE);
    }
}

void DrawTarget(const Target *t, int shapeColour, int boundsColour) {
    if (t->boundsMin && t->boundsMax)
        DrawBox(VuVec{t->boundsMin->x, t->boundsMin->y, t->boundsMin->z, 1},
                VuVec{t->boundsMax->x, t->boundsMax->y, t->boundsMax->z, 1}, nullptr, boundsColour);
    // The bounds are in world space and can be drawn without a matrix; the shapes below need it
    // for their position.
    if (!t->matrix)
        return;
    if (t->box) {
        // The box holds half extents, so the opposite corner is its negative and the matrix places
        // it.
        const VuVec lo{-t->box->x, -t->box->y, -t->box->z, 1};
        DrawBox(lo, *t->box, t->matrix, shapeColour);
    } else {
        DrawMarker(*TargetGetPosition(t), t->radius, t->verticalScale, shapeColour);
    }
}
} // namespace

void TargetReset(Target *) {}

const VuVec *TargetGetPosition(const Target *target) {
    if (!target || !target->matrix)
        return nullptr;
    // Points at the matrix's translation row rather than at a copy, so it follows the matrix and
    // is valid only as long as the matrix is.
    return reinterpret_cast<const VuVec *>(target->matrix->m[3]);
}

TargetManager::TargetManager(PoolRecord *, uint32_t) : SoleThing(this, QF_TARGETMANAGER) {
    filling = 0;
    counts[0] = counts[1] = 0;
}

// Empties both lists, so queries find nothing until targets are announced and an Update has
// swapped the lists. The health bars are left alone.
void TargetManager::Reset() {
    counts[0] = counts[1] = 0;
    filling = 0;
}

void TargetManager::AddTarget(Target *target) {
    if (!target)
        return;
    int &n = counts[filling];
    // Once 128 targets are listed, further ones are dropped for this frame with a warning.
    if (n >= TARGET_LIST_MAX) {
        ZoDebugMsgProlog("TargetManager", __LINE__)("WARNING: Out of targets");
        return;
    }
    if (GenFlags[GF_DRAW_COLLISION_SHOOTABLE])
        DrawTarget(target, COLOUR_MAGENTA, COLOUR_GREEN);
    // No check for duplicates: a target announced twice in a frame is listed and counted twice.
    lists[filling][n++] = target;
}

void TargetManager::Update(GameControls *, ZoPad **) {
    // The swap has to come before the clearing. The list just filled becomes the query list, and
    // the older one is emptied for new announcements.
    filling ^= 1;
    counts[filling] = 0;
    UpdateHealthBars();
}

// Compares addresses and never reads through the pointer passed in, so it can tell whether a
// remembered target was still announced last frame.
Target *TargetManager::IsTargetListed(const Target *target) const {
    const int q = filling ^ 1;
    for (int i = 0; i < counts[q]; i++)
        if (lists[q][i] == target)
            return lists[q][i];
    return nullptr;
}

int TargetManager::CountTargetsInArea(const RuntimeSpline *area, int flag8Only) {
    TargetManager *m = TheTargetManager;
    if (!m || !area)
        return 0;
    int n = 0;
    Target **list = m->QueryList();
    for (int i = 0; i < m->QueryCount(); i++) {
        const Target *t = list[i];
        if (flag8Only && !(t->flags & TARGET_AREA_COUNTED))
            continue;
        const VuVec *p = TargetGetPosition(t);
        // A target without a matrix has no position and is not counted.
        if (p && SplinePointInside(area, p))
            n++;
    }
    return n;
}

void TargetManager::ShockWaveHit(const VuVec &centre, uint32_t, void *owner, float innerRadius,
                                 float radius, float oldRadius, float newRadius, float damage) {
    // Passes no instigator and leaves the mask unused. Without a target manager the wave does no
    // damage.
    if (TheTargetManager)
        TheTargetManager->SplashDamage(centre, owner, static_cast<const Target *>(nullptr),
                                       innerRadius, radius, oldRadius, newRadius, damage);
}

// ---- Screen positions ----

void TargetManager::WorldToScreen(const VuVec *position, const VuMtx *view, float *x, float *y) {
    if (!position || !view) {
        *x = 320.0f;
        *y = 240.0f;
        return;
    }
    const float *z = view->m[2], *eye = view->m[3];
    // Distance along the view's z axis from the point to the eye, positive when the point is
    // behind. With the axis (0, 0, 1) and the eye at the origin, a point at z = 5 gives -5 and
    // counts as in front.
    const float behind = z[0] * (eye[0] - position->x) + z[1] * (eye[1] - position->y) +
                         z[2] * (eye[2] - position->z);
    const VuMtx *clip = ZoCameraGetClipMtx();
    if (behind > 0.0f || !clip) {
        *x = *y = 1000.0f;
        return;
    }
    const ZoVec p{position->x, position->y, position->z};
    float h[4];
    ZoVecMtxTransform4(h, &p, clip);
    // Guards the division by w below; 1000, 1000 lies off the screen, as for points behind the
    // eye.
    if (h[3] == 0.0f) {
        *x = *y = 1000.0f;
        return;
    }
    *x = 320.0f + 320.0f * (h[0] / h[3]);
    *y = 224.0f - 224.0f * (h[1] / h[3]);
}

void TargetManager::TargetScreenPos(const Target *target, const VuMtx *view, float *x, float *y) {
    WorldToScreen(TargetGetPosition(target), view, x, y);
}

// ---- Health bars ----

void TargetManager::ShowHealthBar(Target *target, int kind, GUIWindow *windowTemplate, float,
                                  float value) {
    GUIMaker *gui = GuiMaker.maker;
    // Kinds 0 and 1 replace the caller's template with a named window; other kinds use the one
    // passed in.
    if (kind == 0)
        windowTemplate = gui ? gui->FindWindow("TargetHealthBar", 1) : nullptr;
    else if (kind == 1)
        windowTemplate = gui ? gui->FindWindow("VorticesCount", 1) : nullptr;
    if (!target)
        return;
    // Matched by target alone, so a target has one bar at a time. A repeated call updates its
    // value and restarts its display time, but keeps its window and kind.
    for (HealthBarSlot &s : bars)
        if (s.window && s.target == target) {
            s.value = value;
            s.displayTime = 1.0f;
            s.window->SetState(1);
            return;
        }
    for (HealthBarSlot &s : bars) {
        if (s.window)
            continue;
        GUIWindow *w = gui && windowTemplate ? gui->CloneWindow(windowTemplate) : nullptr;
        // Without a window the slot stays free. If all ten slots are taken, the loop ends and no
        // bar appears.
        if (!w)
            return;
        float x, y;
        TargetScreenPos(target, PlayerView(), &x, &y);
        // Moves the corner back by half the window's size, so a window 100 wide at x = 320 starts
        // at 270.
        s.position = {x - 0.5f * w->m_size[0], y - 0.5f * w->m_size[1], 0, 1};
        w->SetState(1);
        s.window = w;
        s.displayTime = 1.0f;
        s.target = target;
        s.kind = kind;
        s.value = value;
        return;
    }
}

// Has to be called when a window goes away, because UpdateHealthBars reads the state of the
// windows still held in the slots.
void TargetManager::ForgetWindow(const GUIWindow *window) {
    for (HealthBarSlot &s : bars)
        if (s.window == window) {
            s.window = nullptr;
            s.target = nullptr;
        }
}

bool TargetManager::RemoveDependancies(int kind, void *object) {
    // Only objects of kind 1 are compared with the bars' targets. Clearing the slot keeps later
    // updates from reading the removed target's matrix.
    if (kind == 1)
        for (HealthBarSlot &s : bars)
            if (s.target == object) {
                s.target = nullptr;
                s.window = nullptr;
            }
    return true;
}

void TargetManager::UpdateHealthBars() {
    if (const Target *lock = PlayerLockTarget())
        for (HealthBarSlot &s : bars) {
            if (s.target != lock || !s.window)
                continue;
            // Time runs down only for bars on the lock target: 1.0 lasts about 30 updates at 1/30
            // second each. After that the window is told to hide.
            if (s.displayTime > 0.0f) {
                s.displayTime -= FrameTiming.dt;
                s.window->SetState(1);
            } else {
                s.window->SetState(0);
            }
            if (s.kind == 1)
                break;
        }
    for (HealthBarSlot &s : bars) {
        if (!s.window)
            continue;
        // A window in state 0 gives up its slot, so hiding a window from elsewhere also ends its
        // bar. A slot that has lost its target is released too.
        if (s.window->m_state == 0) {
            s.window = nullptr;
            s.target = nullptr;
        } else if (!s.target) {
            s.window = nullptr;
        }
    }
    // Comes after the release above, so only slots still in use are projected.
    for (HealthBarSlot &s : bars)
        if (s.window && s.target) {
            float x, y;
            TargetScreenPos(s.target, PlayerView(), &x, &y);
            s.position = {x, y, 0, 1};
        }
}

// ---- Debug display ----

void TargetManager::Render(uint32_t) {
    if (!GenFlags[GF_DRAW_TARGETS])
        return;
    Target **list = QueryList();
    for (int i = 0; i < QueryCount(); i++) {
        const Target *t = list[i];
        DrawTarget(t, COLOUR_MAGENTA, COLOUR_WHITE);
        // The ray starts at the target's position, which exists only with a matrix.
        if (t->direction && t->matrix)
            DebugDrawRay(TargetGetPosition(t), t->direction, COLOUR_WHITE, 0, 0, 1.0f,
                         TARGET_DRAW_DISTANCE);
    }
}

uint32_t TargetOwnerTeam(const void *owner) {
    if (!owner)
        return 0;
    const Target *hero = TerrChars.player.owner;
    // While the player has no owner record, hero is null and any owner gets 0x20000.
    return hero && owner == hero ? 0x40000 : 0x20000;
}
