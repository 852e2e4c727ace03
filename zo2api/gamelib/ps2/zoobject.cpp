// Placed scenery objects. The pool and the handle table are carved once;
// handle entries go out front to back and come back only with clear-all.
#include "zoobject.h"

#include <cmath>
#include <cstring>

#include "../zogamelib_hooks.h"
#include "ps2dma.h"
#include "ps2packet.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr_vu1.h"
#include "zospecial.h"
#include "zotrig.h"

namespace {

// Keeps records that each tie one scene object to the caller's array of placement matrices, and
// carries them from creation to drawing. ZoObjectSetup has to run before ZoObjectCreate can find a
// free record. An update marks the records near enough to the camera and adds terrain platforms
// around the given points; ZoObjectDraw reads those marks, so it follows the update. All of this
// state sits in O. The last functions turn an instance pointer into an index and seat a matrix on
// the ground.
constexpr int kColourProgram = 16;  // reads one colour quadword at VU1 address 19
constexpr int kStandardProgram = 4; // the pipeline's unlit program
constexpr uint32_t kColourAddr = 19;
constexpr float kBoxStart = 10000000.0f;
constexpr float kNoSurface = 2000000.0f;
constexpr float kProbeReach = 5.0f;

struct ObjectModule {
    ZoObjectInst *pool;
    int32_t count;
    int16_t *handles;
    int32_t tableSize, handlesUsed;
    int32_t lastTaken; // records up to and including the last taken one
    // ZoObjectDraw sets this before it begins a burst, because ZoObjectDrawCallback gets only a
    // stream and a matrix and looks up the fade distances here.
    ZoObjectInst *current;
    ZoObjectPreDrawHook preDraw;
    ZoObjectRecordHook perRecord;
};
ObjectModule O;

// With no current camera the eye is the origin, and the distance tests go on from there.
ZoVec Eye() {
    const ZoCamera *c = ZoCameraGetCurrent();
    return c ? ZoVec{c->mtx.m[3][0], c->mtx.m[3][1], c->mtx.m[3][2]} : ZoVec{0, 0, 0};
}

ZoVec At(const VuMtx &m) {
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

// Taken records can have free ones between them, so update and draw still test inUse below this
// bound. With slots 0 and 5 taken it becomes 6.
void Recount() {
    O.lastTaken = 0;
    for (int i = 0; i < O.count; i++)
        if (O.pool[i].inUse)
            O.lastTaken = i + 1;
}

// A material that blends with what is behind it.
bool Translucent(const ZoGobj *g) {
    // A missing object, geometry or material counts as opaque.
    const ZoMtl *m = g && g->geom ? g->geom->mtl : nullptr;
    if (!m)
        return false;
    const uint32_t alpha = ZoMtlGet(m->attr, ZOMTL_A_ALPHA);
    return alpha != ZOMTL_ALPHAOFF && alpha != 11;
}

// Takes the place of ZoObjectDrawCallback for opaque objects, which then get no colour quadword.
void NoPacket(ZoRndrStream *, const VuMtx *, int) {}

} // namespace

// The draw hooks go back to null as well, so they have to be set again after this.
void ZoObjectStateReset() {
    O = ObjectModule{};
}

void ZoObjectSetup(uint32_t *bufferTop, uint32_t bufferEnd, int32_t tableSize, int32_t count) {
    if (!bufferTop || count < 0 || tableSize < 0)
        return;
    const uint32_t at = ZoAlignUp(*bufferTop, 16);
    const uint32_t table = ZoAlignUp(at + uint32_t(count) * sizeof(ZoObjectInst), 16);
    const uint32_t next = table + uint32_t(tableSize) * sizeof(int16_t);
    // Tested before O or *bufferTop is written, so a buffer that is too small leaves both as they
    // were.
    if (bufferEnd < next) {
        ZO_ERROR("ZoWindSetup - Buffer is too small by %d bytes", int(next - bufferEnd));
        return;
    }
    O.pool = ZoPtr<ZoObjectInst>(at);
    O.count = count;
    O.handles = ZoPtr<int16_t>(table);
    O.tableSize = tableSize;
    O.handlesUsed = 0;
    O.lastTaken = 0;
    *bufferTop = next;
}

void ZoObjectClearAll() {
    O.handlesUsed = 0;
    O.lastTaken = 0;
    KdTerrain *kept = zogame::TerrainGetCurrent();
    for (int i = 0; i < O.count; i++) {
        ZoObjectInst &r = O.pool[i];
        if (!r.inUse)
            continue;
        // The record's platforms were added with its own terrain current, so that terrain is
        // selected for the removal and the caller's is put back after the loop.
        zogame::TerrainSetCurrent(r.terrain);
        for (int k = 0; r.platforms && k < r.count; k++)
            if (r.platforms[k] != -1) {
                zogame::TerrainPlatformRemove(r.platforms[k]);
                r.platforms[k] = -1;
            }
        r.inUse = 0;
    }
    zogame::TerrainSetCurrent(kept);
    O.current = nullptr;
}

ZoObjectInst *ZoObjectCreate(const ZoHSpecial *special, VuMtx *positions, int16_t count,
                             int16_t interactive, float nearDist, float farDist) {
    ZoObjectInst *r = nullptr;
    for (int i = 0; i < O.count && !r; i++)
        if (!O.pool[i].inUse)
            r = &O.pool[i];
    // Claimed before the arguments are checked, so the failure path below has to give it up again.
    if (r)
        r->inUse = 1;
    int16_t *handles = nullptr;
    if (count >= 0 && O.handles && O.handlesUsed + count < O.tableSize) {
        handles = O.handles + O.handlesUsed;
        O.handlesUsed += count;
    }
    ZoGobj *object = special && special->scene && special->scene->objects
                         ? ZoSpecialGetObject(special)
                         : nullptr;
    if (!r || !positions || !handles || !special || !special->scene || !special->scene->objects ||
        !object) {
        if (r)
            r->inUse = 0;
        Recount();
        return nullptr;
    }
    // The program is set on the object's geometry, so records that share the object share this
    // choice.
    const uint32_t *program =
        ZoRndrProgramBlock(Translucent(object) ? kColourProgram : kStandardProgram);
    ZoGeomListSetMtlVU1Program(object->geom, program);
    r->object = object;
    // The matrices are used in place, not copied: they must outlive the record, and ZoObjectDraw
    // writes m[2][3] in those it draws.
    r->positions = positions;
    r->platforms = handles;
    const ZoSpecialInstRec *inst = special->special ? special->special->instance : nullptr;
    r->instanceIndex = int16_t(ZoGScnFindInstanceIndex(inst, special->scene));
    r->terrain = zogame::TerrainGetCurrent();
    r->interactive = interactive;
    r->nearDist = nearDist;
    r->farDist = farDist;
    r->fadeRange = farDist - nearDist;
    r->count = count;
    r->drawn = r->visible = 0;
    // -1 means no platform; ZoObjectUpdatePlatforms and ZoObjectClearAll both test for it.
    for (int k = 0; k < count; k++)
        handles[k] = -1;
    float lo[3] = {kBoxStart, kBoxStart, kBoxStart}, hi[3] = {-kBoxStart, -kBoxStart, -kBoxStart};
    for (int i = 0; i < count; i++) {
        const float *t = positions[i].m[3];
        for (int a = 0; a < 3; a++)
            lo[a] = t[a] < lo[a] ? t[a] : lo[a];
        hi[0] = t[0] > hi[0] ? t[0] : hi[0];
        hi[2] = t[2] > hi[2] ? t[2] : hi[2];
        // A height of kNoSurface or more does not raise the top of the box: heights 3 and 2000000
        // leave hi[1] at 3.
        if (t[1] < kNoSurface && t[1] > hi[1])
            hi[1] = t[1];
    }
    r->centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    // The square of half the box diagonal, plus 1 so that a lone placement still has some extent.
    // Placements at (0, 0, 0) and (6, 0, 8) give the centre (3, 0, 4) and 9 + 16 + 1 = 26; with
    // farDist 50, activeDistSq is 2526.
    r->boundRadiusSq = dx * dx / 4 + dy * dy / 4 + dz * dz / 4 + 1.0f;
    r->activeDistSq = farDist * farDist + r->boundRadiusSq;
    Recount();
    return r;
}

void ZoObjectUpdate(const ZoVec *position) {
    const ZoVec *pushers[ZOOBJECT_PUSHERS] = {position};
    ZoObjectUpdatePlatforms(pushers);
}

// Works in two stages: the distance to the eye decides visible, then the placements of visible,
// interactive records are compared with the pushers. One with a pusher near gains a platform, one
// without loses it. Null entries are skipped, and a null list counts as nobody near.
void ZoObjectUpdatePlatforms(const ZoVec *const *pushers) {
    KdTerrain *kept = zogame::TerrainGetCurrent();
    const ZoVec eye = Eye();
    for (int i = 0; i < O.lastTaken; i++) {
        ZoObjectInst &r = O.pool[i];
        if (!r.inUse)
            continue;
        // Refreshed for non-interactive records too, because ZoObjectDraw skips a record on this
        // mark.
        r.visible = ZoVecDistSq(&eye, &r.centre, nullptr) < r.activeDistSq;
        if (!r.visible || !r.interactive)
            continue;
        zogame::TerrainSetCurrent(r.terrain);
        for (int k = 0; k < r.count; k++) {
            const ZoVec at = At(r.positions[k]);
            bool near = false;
            for (int p = 0; pushers && p < ZOOBJECT_PUSHERS && !near; p++)
                near = pushers[p] && ZoVecDistSq(pushers[p], &at, nullptr) < ZOOBJECT_NEAR_SQ;
            int16_t &h = r.platforms[k];
            if (near && h == -1) {
                h = int16_t(zogame::TerrainPlatformAdd(&r.positions[k], uint16_t(r.instanceIndex)));
                zogame::TerrainPlatformSetActive(h, 1);
            } else if (!near && h != -1) {
                zogame::TerrainPlatformRemove(h);
                h = -1;
            }
        }
    }
    zogame::TerrainSetCurrent(kept);
}

void ZoObjectDrawCallback(ZoRndrStream *stream, const VuMtx *matrix, int) {
    // The 32 bytes are the DMA tag and one colour quadword; without that room nothing is emitted.
    if (!stream || !matrix || !ZoRndrPacketRoom(stream->tail, 32))
        return;
    float alpha = 1.0f;
    // Zero in m[2][3] marks a placement inside nearDist, which keeps alpha 1. Farther out alpha
    // falls in a straight line: near 40, far 50 and distance 45 give (50 - 45) / 10 = 0.5.
    if (matrix->m[2][3] != 0.0f && O.current) {
        const ZoVec at = At(*matrix), eye = Eye();
        alpha = (O.current->farDist - ZoVecDist(&at, &eye, nullptr)) / O.current->fadeRange;
    }
    float *p = static_cast<float *>(ZoDmaTagOpenCnt(stream->tail));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_NOP;
    ZoDmaOpenTag->vif[1] = ZoVifUnpack(ZOVIF_V4_32, 1, kColourAddr);
    p[0] = p[1] = p[2] = 1.0f;
    p[3] = alpha;
    stream->tail = static_cast<uint32_t *>(ZoDmaTagClose(p + 4));
}

void ZoObjectDraw() {
    if (O.preDraw)
        O.preDraw();
    const ZoVec eye = Eye();
    for (int i = 0; i < O.lastTaken; i++) {
        ZoObjectInst &r = O.pool[i];
        if (!r.inUse || !r.visible)
            continue;
        O.current = &r;
        r.drawn = 0;
        ZoRndrBurstFn callback = ZoObjectDrawCallback;
        if (!Translucent(r.object)) {
            // The hook runs for opaque records only, and gets the position of the first placement,
            // hence the count test.
            if (O.perRecord && r.count > 0) {
                const ZoVec first = At(r.positions[0]);
                O.perRecord(&first);
            }
            callback = NoPacket;
        }
        if (!r.object || !ZoRndrBurstObjBegin(r.object, callback))
            continue;
        const float far2 = r.farDist * r.farDist, near2 = r.nearDist * r.nearDist;
        for (int k = 0; k < r.count; k++) {
            VuMtx &m = r.positions[k];
            const ZoVec at = At(m);
            const float dd = ZoVecDistSq(&at, &eye, nullptr);
            // The negated less-than also skips a placement whose distance is NaN.
            if (!(dd < far2))
                continue;
            // This element is the flag the callback reads. When nearDist equals farDist, a
            // placement that got past the far test is also inside nearDist, so the callback never
            // divides by a zero fadeRange.
            m.m[2][3] = dd < near2 ? 0.0f : 1e-11f;
            if (ZoRndrBurstObjAdd(&m))
                r.drawn = 1;
        }
        ZoRndrBurstObjFlush();
    }
}

void ZoObjectSetDrawHooks(ZoObjectPreDrawHook preDraw, ZoObjectRecordHook perRecord) {
    O.preDraw = preDraw;
    O.perRecord = perRecord;
}

// Compares byte offsets so that a pointer which is no element of the scene's array gives -1: one
// before the base, between two elements, or at instanceCount and beyond. A pointer three elements
// in gives 3.
int ZoGScnFindInstanceIndex(const ZoSpecialInstRec *instance, const ZoGScn *scene) {
    if (!instance || !scene || !scene->instances)
        return -1;
    const auto *base = reinterpret_cast<const uint8_t *>(scene->instances);
    const auto *at = reinterpret_cast<const uint8_t *>(instance);
    if (at < base)
        return -1;
    const uint32_t offset = uint32_t(at - base);
    if (offset % sizeof(ZoGScnInstance) != 0)
        return -1;
    const int index = int(offset / sizeof(ZoGScnInstance));
    return index < scene->instanceCount ? index : -1;
}

// The result is not a point: x and z hold tilt angles and y the ground height.
void ZoTerrainHeightTilt(ZoVec *out, const ZoVec *position) {
    float n[3];
    const float h = zogame::TerrainGroundHeight(position, kProbeReach, n);
    const int tiltX = ZoAtan2Angle(n[2], n[1]);
    // Measured against the length of the normal's y and z part, since the X tilt already accounts
    // for the split between those two.
    const int tiltZ = -ZoAtan2Angle(n[0], std::sqrt(n[1] * n[1] + n[2] * n[2]));
    *out = {float(tiltX), h, float(tiltZ)};
}

void ZoMtxAlignToTerrain(VuMtx *m) {
    ZoVec at = At(*m), seat;
    ZoTerrainHeightTilt(&seat, &at);
    at.y = seat.y;
    // The translation is cleared while the rotations run and written back afterwards, so they turn
    // the axes without moving the object. Its x and z return unchanged; y becomes the ground
    // height.
    m->m[3][0] = m->m[3][1] = m->m[3][2] = 0.0f;
    ZoMtxRotateZ(m, ZoAngle(seat.z));
    ZoMtxRotateX(m, ZoAngle(seat.x));
    m->m[3][0] = at.x, m->m[3][1] = at.y, m->m[3][2] = at.z;
}
