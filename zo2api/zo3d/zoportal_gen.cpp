// Portals. Frusta are taken from a bump pool that the frame start resets;
// each holds its planes twice: as a list for the polygon and sphere tests
// and packed as two plane matrices for the renderer's object tests. The walk
// is recursive, bounded by the depth limit and by a room path that refuses
// cycles. The camera copies, the path and the pool are engine-wide; a walk
// must not be re-entered.
#include "zoportal.h"

#include <cmath>
#include <cstring>

#include "zo3d_state.h"
#include "zocamera.h"
#include "zodebugdraw.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zomem.h"
#include "zomemfile.h"
#include "zoportal_local.h"
#include "zospecial.h"

ZoPortalState ZoPortalData{};
// These names are references into the state, so a write through either one is seen by the other.
int &ZoPortalEnable = ZoPortalData.enable;
int &ZoPortalDebugDraw = ZoPortalData.debugDraw;
const ZoVec *&ZoPortalDebugPosition = ZoPortalData.debugPosition;
int &ZoPortalDebugSphere = ZoPortalData.debugSphere;

void ZoPortalModuleReset() {
    Zo3dStateRenew(ZoPortalData);
}

namespace {
ZoPortalState &st = ZoPortalData;

// Null for a null scene as well as for a scene without portals; callers test the one result.
ZoPortalSet *SetOf(const ZoGScn *scene) {
    return scene ? scene->vis.portals : nullptr;
}

// The signed distance is in world units only when the plane's normal has unit length; the sign is
// right either way.
float PlaneDist(const float *p, const ZoVec &v) {
    return p[0] * v.x + p[1] * v.y + p[2] * v.z + p[3];
}

uintptr_t Align16(uintptr_t p) {
    return (p + 15) & ~uintptr_t(15);
}

void Clamp1(float *v) {
    for (int i = 0; i < 3; i++)
        v[i] = v[i] < -1.0f ? -1.0f : (v[i] > 1.0f ? 1.0f : v[i]);
}

// Planes go into columns, so multiplying a row vector (x, y, z, 1) by the matrix yields the
// distances to four planes at once.
void SetColumn(VuMtx &m, int col, const float *plane) {
    for (int r = 0; r < 4; r++)
        m.m[r][col] = plane[r];
}

// World plane from a view-space normal through the camera.
void ViewPlane(float *out, float nx, float ny, float nz) {
    ZoVec n = {nx, ny, nz}, w;
    ZoVecNormalise(&n, &n);
    // The fourth component is 0, so the camera's translation row adds nothing and only the
    // direction is turned into world space.
    const float v[4] = {n.x, n.y, n.z, 0.0f};
    float r[4];
    ZoVec4MtxTransform(r, v, &st.walker.camMtx);
    w = {r[0], r[1], r[2]};
    out[0] = w.x;
    out[1] = w.y;
    out[2] = w.z;
    // This offset makes the plane pass through the camera position.
    out[3] = -ZoVecDot(&w, &st.walker.camPos);
}

// Screen rectangle of points projected by the clip matrix, clamped to -1..1.
void ScreenRect(const ZoVec *v, int n, float *min, float *max) {
    // The bounds start inside out so that the first point sets both. Without points the clamp
    // would leave min at 1 and max at -1, an empty rectangle.
    for (int i = 0; i < 3; i++) {
        min[i] = 3.4028235e38f;
        max[i] = -3.4028235e38f;
    }
    for (int i = 0; i < n; i++) {
        ZoVec p;
        ZoVecMtxTransformProject(&p, &v[i], &st.walker.clip);
        const float c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; k++) {
            min[k] = std::fmin(min[k], c[k]);
            max[k] = std::fmax(max[k], c[k]);
        }
    }
    Clamp1(min);
    Clamp1(max);
}

// Copies the current camera into the walker. The plane, rectangle and sphere tests read these
// copies, so this must run before a root frustum is built or a start room is looked up. camPlane
// lies through the eye across the view axis: positive distances are in front.
void TakeCamera() {
    const ZoCamera *c = ZoCameraGetCurrent();
    st.walker.camMtx = c->mtx;
    st.walker.camPos = {c->mtx.m[3][0], c->mtx.m[3][1], c->mtx.m[3][2]};
    ZoCameraGetClipMtxs(&st.walker.clip, nullptr);
    const ZoVec z = {c->mtx.m[2][0], c->mtx.m[2][1], c->mtx.m[2][2]};
    st.walker.camPlane[0] = z.x;
    st.walker.camPlane[1] = z.y;
    st.walker.camPlane[2] = z.z;
    st.walker.camPlane[3] = -ZoVecDot(&z, &st.walker.camPos);
}
} // namespace

// The caller keeps ownership of the memory, which must last as long as frusta are taken from it.
void ZoPortalSetFramePool(void *start, void *stop) {
    st.poolStart = reinterpret_cast<uintptr_t>(start);
    st.poolEnd = reinterpret_cast<uintptr_t>(stop);
    ZoPortalFrameReset();
}

// Gives back every frustum at once by rewinding the cursor. Pointers handed out earlier then refer
// to memory that will be reused, so a set's list has to be rebuilt by ZoPortalVisibility before it
// is queried again.
void ZoPortalFrameReset() {
    st.cursor = Align16(st.poolStart);
    st.end = st.poolEnd;
}

void *ZoPortalFrameCursor() {
    return reinterpret_cast<void *>(st.cursor);
}
void *ZoPortalFrameEnd() {
    return reinterpret_cast<void *>(st.end);
}

int ZoPortalSetEnable(int on) {
    const int old = ZoPortalEnable;
    ZoPortalEnable = on;
    return old;
}

// Takes a frustum and room for n planes from the pool and enters it in the walker's set at once,
// before its contents are filled in. Callers must therefore set the room, the rectangle, the
// planes and the matrices themselves. Null means no set is active, the list is full or the pool
// has run out.
ZoPortalFrustum *ZoPortalFrustumAlloc(int n) {
    ZoPortalSet *set = st.walker.set;
    if (!set || set->frustumCount >= ZOPORTAL_MAX_FRUSTA - 1) {
        ZO_ERROR("Portal max frustra exceeded.");
        return nullptr;
    }
    const uintptr_t header = Align16(st.cursor);
    // The header is checked first, so the subtraction in the second test cannot wrap. Four planes
    // need 64 bytes beyond the header, and an exact fit is refused.
    if (header + sizeof(ZoPortalFrustum) >= st.end ||
        uintptr_t(n) * 16 >= st.end - (header + sizeof(ZoPortalFrustum))) {
        ZO_ERROR("Portal frustrum stack overflow.");
        return nullptr;
    }
    ZoPortalFrustum *f = reinterpret_cast<ZoPortalFrustum *>(header);
    st.cursor = header + sizeof(ZoPortalFrustum);
    f->planes = reinterpret_cast<float *>(st.cursor);
    st.cursor += uintptr_t(n) * 16;
    f->planeCount = int16_t(n);
    set->frusta[set->frustumCount++] = f;
    return f;
}

// Spreads up to eight planes over the two matrices: 0 to 3 into a, 4 to 7 into b. Columns without
// a plane of their own hold the camera plane, so they add no false limit. Three planes give a = 0,
// 1, 2, camera and b = camera four times; planes after the eighth stay in the list only. Call it
// again whenever planes are changed by hand.
void ZoPortalFrustumPack(ZoPortalFrustum *f) {
    for (int c = 0; c < 4; c++)
        SetColumn(f->b, c, st.walker.camPlane);
    SetColumn(f->a, 3, st.walker.camPlane);
    const int n = f->planeCount;
    for (int i = 0; i < 3 && i < n; i++)
        SetColumn(f->a, i, f->planes + 4 * i);
    // Plane 3 replaces the camera plane in the last column of a; from plane 4 on the column in b
    // is i - 4.
    for (int i = 3; i < n && i < 8; i++)
        SetColumn(i == 3 ? f->a : f->b, i == 3 ? 3 : i - 4, f->planes + 4 * i);
}

// Builds four planes through the eye that enclose a screen rectangle in -1..1 coordinates. All
// normals point inwards, so a distance of zero or more means inside.
ZoPortalFrustum *ZoPortalFrustumFromRect(const float *min, const float *max, int room) {
    ZoPortalFrustum *f = ZoPortalFrustumAlloc(4);
    if (!f)
        return nullptr;
    std::memcpy(f->min, min, sizeof f->min);
    std::memcpy(f->max, max, sizeof f->max);
    f->room = int16_t(room);
    const ZoCamera *c = ZoCameraGetCurrent();
    float sn, cs;
    ZoCameraSinCos(c->fov, &sn, &cs);
    // t and s are the vertical and horizontal slopes of the view's edge: at depth z the screen
    // edge lies at t * z and s * z.
    const float t = sn / cs, s = t / c->aspect;
    // Keeps x <= s * max[0] * z. With s 0.8 and max[0] 0.5, a point at depth 10 is inside up to x
    // = 4. The next three calls do the same for the left, lower and upper edges.
    ViewPlane(f->planes + 0, -1.0f, 0.0f, s * max[0]);
    ViewPlane(f->planes + 4, 1.0f, 0.0f, -s * min[0]);
    ViewPlane(f->planes + 8, 0.0f, 1.0f, -t * min[1]);
    ViewPlane(f->planes + 12, 0.0f, -1.0f, t * max[1]);
    ZoPortalFrustumPack(f);
    return f;
}

// Builds one plane through the eye and each portal edge, so the new frustum has the portal's exact
// outline. The parent's planes are not carried over, which is why ZoPortalWalk uses this only for
// a portal wholly inside the parent.
ZoPortalFrustum *ZoPortalFrustumFromPortal(const ZoPortal *portal, int room) {
    const int v = portal->vertexCount;
    ZoPortalFrustum *f = ZoPortalFrustumAlloc(v);
    if (!f)
        return nullptr;
    f->room = int16_t(room);
    const ZoVec &e = st.walker.camPos;
    const float s = PlaneDist(portal->plane, e);
    for (int i = 0; i < v; i++) {
        ZoVec a, b, n;
        ZoVecSub(&a, &portal->vertices[i], &e);
        // The modulo joins the last vertex to the first and closes the outline.
        ZoVecSub(&b, &portal->vertices[(i + 1) % v], &e);
        ZoVecCross(&n, &a, &b);
        ZoVecNormalise(&n, &n);
        // The direction of the cross product depends on which side of the portal the eye is on.
        // Flipping by that side keeps the normals pointing inwards from both rooms.
        const float k = s < 0.0f ? 1.0f : -1.0f;
        float *p = f->planes + 4 * i;
        p[0] = k * n.x;
        p[1] = k * n.y;
        p[2] = k * n.z;
        p[3] = -k * ZoVecDot(&n, &e);
    }
    // The planes do not need this rectangle, but ZoPortalClipPortal intersects later portals with
    // it.
    ScreenRect(portal->vertices, v, f->min, f->max);
    ZoPortalFrustumPack(f);
    return f;
}

// Returns 0 when the portal cannot be seen through the frustum, 1 when it lies wholly inside and 2
// when it may cross the edge and needs clipping. The scene must have a portal set.
int ZoPortalTestPortal(const ZoPortal *portal, const ZoPortalFrustum *f, const ZoGScn *scene,
                       int room, int other) {
    const ZoPortalSet *set = SetOf(scene);
    // Towards a room of higher priority the portal only opens when the eye is on the current
    // room's side of it. The front room's side has positive distances; an eye exactly on the plane
    // passes.
    if (set->rooms[room].priority < set->rooms[other].priority) {
        const float d = PlaneDist(portal->plane, st.walker.camPos);
        if ((portal->frontRoom == room && d < 0.0f) || (portal->backRoom == room && d > 0.0f))
            return 0;
    }
    const int n = f->planeCount, v = portal->vertexCount;
    int inside = 0;
    for (int p = 0; p < n; p++) {
        int out = 0;
        for (int i = 0; i < v; i++) {
            if (PlaneDist(f->planes + 4 * p, portal->vertices[i]) >= 0.0f)
                inside++;
            else
                out++;
        }
        // All vertices behind one plane put the whole polygon outside. A polygon outside the
        // frustum but not behind any single plane still gives 2, which errs towards drawing.
        if (out == v)
            return 0;
    }
    // inside counts across all planes: a four-sided portal against four planes needs 16 to be
    // wholly inside, and 15 already gives 2.
    return inside == n * v ? 1 : 2;
}

// Returns 0 when nothing shows, 1 with a narrower frustum in *out, or 4 when the portal crosses
// the camera plane and has no usable screen rectangle. The frustum encloses the clipped bounding
// rectangle, so it may be wider than the portal itself.
int ZoPortalClipPortal(const ZoPortal *portal, const ZoPortalRoom *otherRec, int other,
                       const ZoPortalFrustum *f, ZoPortalFrustum **out) {
    const int v = portal->vertexCount;
    int front = 0;
    for (int i = 0; i < v; i++)
        if (PlaneDist(st.walker.camPlane, portal->vertices[i]) > 0.0f)
            front++;
    if (front == 0)
        return 0;
    // A vertex behind the eye would project to a false position, so this test has to come before
    // ScreenRect.
    if (front < v)
        return 4;
    float min[3], max[3];
    ScreenRect(portal->vertices, v, min, max);
    // Rectangles that only touch are refused too: 0..0.5 and 0.5..1 share no area.
    if (max[0] <= f->min[0] || max[1] <= f->min[1] || f->max[0] <= min[0] || f->max[1] <= min[1])
        return 0;
    // Only x and y are intersected; z keeps the portal's own range. A portal spanning -0.2..0.6 in
    // a parent of -1..0.3 becomes -0.2..0.3.
    for (int k = 0; k < 2; k++) {
        min[k] = std::fmax(min[k], f->min[k]);
        max[k] = std::fmin(max[k], f->max[k]);
    }
    ZoPortalDrawClip(portal->plane, otherRec, min, max);
    *out = ZoPortalFrustumFromRect(min, max, other);
    return *out ? 1 : 0;
}

// Handles one room seen through f, then recurses through its portals with a frustum for each
// neighbour. A room may be reached again by another branch with a different frustum; only its
// reappearance on the current path stops the walk.
void ZoPortalWalk(ZoGScn *scene, const ZoPortalFrustum *f, int room, int fromRoom, int depth) {
    // The loop leaves out path[depth - 1], the room just left, because the fromRoom test below
    // already bars going straight back. Entries beyond depth are leftovers of other branches and
    // are not read.
    for (int i = 0; i <= depth - 2; i++)
        if (st.walker.path[i] == room)
            return;
    // Must stay ahead of the write to path[depth].
    if (depth >= ZOPORTAL_MAX_DEPTH) {
        ZO_WARNING("Max portal depth exceeded.");
        return;
    }
    st.walker.path[depth] = int16_t(room);
    ZoPortalSet *set = SetOf(scene);
    ZoPortalRoom &rec = set->rooms[room];
    // The camera's own room is marked without a frustum test; other rooms have their contents
    // tested against f.
    if (room == st.walker.cameraRoom)
        ZoPortalMarkRoom(&rec, scene);
    else
        ZoPortalTestRoom(scene, &rec, f);
    // Bit 4 records that this walk reached the room; ZoPortalVisibility clears it before starting.
    rec.flags |= 4;
    if (depth >= set->depthLimit || rec.portalCount == 0)
        return;
    for (int k = 0; k < rec.portalCount; k++) {
        const ZoPortal &portal = set->portals[rec.portalRefs[k]];
        const int other = portal.backRoom == room ? portal.frontRoom : portal.backRoom;
        if (other == fromRoom)
            continue;
        // A portal without bit 1 counts as closed, and the room behind it is not entered through
        // it.
        const int r = (portal.flags & 1) ? ZoPortalTestPortal(&portal, f, scene, room, other) : 0;
        if (r == 1) {
            ZoPortalDrawPortal(&portal, &set->rooms[other]);
            ZoPortalFrustum *next = ZoPortalFrustumFromPortal(&portal, other);
            // When the pool or list is exhausted only this branch is dropped; the remaining
            // portals are still tried.
            if (next)
                ZoPortalWalk(scene, next, other, room, depth + 1);
        } else if (r == 2) {
            ZoPortalFrustum *next = nullptr;
            const int r2 = ZoPortalClipPortal(&portal, &set->rooms[other], other, f, &next);
            if (r2 == 1) {
                ZoPortalWalk(scene, next, other, room, depth + 1);
            } else if (r2 == 4) {
                // The portal crosses the camera plane, so the neighbour inherits the parent's view
                // unnarrowed. It needs its own copy because later queries find frusta by their
                // room number.
                ZoPortalFrustum *copy = ZoPortalFrustumAlloc(f->planeCount);
                if (!copy)
                    continue;
                // The struct assignment overwrites the copy's plane pointer, so it is saved here
                // and put back, and the planes are then copied into the new storage. The packed
                // matrices come along with the assignment and need no repacking.
                float *planes = copy->planes;
                const int16_t n = copy->planeCount;
                *copy = *f;
                copy->planes = planes;
                copy->planeCount = n;
                std::memcpy(planes, f->planes, size_t(n) * 16);
                copy->room = int16_t(other);
                ZoPortalWalk(scene, copy, other, room, depth + 1);
            }
        }
    }
}

// Returns 1 when a walk was made and 0 otherwise, including when portals are switched off, the
// scene has none or the camera is in no room. Later queries on the set read the frusta and camera
// room left by this call.
int ZoPortalVisibility(ZoGScn *scene) {
    ZoPortalSetVisBits(scene);
    if (!ZoPortalEnable) {
        ZoPortalAllVisible(scene);
        return 0;
    }
    ZoPortalSet *set = SetOf(scene);
    if (!set || set->portalCount == 0 || set->roomCount == 0 || scene->boundsCount == 0)
        return 0;
    // Only the set's list is emptied. The pool cursor stays where it is, so several scenes can
    // draw from the pool in one frame.
    set->frustumCount = 0;
    // ZoPortalFrustumAlloc adds to this set, so it must be chosen before the root frustum is made.
    st.walker.set = set;
    ZoPortalNoneVisible(scene);
    TakeCamera();
    // The debug position changes only the room the walk starts in; the frusta still come from the
    // camera.
    st.walker.cameraRoom =
        ZoPortalFindRoom(scene, ZoPortalDebugPosition ? ZoPortalDebugPosition : &st.walker.camPos);
    set->cameraRoom = st.walker.cameraRoom;
    if (st.walker.cameraRoom == -1)
        return 0;
    const float lo[3] = {-1.0f, -1.0f, -1.0f}, hi[3] = {1.0f, 1.0f, 1.0f};
    // Room -2 matches no real room, so room queries pass over the root frustum.
    ZoPortalFrustum *root = ZoPortalFrustumFromRect(lo, hi, -2);
    if (!root)
        return 0;
    ZoPortalDrawCamera();
    for (int i = 0; i < set->roomCount; i++)
        set->rooms[i].flags &= ~4;
    // A fromRoom of -1 equals no room index, so none of the first room's portals is skipped as the
    // way back.
    ZoPortalWalk(scene, root, st.walker.cameraRoom, -1, 0);
    if (ZoPortalDebugSphere >= 0 && ZoPortalDebugSphere < scene->boundsCount) {
        const float *s = scene->spheres + 4 * ZoPortalDebugSphere;
        const ZoVec centre = {s[0], s[1], s[2]};
        ZoDebugDrawEllipsoid(&centre, 0x400000, s[3], 1.0f);
    }
    return 1;
}

namespace {
// Room planes face outwards, the reverse of frustum planes. A point on a boundary counts as
// inside, so two adjoining rooms can both claim it.
bool InRoom(const ZoPortalRoom &r, const ZoVec &p) {
    for (int i = 0; i < r.planeCount; i++)
        if (PlaneDist(r.planes + 4 * i, p) > 0.0f)
            return false;
    return true;
}
} // namespace

// Collects up to two candidate rooms, then lets a portal they share decide between them. Returns
// -1 for no set, no point, no room or a pair that cannot be resolved.
int ZoPortalFindRoom(const ZoGScn *scene, const ZoVec *point) {
    const ZoPortalSet *set = SetOf(scene);
    if (!set || !point)
        return -1;
    int slot[2] = {-1, -1}, found = 0;
    for (int i = 0; i < set->roomCount; i++) {
        if (!InRoom(set->rooms[i], *point))
            continue;
        // A third match replaces the candidate of lower priority. With rooms 2, 5 and 7 at
        // priorities 1, 3 and 2, slots {2, 5} become {7, 5}. Further matches are counted but
        // change nothing.
        if (found == 2) {
            const ZoPortalRoom &a = set->rooms[slot[0]], &b = set->rooms[slot[1]];
            if (a.priority == b.priority) {
                ZO_ERROR("Overlapping portal rooms.");
                return -1;
            }
            const int lower = a.priority < b.priority ? 0 : 1;
            // Bit 1 on a room permits overlap; an error is reported when the displaced room lacks
            // it, but the search goes on.
            if (!(set->rooms[slot[lower]].flags & 1))
                ZO_ERROR("Overlapping portal rooms.");
            slot[lower] = i;
        } else if (found < 2) {
            slot[found] = i;
        }
        found++;
        // Two ordinary rooms are enough to settle the matter; only a room with bit 1 makes a
        // further match worth looking for.
        if (found == 2 && !(set->rooms[slot[0]].flags & 1) && !(set->rooms[slot[1]].flags & 1))
            break;
    }
    if (found == 0)
        return -1;
    if (found == 1)
        return slot[0];
    const ZoPortalRoom &a = set->rooms[slot[0]], &b = set->rooms[slot[1]];
    for (int i = 0; i < a.portalCount; i++)
        for (int j = 0; j < b.portalCount; j++)
            if (a.portalRefs[i] == b.portalRefs[j]) {
                const ZoPortal &p = set->portals[a.portalRefs[i]];
                // The same side rule as in ZoPortalTestPortal: negative is the back room, zero or
                // more the front room.
                return PlaneDist(p.plane, *point) < 0.0f ? p.backRoom : p.frontRoom;
            }
    return -1;
}

// Returns 0 outside, 1 wholly inside, 2 crossing an edge. It uses the camera plane of the latest
// walk, because a frustum's plane list has no plane to reject what lies behind the eye.
int ZoPortalSphereInFrustum(const float *sphere, const ZoPortalFrustum *f) {
    const ZoVec c = {sphere[0], sphere[1], sphere[2]};
    const float r = sphere[3];
    int counted = 0;
    for (int i = 0; i < f->planeCount; i++) {
        const float d = PlaneDist(f->planes + 4 * i, c);
        // A sphere that just touches a plane from outside (d == -r) is kept as crossing.
        if (d < -r)
            return 0;
        if (d > r)
            counted++;
    }
    const float d = PlaneDist(st.walker.camPlane, c);
    if (d < -r)
        return 0;
    return d > r && counted == f->planeCount ? 1 : 2;
}

// Answers from the last walk: 0 hidden, non-zero visible. Scenes without portals and the camera's
// room always give 1; this includes room -1 while the camera is in no room.
int ZoPortalSphereVisible(const ZoGScn *scene, const ZoVec *centre, int room, float radius) {
    const ZoPortalSet *set = SetOf(scene);
    if (!set || set->portalCount == 0 || room == set->cameraRoom)
        return 1;
    if (set->frustumCount == 0)
        return 0;
    const float sphere[4] = {centre->x, centre->y, centre->z, radius};
    for (int i = 0; i < set->frustumCount; i++)
        if (set->frusta[i]->room == room) {
            // A room seen through several portals has several frusta. The first that admits the
            // sphere decides, so 2 does not rule out that another would give 1.
            const int r = ZoPortalSphereInFrustum(sphere, set->frusta[i]);
            if (r)
                return r;
        }
    return 0;
}

int ZoPortalGetRoomCount(const ZoGScn *scene) {
    const ZoPortalSet *set = SetOf(scene);
    return set ? set->roomCount : 0;
}

// The caller provides one byte per room. Without portals the buffer is left untouched, so it
// should be preset.
void ZoPortalGetVisibleRooms(const ZoGScn *scene, uint8_t *out) {
    const ZoPortalSet *set = SetOf(scene);
    if (!set || set->portalCount == 0)
        return;
    std::memset(out, 0, size_t(set->roomCount));
    if (set->cameraRoom >= 0 && set->cameraRoom < set->roomCount)
        out[set->cameraRoom] = 1;
    // Skips the root, whose negative room number would index before the buffer.
    for (int i = 0; i < set->frustumCount; i++)
        if (set->frusta[i]->room >= 0)
            out[set->frusta[i]->room] = 1;
}

// Uses the same counting as ZoPortalTestPortal on the box's eight corners, with inward normals. A
// count of 0 gives 1, since no plane limits the box.
int ZoPortalBoxInPlanes(const ZoVec *min, const ZoVec *max, const float *planes, int count) {
    int inside = 0;
    for (int p = 0; p < count; p++) {
        int out = 0;
        for (int i = 0; i < 8; i++) {
            // The three bits of i pick min or max per axis: i = 5 is max x, min y, max z.
            const ZoVec c = {(i & 1) ? max->x : min->x, (i & 2) ? max->y : min->y,
                             (i & 4) ? max->z : min->z};
            if (PlaneDist(planes + 4 * p, c) < 0.0f)
                out++;
            else
                inside++;
        }
        if (out == 8)
            return 0;
    }
    return inside == 8 * count ? 1 : 2;
}

// --- Attached blocks, instance ids and special enumeration ----------------

namespace {

int32_t Left(ZoFileHandle f) {
    return ZoMemFileSize(f) - ZoMemFilePos(f);
}

// The count and mapping words, then the blocks where they lie; null, or what
// was wrong with them.
const char *ReadBlocks(ZoFileHandle f, int32_t *n, int32_t *mapping, ZoGScnInstAnim **blocks) {
    if (Left(f) < 8)
        return "data past the chunk's end";
    *n = ZoFileReadInt(f);
    *mapping = ZoFileReadInt(f);
    // Dividing the bytes left avoids the overflow that multiplying a large count could cause.
    if (*n < 0 || uint32_t(*n) > uint32_t(Left(f)) / sizeof(ZoGScnInstAnim))
        return "count beyond the chunk";
    // The scene stores this count in 16 bits, signed.
    if (*n > 0x7FFF)
        return "instance-animation count above 32767";
    *blocks = static_cast<ZoGScnInstAnim *>(ZoMemFileGetPtr(f));
    if (reinterpret_cast<uintptr_t>(*blocks) & 15)
        return "instance-animation records not 16-byte aligned";
    // The pointer was taken before this step past the records. They are used in place, so the
    // file's memory must outlive the scene's use of them.
    ZoMemFileSeek(f, *n * int32_t(sizeof(ZoGScnInstAnim)), 1);
    return nullptr;
}

// The block takes the matrix and the number of the instance it is attached to.
void Attach(ZoGScnInstAnim *block, const void *matrix, int32_t instance) {
    std::memmove(&block->matrix, matrix, 64); // a file may lay the two over each other
    block->instance = uint16_t(instance);
}

// Records the blocks in the scene and reserves one 64-byte matrix for each from the scene's
// buffer. With n 0 nothing is reserved.
const char *Keep(ZoGScn *s, int32_t n, ZoGScnInstAnim *blocks) {
    s->instAnimCount = int16_t(n);
    s->instAnims = blocks;
    if (n) {
        s->instAnimMatrices =
            reinterpret_cast<VuMtx *>(uintptr_t(ZoGScnBufferAllocAligned(64 * n, 16)));
        if (!s->instAnimMatrices)
            return "scene buffer full";
    }
    return nullptr;
}

} // namespace

// Links animation blocks to instances and returns null, or a message on failure. A non-zero
// mapping word means each block names its own instance; otherwise the marked instances are matched
// in order, so external words 0, 1, 1 give block 0 to instance 1 and block 1 to instance 2.
const char *ZoGScnReadIabl(ZoFileHandle file, ZoGScn *s) {
    int32_t n, mapping;
    ZoGScnInstAnim *blocks;
    if (const char *bad = ReadBlocks(file, &n, &mapping, &blocks))
        return bad;
    if (mapping) {
        for (int32_t k = 0; k < n; k++) {
            const int32_t i = blocks[k].instance;
            if (!s->instances || i >= s->instanceCount)
                return "record's instance outside the instance set";
            s->instances[i].external = &blocks[k].matrix;
            Attach(&blocks[k], &s->instances[i].matrix, i);
        }
    } else {
        // Instances stored with a non-zero external word take the blocks in order.
        for (int32_t i = 0, k = 0; s->instances && i < s->instanceCount && k < n; i++)
            if (s->instances[i].external) {
                // The stored word served only as a mark and is replaced by the address of the
                // block's matrix.
                s->instances[i].external = &blocks[k].matrix;
                Attach(&blocks[k++], &s->instances[i].matrix, i);
            }
    }
    return Keep(s, n, blocks);
}

// Display instances name their block by index, with 0xFFFFFFFF for none. Each word is rewritten to
// an address or 0, so this must run just once on freshly loaded data.
const char *ZoGScnReadIablDisplay(ZoFileHandle file, ZoGScn *s) {
    int32_t n, unused;
    ZoGScnInstAnim *blocks;
    if (const char *bad = ReadBlocks(file, &n, &unused, &blocks))
        return bad;
    ZoDisplayScene *d = s->displayScene;
    for (int32_t i = 0; d && d->instances && i < d->instanceCount; i++) {
        ZoDisplayInstance &inst = d->instances[i];
        if (inst.external == 0xFFFFFFFFu) {
            inst.external = 0;
            continue;
        }
        if (inst.external >= uint32_t(n))
            return "display instance's record outside the block";
        ZoGScnInstAnim *b = &blocks[inst.external];
        Attach(b, inst.base, i);
        // The field is 32 bits wide, so the block's address has to fit in that.
        inst.external = uint32_t(reinterpret_cast<uintptr_t>(b));
    }
    return Keep(s, n, blocks);
}

const char *ZoGScnReadInid(ZoFileHandle file, ZoGScn *s) {
    if (Left(file) < 8)
        return "data past the chunk's end";
    const int32_t n = ZoFileReadInt(file);
    // Steps over a word whose value is not kept, so that the pointer below lands on the ids.
    ZoFileReadInt(file);
    if (n < 0)
        return "count beyond the chunk";
    s->instIdCount = n;
    s->instIds = ZoMemFileGetPtr(file);
    return nullptr;
}

// A display scene takes precedence over the scene's own specials, and ZoSpecialGetByIndex makes
// the same choice, so both must change together.
int ZoSpecialGetCount(const ZoGScn *scene) {
    if (!scene)
        return 0;
    return scene->displayScene ? scene->displayScene->instanceCount : scene->specialCount;
}

void ZoSpecialGetByIndex(ZoHSpecial *h, ZoGScn *scene, int index) {
    // Clearing first leaves an empty handle when the index is out of range.
    ZoSpecialClear(h);
    if (index < 0 || index >= ZoSpecialGetCount(scene))
        return;
    if (ZoDisplayScene *d = scene->displayScene)
        *h = {scene, nullptr, &d->instances[index]};
    else
        *h = {scene, &scene->specials[index], nullptr};
}
