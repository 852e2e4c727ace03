// The game's terrain queries on the current terrain.
#include "gameapi/gamelib/NewTerrain.h"

#include <cmath>
#include <cstring>
#include <new>

#include "gameapi/KovoSDK/Engine/EllipsoidSlide.h"
#include "gameapi/KovoSDK/Engine/LevelPhysics.h"
#include "gameapi/KovoSDK/Engine/TerrainHook.h"
#include "gameapi/KovoSDK/Engine/TerrainMover.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zorndr2d.h"
#include "zotrig.h"

namespace {

// Answers the game's questions about the level terrain: it casts a ray, sphere or ellipsoid along
// a move, finds heights on the vertical line through a point, and slides an ellipsoid along the
// ground. One global record holds the current shape, the impact, the probe results and the scratch
// triangles, so the small getters read what an earlier query left and must run before the next
// query overwrites it. A query sets its skip mask on the shape itself and puts the old one back,
// so queries on one shape must not overlap.
NewTerrainState Fresh() {
    NewTerrainState s{};
    s.impact.face = -1;
    // A zero fill alone would read as ground at height 0 with surface 0, so empty hits need these
    // values; ClearHit sets the same ones before each probe.
    for (TerrainProbeHit &h : s.probe.hit) {
        h.height = NEWTERRAIN_NO_HEIGHT;
        h.normal[1] = 1;
        h.surface = -1;
    }
    return s;
}

} // namespace

NewTerrainState NewTerrainData = Fresh();

namespace {

NewTerrainState &nt = NewTerrainData;

// Turns 0 into all sixteen bits; other values keep their low sixteen, so 0x10003 becomes 3.
uint16_t Mask(int skipMask) {
    return skipMask == 0 ? 0xFFFF : uint16_t(skipMask);
}

// Sets a query's skip mask for its length and restores the one before.
class MaskScope {
  public:
    // The old mask is read in the initialiser list, before the body overwrites it, so the
    // destructor has the right value to put back.
    MaskScope(KdTerrain *t, int skipMask) : terrain(t), saved(t->GetSkipMask()) {
        t->SetSkipMask(Mask(skipMask));
    }
    ~MaskScope() { terrain->SetSkipMask(saved); }

  private:
    KdTerrain *terrain;
    uint16_t saved;
};

void ClearHit(TerrainProbeHit *h) {
    h->height = NEWTERRAIN_NO_HEIGHT;
    h->normal[0] = 0;
    h->normal[1] = 1;
    h->normal[2] = 0;
    h->surface = -1;
}

// Takes the float's bits, not its value: the w of a triangle corner carries a 16-bit number in its
// low half, the surface in c0 and the face flags in c1. Bits 0x3F800005 give 5.
uint16_t LowHalf(float w) {
    uint32_t word;
    std::memcpy(&word, &w, 4);
    return uint16_t(word);
}

// The height means nothing while tri is null. The pointer leads into the probe's triangle array,
// which the next probe overwrites, so Take copies what is needed out of it.
struct Candidate {
    const TerrainTriangle *tri = nullptr;
    float h = 0;
};

void Take(TerrainProbeHit *out, const Candidate &c) {
    out->height = c.h;
    out->normal[0] = c.tri->normal.x;
    out->normal[1] = c.tri->normal.y;
    out->normal[2] = c.tri->normal.z;
    out->surface = LowHalf(c.tri->c0.w);
}

// Sorts the column's upward-facing triangles into the nearest ones below and
// above the point, apart for unflagged and flagged faces.
void Classify(const ZoVec &p, const TerrainTriangle *tris, int n, float floorReach,
              float overheadReach, TerrainProbe *out) {
    Candidate below[2], above[2]; // [0] unflagged, [1] flagged
    KovoRay down{};
    down.start = {p.x, p.y, p.z, 1};
    down.direction = {0, -1, 0, 1};
    // Negative distances are accepted so that one downward ray also finds faces over the point:
    // with p.y = 10, a hit at distance -2 is a face at height 12.
    down.minAccept = -KOVO_FLT_MAX;
    down.maxAccept = KOVO_FLT_MAX;
    for (int i = n - 1; i >= 0; --i) {
        const TerrainTriangle &t = tris[i];
        KovoHit hit{};
        // Faces that point down or stand upright are dropped, so this function fills the ground
        // and surface hits and leaves both ceiling hits empty. Written as a negated test, it drops
        // a NaN normal too.
        if (!(t.normal.y > 0) || !t.RayCast(down, hit, 0))
            continue;
        const float h = p.y - hit.distance;
        if (h <= -NEWTERRAIN_NO_HEIGHT || h > NEWTERRAIN_NO_HEIGHT)
            continue;
        const int k = LowHalf(t.c1.w) != 0 ? 1 : 0;
        if (h <= p.y) {
            // Equal heights below keep the face met first, the one with the higher index since the
            // loop runs backwards. Equal heights above go to the smaller normal.y, the steeper
            // face.
            if (!below[k].tri || h > below[k].h)
                below[k] = {&t, h};
        } else if (!above[k].tri || h < above[k].h ||
                   (h == above[k].h && t.normal.y < above[k].tri->normal.y)) {
            above[k] = {&t, h};
        }
    }
    // A face above the point wins over one below if it lies within reach, so a point sunk a little
    // into the floor still finds it: at p.y = 10 with a reach of 0.5, a face at 10.3 beats one at
    // 9.8, but a face at 10.6 does not.
    if (above[0].tri && above[0].h < p.y + floorReach)
        Take(&out->hit[TERRAINPROBE_GROUND], above[0]);
    else if (below[0].tri)
        Take(&out->hit[TERRAINPROBE_GROUND], below[0]);
    // The flagged face below counts unless a higher unflagged face below the point covers it:
    // flagged at 3 under unflagged at 5 gives no surface hit, while equal heights still give one.
    if (above[1].tri && above[1].h < p.y + overheadReach)
        Take(&out->hit[TERRAINPROBE_SURFACE], above[1]);
    else if (below[1].tri && !(below[0].tri && below[0].h > below[1].h))
        Take(&out->hit[TERRAINPROBE_SURFACE], below[1]);
}

void CopyNormal(float *to, const TerrainProbeHit &h) {
    std::memcpy(to, h.normal, sizeof h.normal);
}

} // namespace

void NewTerrainSetCurrent(KdTerrain *terrain) {
    nt.current = terrain;
}

KdTerrain *NewTerrainGetCurrent() {
    return nt.current;
}

void NewTerrainInstall() {
    KovoSetTerrainBuiltHook(NewTerrainSetCurrent);
}

// When the scene has no block or the block is refused, both the cursor and the current terrain
// stay as they were.
KdTerrain *NewTerrainFromScene(int, uint8_t **cursor, int, int, int, ZoGScn *scene) {
    if (!scene || !scene->terrain)
        return nullptr;
    ZO_DEBUGMSG("Using KdTerrain from GScene");
    auto *data = static_cast<KdTerrainData *>(scene->terrain);
    if (data->version != KDTERRAIN_VERSION || !KdTerrainCheck(data, KovoImageEnd(data))) {
        ZO_WARNING("Terrain block refused");
        return nullptr;
    }
    // Rounds up to a multiple of 16, so 0x1004 becomes 0x1010. Placement new puts the object in
    // the cursor's memory, so it must not be passed to delete and lasts no longer than that
    // memory.
    uint8_t *at = reinterpret_cast<uint8_t *>((uintptr_t(*cursor) + 15) & ~uintptr_t(15));
    KdTerrain *terrain = new (at) KdTerrain(data);
    *cursor = at + sizeof(KdTerrain);
    NewTerrainSetCurrent(terrain);
    return terrain;
}

// Also drops the current terrain and any armed contact buffer, so queries miss until a terrain is
// set again.
void NewTerrainReset() {
    nt = Fresh();
}

// For move {3, 0, 4} the length is 5 and the direction {0.6, 0, 0.8}; a hit at distance 2 turns
// move into {1.2, 0, 1.6}. A miss leaves move unchanged, so test the result before reading the
// impact.
int NewTerrainCast(const ZoVec *start, ZoVec *move, int, int skipMask, float radius,
                   float verticalScale) {
    KdTerrain *t = nt.current;
    const float length = std::sqrt(move->x * move->x + move->y * move->y + move->z * move->z);
    if (!t || !(length > 0)) // a move without a direction has nothing to meet
        return 0;
    KovoRay ray{};
    ray.start = {start->x, start->y, start->z, 1};
    ray.direction = {move->x / length, move->y / length, move->z / length, 1};
    ray.maxDistance = length;
    ray.minAccept = 0;
    ray.maxAccept = length;
    ray.radius = radius;
    ray.heightScale = verticalScale;
    int hit;
    {
        MaskScope scope(t, skipMask);
        if (verticalScale != 0)
            hit = t->EllipseCast(ray, nt.impact, 0);
        else if (radius != 0)
            hit = t->SphereCast(ray, nt.impact, 0);
        else
            hit = t->RayCast(ray, nt.impact, 0);
    }
    if (!hit)
        return 0;
    VuVec &n = nt.impact.normal;
    const float nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (nl > 0) { // the ray cast leaves the face's normal unnormalised
        n.x /= nl;
        n.y /= nl;
        n.z /= nl;
    }
    int result = 1;
    // A shape of radius 2 that starts in contact gets distance -0.2, so the product below turns
    // move against its own direction, and NewTerrainImpactDistNeg reports the step back.
    if (nt.impact.distance == 0) {
        nt.impact.distance = -0.1f * radius;
        result = NEWTERRAIN_TOUCHING;
    }
    const float d = nt.impact.distance;
    *move = {ray.direction.x * d, ray.direction.y * d, ray.direction.z * d};
    return result;
}

int NewTerrainEllipseCast(const ZoVec *start, ZoVec *move, int a, float radius,
                          float verticalScale) {
    return NewTerrainCast(start, move, a, 0, radius, verticalScale);
}

int NewTerrainSphereCast(const ZoVec *start, ZoVec *move, int a, float radius) {
    return NewTerrainCast(start, move, a, 0, radius, 0);
}

int NewTerrainSphereCast2(const ZoVec *start, ZoVec *move, int a, float radius) {
    return NewTerrainSphereCast(start, move, a, radius);
}

// The mask comes before the unused int here but after it in NewTerrainCast; both are ints, so a
// swapped pair would still compile.
int NewTerrainSphereCastMasked(const ZoVec *start, ZoVec *move, int skipMask, int a, float radius) {
    return NewTerrainCast(start, move, a, skipMask, radius, 0);
}

TERIMPACTDATA *NewTerrainImpactData() {
    return &nt.impact;
}

float NewTerrainImpactDistPos() {
    return nt.impact.distance > 0 ? nt.impact.distance : 0.0f;
}

float NewTerrainImpactDistNeg() {
    return nt.impact.distance < 0 ? nt.impact.distance : 0.0f;
}

// The cast to int16_t makes the number signed, so 65535 comes out as -1.
float NewTerrainImpactSurface() {
    return float(int16_t(nt.impact.surface));
}

void NewTerrainImpactNormal(ZoVec *out) {
    *out = {nt.impact.normal.x, nt.impact.normal.y, nt.impact.normal.z};
}

int NewTerrainImpactKind() {
    return 0;
}

// The hits are cleared before the null check, so the caller gets empty results rather than old
// ones when there is no terrain. The const_cast is needed because the skip mask is set on the
// shape and then restored.
void NewTerrainProbe(const KdTerrain *terrain, const ZoVec *point, int skipMask, TerrainProbe *out,
                     float floorReach, float overheadReach) {
    for (TerrainProbeHit &h : out->hit)
        ClearHit(&h);
    if (!terrain)
        return;
    TerrainTriangle *tris = nt.probeTriangles;
    KdTerrain *t = const_cast<KdTerrain *>(terrain);
    int n;
    {
        MaskScope scope(t, skipMask);
        n = t->CollectColumnTriangles({point->x, point->y, point->z, 1}, tris,
                                      NEWTERRAIN_PROBE_TRIANGLES);
    }
    if (n > 0)
        Classify(*point, tris, n, floorReach, overheadReach, out);
}

// Probes into the module's own record, then copies everything but the ground height into
// probeResult; that height is the return value. The id getters below read the same record, so a
// direct NewTerrainProbe into another record does not change them.
float NewTerrainGetHeightEx(const ZoVec *point, int skipMask, float, float floorReach,
                            float overheadReach) {
    NewTerrainProbe(nt.current, point, skipMask, &nt.probe, floorReach, overheadReach);
    const TerrainProbeHit *h = nt.probe.hit;
    NewTerrainProbeRecord &r = nt.probeResult;
    CopyNormal(r.groundNormal, h[TERRAINPROBE_GROUND]);
    r.surfaceHeight = h[TERRAINPROBE_SURFACE].height;
    CopyNormal(r.surfaceNormal, h[TERRAINPROBE_SURFACE]);
    r.ceilingHeight = h[TERRAINPROBE_CEILING].height;
    CopyNormal(r.ceilingNormal, h[TERRAINPROBE_CEILING]);
    r.surfaceCeilingHeight = h[TERRAINPROBE_SURFACE_CEILING].height;
    CopyNormal(r.surfaceCeilingNormal, h[TERRAINPROBE_SURFACE_CEILING]);
    return h[TERRAINPROBE_GROUND].height;
}

float NewTerrainGetHeight(const ZoVec *point, int skipMask, float f, float reach) {
    return NewTerrainGetHeightEx(point, skipMask, f, reach, reach);
}

int NewTerrainProbeFloorId() {
    return nt.probe.hit[TERRAINPROBE_GROUND].surface;
}

int NewTerrainProbeCeilingId() {
    return nt.probe.hit[TERRAINPROBE_CEILING].surface;
}

int NewTerrainProbeSurfaceId() {
    return nt.probe.hit[TERRAINPROBE_SURFACE].surface;
}

int NewTerrainProbeSurfaceCeilingId() {
    return nt.probe.hit[TERRAINPROBE_SURFACE_CEILING].surface;
}

// Computes v - 2(n.v)n and expects a unit normal. With normal {0, 1, 0} and v {1, -2, 0}, k is -4
// and the result {1, 2, 0}.
void NewTerrainReflect(const ZoVec *normal, const ZoVec *v, ZoVec *out) {
    const float k = 2 * (normal->x * v->x + normal->y * v->y + normal->z * v->z);
    *out = {v->x - k * normal->x, v->y - k * normal->y, v->z - k * normal->z};
}

// Replaces the part of v along a unit normal with 0.0003, whichever way it pointed, so the result
// leaves the face very slightly. With normal {0, 1, 0} and v {1, -2, 0}, k is 2.0003 and the
// result {1, 0.0003, 0}.
void NewTerrainSlide(const ZoVec *normal, const ZoVec *v, ZoVec *out) {
    const float k = 0.0003f - (normal->x * v->x + normal->y * v->y + normal->z * v->z);
    *out = {v->x + k * normal->x, v->y + k * normal->y, v->z + k * normal->z};
}

// Nothing is written yet; the pointers must stay valid until NewTerrainMoveEllipsoid has used
// them. A limit of 0 or less is stored as given, and the move then keeps no contacts.
void NewTerrainSetContactBuffer(void *buffer, int32_t *countOut, int limit) {
    nt.contactBuffer = buffer;
    nt.contactCountOut = countOut;
    nt.contactLimit = limit < NEWTERRAIN_CONTACT_LIMIT ? limit : NEWTERRAIN_CONTACT_LIMIT;
}

void NewTerrainMoveEllipsoid(ZoVec *position, ZoVec *velocity, uint8_t *state, int, int, int,
                             int skipMask, float minSpeed, float radius, float verticalScale) {
    KdTerrain *t = nt.current;
    if (!t)
        return;
    // The position is the lowest point of the ellipsoid while the slide works on its centre, so
    // the half height is added here and taken off again afterwards. Radius 0.5 with scale 2 lifts
    // by 1.
    const float lift = radius * verticalScale;
    EllipsoidSlideRecord slide{};
    slide.centre = {position->x, position->y + lift, position->z, 1};
    slide.velocity = {velocity->x, velocity->y, velocity->z, 0};
    slide.radius = radius;
    slide.heightScale = verticalScale;
    slide.minSpeed = minSpeed;
    auto *contacts = static_cast<TerrainContact *>(nt.contactBuffer);
    const int limit = contacts && nt.contactLimit > 0 ? nt.contactLimit : 0;
    int count = 0;
    {
        MaskScope scope(t, skipMask);
        // The position changes only if the slide returns non-zero; state and velocity are written
        // back either way.
        if (KdTerrainEllipsoidSlide(&slide, *t, limit ? contacts : nullptr, &count, limit))
            *position = {slide.centre.x, slide.centre.y - lift, slide.centre.z};
    }
    *state = slide.state;
    *velocity = {slide.velocity.x, slide.velocity.y, slide.velocity.z};
    nt.lastContactCount = count;
    if (!contacts)
        return;
    const int kept = count < limit ? count : limit;
    if (nt.contactCountOut)
        *nt.contactCountOut = kept;
    for (int i = 0; i < kept; ++i) { // the callers read surface and flags as bytes
        auto *bytes = reinterpret_cast<uint8_t *>(&contacts[i].surface);
        // Both values are read before the writes, because bytes points at the surface field
        // itself.
        const uint8_t surface = uint8_t(contacts[i].surface),
                      flags = uint8_t(contacts[i].faceFlags);
        bytes[0] = surface;
        bytes[1] = flags;
    }
    nt.contactBuffer = nullptr;
    nt.contactCountOut = nullptr;
}

// Angles count 65536 to a full turn, so adding 16384 turns the sine into a cosine. The centre is
// raised as in NewTerrainMoveEllipsoid, so the drawing matches the shape that moves.
void NewTerrainDrawEllipsoid(const ZoVec *position, uint32_t colour, float radius,
                             float verticalScale) {
    const float cx = position->x, cy = position->y + radius * verticalScale, cz = position->z;
    const float half = radius * verticalScale;
    auto sine = [](int a) { return ZoSinTable[(a & 0xFFFF) >> 1]; };
    auto point = [&](int ring, int step, float *x, float *y, float *z) {
        const int lat = ring * 4096; // 22.5 degrees from the top pole
        const int lon = step * 2048;
        const float across = sine(lat) * radius;
        *x = cx + across * sine(lon + 16384);
        *y = cy + sine(lat + 16384) * half;
        *z = cz + across * sine(lon);
    };
    for (int ring = 0; ring < 9; ++ring) {
        for (int step = 0; step < 32; ++step) {
            float x0, y0, z0, x1, y1, z1;
            point(ring, step, &x0, &y0, &z0);
            // At the last step, 32 * 2048 is 65536, which the mask in sine wraps to 0 and so
            // closes the ring.
            point(ring, step + 1, &x1, &y1, &z1);
            ZoRndrDebugLineAdd(colour, x0, y0, z0, x1, y1, z1);
            // Ring 8 is the bottom pole at 180 degrees, with no ring beneath it to join.
            if (ring < 8) {
                point(ring + 1, step, &x1, &y1, &z1);
                ZoRndrDebugLineAdd(colour, x0, y0, z0, x1, y1, z1);
            }
        }
    }
}

void NewTerrainDrawEllipsoidDefault(const ZoVec *position, float radius, float verticalScale) {
    NewTerrainDrawEllipsoid(position, NEWTERRAIN_ELLIPSOID_COLOUR, radius, verticalScale);
}

// The platform functions ignore their arguments and touch no state, so the 0 returned here is not
// a handle to anything.
int NewTerrainPlatformAdd(const VuMtx *, uint16_t) {
    return 0;
}
int NewTerrainPlatformRemove(int) {
    return 0;
}
void NewTerrainPlatformSetActive(int, int) {}
int NewTerrainPlatformQuery(int) {
    return 0;
}
int NewTerrainPlatformFromSpecial(int) {
    return 0;
}
int NewTerrainPlatformCount() {
    return 0;
}
void NewTerrainPlatformSetMatrix(int, const VuMtx *) {}
void NewTerrainPlatformSetBounce(int, float, float, float) {}
int NewTerrainLastPlatform() {
    return 0;
}

int NewTerrainGetPlayerPlatform() {
    return 0;
}
int NewTerrainPlatformAddInstance(int) {
    return 0;
}
void NewTerrainRetiredUpdate(void *, float, float) {}
int NewTerrainSpecialTerrainData() {
    return 0;
}
void NewTerrainInitHook(int, int) {}
