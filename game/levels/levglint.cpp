// Sky domes, glints, the build halo's and light shaft's specials, halo
// instances and the display values; with the sort by portal room that the
// glints and camera points use.
#include <cmath>
#include <cstring>

#include "game/player/FPSPlayer.h"
#include "game/services/EffectsManager.h"
#include "gameapi/vfx/vfx_sys.h"
#include "LevelManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "levelmgr_local.h"
#include "game/framework/support.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zomtl.h"
#include "zoportal.h"
#include "zorndr.h"
#include "zospecial.h"
#include "zostring.h"
#include "zotrig.h"

namespace {
// Bucket 0 is for records without a room, which leaves 60 buckets for rooms.
constexpr int ROOM_BUCKETS_MAX = 61;
constexpr int ROOM_BUCKET_ENTRIES = 600;
// No larger than ROOM_BUCKET_ENTRIES, so even a level with every glint in one room can be sorted.
constexpr int GLINTS_MAX = 600;
constexpr float HALO_SECONDS = 5.0f;
// The order here is also the order in which DrawSkyDomes draws the domes.
const char *const DomeNames[] = {"raindome", "skyDome", "specular", "horizon"};

uint32_t Align(uint32_t v, uint32_t a) {
    return (v + a - 1) & ~(a - 1);
}

// Views the first three floats of the vector in place; writing through the result leaves the
// fourth as it was.
ZoVec *V3(VuVec *v) {
    return reinterpret_cast<ZoVec *>(v);
}
ZoVec *Row(VuMtx *m, int r) {
    return reinterpret_cast<ZoVec *>(m->m[r]);
}

// A special without a position gets -1, which SortByRoom puts in its first bucket.
int RoomOf(const ZoHSpecial &h) {
    const float *p = ZoSpecialGetPos(&h);
    if (!p)
        return -1;
    const ZoVec at = {p[0], p[1], p[2]};
    return ZoPortalFindRoom(LevelScene(), &at);
}
} // namespace

void SortByRoom(void *records, int size, int16_t *keys, int count, uint16_t *ends, void *scratch,
                uint32_t scratchEnd) {
    // One bucket more than there are rooms, for key -1. The caller's ends array needs an entry for
    // each bucket.
    int buckets = GameSys.roomCount + 1;
    if (buckets > ROOM_BUCKETS_MAX)
        buckets = ROOM_BUCKETS_MAX;
    if (buckets < 1)
        buckets = 1;
    // The scratch holds the record copies, then the key copies, then the index lists, each
    // aligned. Four buckets need 4 * 600 * 2 = 4800 bytes for the lists alone, and the whole
    // extent is checked before the first write.
    auto *copy = reinterpret_cast<uint8_t *>(Align(uint32_t(uintptr_t(scratch)), 16));
    auto *keyCopy = reinterpret_cast<int16_t *>(Align(uint32_t(uintptr_t(copy + count * size)), 4));
    auto *lists = reinterpret_cast<uint16_t *>(Align(uint32_t(uintptr_t(keyCopy + count)), 4));
    // The lists of the buckets in use are all the scratch holds past the copies.
    if (uintptr_t(lists + buckets * ROOM_BUCKET_ENTRIES) > scratchEnd) {
        ZoErrorProlog("levelmgr", __LINE__)("SortByRoom : no room for %d records", count);
        return;
    }
    // The sorted order is written back over the originals, so they must be read from copies.
    std::memcpy(copy, records, size_t(count) * size);
    std::memcpy(keyCopy, keys, size_t(count) * 2);
    int filled[ROOM_BUCKETS_MAX] = {};
    // This pass writes only to the scratch, so an early return leaves the records, keys and ends
    // untouched.
    for (int i = 0; i < count; i++) {
        const int b = keyCopy[i] + 1;
        // Beyond the lists' layout nothing may be written: stop before it.
        if (b < 0 || b >= ROOM_BUCKETS_MAX) {
            ZoErrorProlog("levelmgr", __LINE__)("SortByRoom : room %d beyond the %d rooms sorted",
                                                int(keyCopy[i]), ROOM_BUCKETS_MAX - 1);
            return;
        }
        if (filled[b] >= ROOM_BUCKET_ENTRIES) {
            ZoErrorProlog("levelmgr", __LINE__)("SortByRoom : room %d has more than %d records",
                                                b - 1, ROOM_BUCKET_ENTRIES);
            return;
        }
        // Keys of rooms the level does not have are left out: the count check reports them.
        if (b >= buckets)
            continue;
        // Indices go in ascending, so records with equal keys keep their order.
        lists[b * ROOM_BUCKET_ENTRIES + filled[b]++] = uint16_t(i);
    }
    int out = 0;
    auto *dst = static_cast<uint8_t *>(records);
    // With three rooms, the keys 2, -1, 0, 2 put the records in the order 1, 2, 0, 3 and give the
    // ends 1, 2, 2, 4. Bucket b runs from ends[b - 1] up to ends[b], and the empty room 1 has two
    // equal ends.
    for (int b = 0; b < buckets; b++) {
        for (int j = 0; j < filled[b]; j++) {
            const int i = lists[b * ROOM_BUCKET_ENTRIES + j];
            std::memcpy(dst + out * size, copy + i * size, size);
            keys[out++] = keyCopy[i];
        }
        ends[b] = uint16_t(out);
    }
    if (out != count)
        ZoErrorProlog("levelmgr", __LINE__)("Obj count mismatch");
}

void LevelManager::SetupSkyDomes() {
    skyDomeCount = 0;
    // Each search appends behind the last and is given only the space that remains.
    for (const char *name : DomeNames)
        skyDomeCount += ZoSpecialFindMulti(LevelScene(), skyDomes + skyDomeCount, name,
                                           LEVEL_SKYDOMES - skyDomeCount, 0);
    skyDomesDrawn = skyDomesScaled = skyDomeCount;
    for (int i = 0; i < skyDomeCount; i++) {
        // Hidden in the scene because DrawSkyDomes draws the domes itself, around the camera.
        ZoSpecialSetVisible(&skyDomes[i], 0);
        const char *name = ZoSpecialGetName(&skyDomes[i]);
        const uint32_t depth = name && ZoStrIStr(name, "specular") ? 3 : 1;
        for (int g = 0; g < ZoSpecialGetGeomCount(&skyDomes[i]); g++) {
            ZoMtl *m = ZoSpecialGetGeomMtl(&skyDomes[i], g);
            if (!m)
                continue;
            m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, depth);
            m->attr2 &= ~uint64_t(8);
            ZoMtlUpdate(m);
        }
    }
    if (LevelWorld && LevelWorld->skyScene) {
        ZoHSpecial more[LEVEL_SKYDOMES];
        const int n = ZoSpecialFindMulti(LevelScene(), more, "skyDome", LEVEL_SKYDOMES, 0);
        for (int i = 0; i < n; i++)
            ZoSpecialSetVisible(&more[i], 0);
    }
}

void LevelManager::DrawSkyDomes() {
    if (VFX_IsLevelHidden())
        return;
    const ZoCamera *camera = skyDomeCount > 0 ? ZoCameraGetCurrent() : nullptr;
    if (!camera)
        return;
    // Only the camera's position is copied, not its rotation: the dome travels with the viewer,
    // who never gets closer to it, while its directions stay fixed in the world.
    VuMtx m = ZoMtxIdentityConst;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 0.2f;
    m.m[3][0] = camera->mtx.m[3][0];
    m.m[3][1] = camera->mtx.m[3][1];
    m.m[3][2] = camera->mtx.m[3][2];
    for (int i = 0; i < skyDomeCount; i++)
        ZoSpecialDrawAt(&skyDomes[i], &m);
}

void LevelManager::SetupGlints(PoolRecord *poolTop, uint32_t poolEnd) {
    glintCount = 0;
    glints = nullptr;
    const int buckets = GameSys.roomCount + 1;
    // Holds the bucket ends that SortByRoom fills and UpdateGlints reads.
    glintRooms = static_cast<uint16_t *>(LevelTake(poolTop, poolEnd, buckets * 2, 2));
    static ZoHSpecial found[GLINTS_MAX];
    static int16_t keys[GLINTS_MAX];
    const int n = ZoSpecialFindMulti(LevelScene(), found, "FaceOn", GLINTS_MAX, 0);
    // The count is still 0 on this path, so UpdateGlints returns before it looks at the room
    // table.
    if (n <= 0 || !glintRooms)
        return;
    glints = static_cast<GlintRecord *>(LevelTake(poolTop, poolEnd, n * sizeof(GlintRecord), 16));
    if (!glints)
        return;
    for (int i = 0; i < n; i++)
        keys[i] = int16_t(RoomOf(found[i]));
    // The free pool space above the top serves as scratch without being taken, so later takes can
    // use it again. The glint array must be taken first, or the scratch would overlap it.
    SortByRoom(found, sizeof(ZoHSpecial), keys, n, glintRooms,
               reinterpret_cast<void *>(uintptr_t(*poolTop)), poolEnd);
    for (int i = 0; i < n; i++) {
        GlintRecord &g = glints[i];
        g.special = found[i];
        g.spin = 0;
        const char *name = ZoSpecialGetName(&found[i]);
        g.kind = name && ZoStrIStr(name, "Glint") ? 1 : name && ZoStrIStr(name, "Pulse") ? 2 : 0;
        // The room is kept in a byte, so -1 is stored as 255.
        g.room = uint8_t(keys[i]);
    }
    // Set last, so an early return above leaves no half-made glints to update.
    glintCount = n;
}

void LevelManager::UpdateGlints() {
    if (glintCount <= 0 || !thePlayer)
        return;
    // Glints without a room have no visibility to test, so they are turned on every frame.
    for (int i = 0; i < glintRooms[0]; i++)
        OrientGlint(&glints[i]);
    for (int r = 0; r < GameSys.roomCount; r++) {
        if (!GameSys.roomVis || !GameSys.roomVis[r])
            continue;
        // Room r is bucket r + 1, so its glints start where bucket r ends. Using the ends 1, 2, 2,
        // 4, room 0 holds glint 1 and room 2 holds glints 2 and 3.
        for (int i = glintRooms[r]; i < glintRooms[r + 1]; i++)
            OrientGlint(&glints[i]);
    }
}

void LevelManager::OrientGlint(GlintRecord *g) {
    VuMtx *drawn = thePlayer ? ZoSpecialGetMatrix(&g->special) : nullptr;
    if (!drawn)
        return;
    // The drawn matrix of a display instance need not be 16-byte aligned.
    VuMtx m;
    std::memcpy(&m, drawn, sizeof m);
    const VuMtx &cam = thePlayer->cameraMatrix;
    // Points from the camera to the glint.
    VuVec d = {m.m[3][0] - cam.m[3][0], m.m[3][1] - cam.m[3][1], m.m[3][2] - cam.m[3][2], 0};
    ZoVec up = {0, 1, 0};
    if (g->kind == 0) {
        // Dropping the height keeps the glint upright: it turns only about the vertical axis to
        // face the camera.
        d.y = 0;
        ZoVecNormalise(V3(&d), V3(&d));
        ZoVecCross(Row(&m, 0), &up, V3(&d));
        *Row(&m, 1) = up;
        *Row(&m, 2) = *V3(&d);
    } else if (g->kind == 1) {
        const ZoVec *cx = reinterpret_cast<const ZoVec *>(cam.m[0]);
        const ZoVec *cy = reinterpret_cast<const ZoVec *>(cam.m[1]);
        const ZoVec *cz = reinterpret_cast<const ZoVec *>(cam.m[2]);
        const float x = ZoVecDot(V3(&d), cx) + ZoVecDot(V3(&d), cy);
        const int16_t a = int16_t(ZoAtan2Angle(x, ZoVecDot(V3(&d), cz)));
        // The matrix still carries the roll of the last frame, so only the difference is applied.
        // If the angle goes from 100 to 150, the stored roll is -200 and the new one -300, so the
        // turn is -100. Without the subtraction the roll would build up from frame to frame.
        ZoMtxPreRotateZ(&m, ZoAngle(-2 * a - int16_t(g->spin)));
        g->spin = uint16_t(-2 * a);
        ZoVec z, x3;
        ZoVecNormalise(&z, V3(&d));
        // The axes are rebuilt from the rolled Y row: X is made square to Y and the view
        // direction, then Y is made again from those two. The order matters, since the roll lives
        // in the old Y row.
        ZoVecCross(&x3, Row(&m, 1), &z);
        ZoVecNormalise(&x3, &x3);
        *Row(&m, 2) = z;
        *Row(&m, 0) = x3;
        ZoVecCross(Row(&m, 1), &z, &x3);
    } else {
        // Kind 2 keeps its placement; nothing is written back for it.
        return;
    }
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
    m.m[3][3] = 1.0f;
    ZoSpecialSetMatrix(&g->special, &m);
}

namespace {
// The effects manager's scene of small effect objects, or null.
ZoGScn *EffectsScene() {
    return theEffectsManager ? theEffectsManager->thingsScene : nullptr;
}
} // namespace

void LevelManager::SetupHaloShaft() {
    haloRequest = 0;
    haloAlpha = 0;
    haloSizeA = haloSizeB = 1.0f;
    constructionBuilding = 0;
    shaftTargetSet = 0;
    // Cleared before the search, so that without an effects scene no handle from an earlier set-up
    // remains.
    ZoSpecialClear(&halo1);
    ZoSpecialClear(&halo2);
    ZoSpecialClear(&lightShaft);
    if (ZoGScn *scene = EffectsScene()) {
        ZoSpecialFind(scene, &halo1, "Halo1", 0);
        ZoSpecialFind(scene, &halo2, "Halo2", 0);
        ZoSpecialFind(scene, &lightShaft, "LightShaft", 0);
    }
}

void LevelManager::SetShaftTarget(const VuVec *p) {
    // The first target given is the one that counts; later calls are ignored until shaftTargetSet
    // is cleared again, and so are calls during a build.
    if (!p || constructionBuilding || shaftTargetSet)
        return;
    shaftTargetSet = 1;
    // The same target again only marks it as set, so a shaft already standing there does not
    // restart its change.
    if (p->x == shaftTarget.x && p->y == shaftTarget.y && p->z == shaftTarget.z)
        return;
    // The old width, fade and place must be saved before the new ones overwrite them.
    shaftOldWidth = shaftWidth;
    shaftOldFade = shaftFade;
    shaftOldTarget = shaftTarget;
    shaftTarget = *p;
    shaftFade = shaftWidth = shaftTimer = 1.0f;
}

void LevelManager::FindHaloSpecials() {
    ZoGScn *scene = EffectsScene();
    for (ZoHSpecial &h : haloSpecials) {
        ZoSpecialClear(&h);
        if (scene)
            ZoSpecialFind(scene, &h, "Halo1", 0);
    }
}

void LevelManager::ClearHalos() {
    for (HaloInstance &h : halos)
        h.flags &= ~1u;
}

void LevelManager::AddHalo(const VuMtx &matrix) {
    // Takes the first slot whose live bit is clear. When all slots are in use, the new halo is
    // dropped.
    for (HaloInstance &h : halos) {
        if (h.flags & 1)
            continue;
        h.flags |= 1;
        h.timer = HALO_SECONDS;
        h.special = 0;
        h.matrix = matrix;
        return;
    }
}

void LevelManager::UpdateHalos() {
    for (HaloInstance &h : halos) {
        if (h.timer <= 0)
            h.flags &= ~1u;
        else if (h.flags & 1)
            h.timer -= FrameTiming.dt;
    }
}

void LevelManager::DrawHalos() {
    for (HaloInstance &h : halos) {
        // The mask keeps the index within 0 to 3 whatever the instance holds.
        if (!(h.flags & 1) || !ZoSpecialExists(&haloSpecials[h.special & 3]))
            continue;
        // At full strength for the first half of its life, then falling evenly: with 1 second of
        // the 5 left, the value is 0.4.
        const float scale = h.timer < HALO_SECONDS * 0.5f ? h.timer / (HALO_SECONDS * 0.5f) : 1.0f;
        ZoRndrSpecialDrawAt(&haloSpecials[h.special & 3], &h.matrix, scale);
    }
}

void LevelManager::UpdateHudAngles() {
    if (!thePlayer)
        return;
    LevelManagerState &s = LevelMgr;
    const float dt = FrameTiming.dt;
    // A full turn is 65536 angle units, so 16384 becomes 90 degrees.
    const float heading =
        float(ZoAtan2Angle(thePlayer->Forward().x, thePlayer->Forward().z)) * 360.0f / 65536.0f;
    const float delta = heading - s.hudLastHeading;
    s.hudLastHeading = heading;
    // Takes off one turn at most and has no lower bound, which is enough for the small steps of a
    // frame.
    auto wrap = [](float &v) {
        if (v > 360.0f)
            v -= 360.0f;
    };
    // Turns at 180 degrees a second, less the player's own turn since the last frame.
    hudValues[1] += dt * 180.0f - delta;
    wrap(hudValues[1]);
    if (s.hudCounterAnimating)
        s.hudCounterFade = s.hudCounterFade < 1.0f ? s.hudCounterFade + dt * 20.0f : 1.0f;
    else if (s.hudCounterFade > 0)
        s.hudCounterFade -= dt * 0.5f;
    if (s.hudCounterFade < 0)
        s.hudCounterFade = 0;
    // The fade scales the speed, so this angle runs at 720 degrees a second at full strength and
    // slows to a stop as the fade dies away.
    hudValues[0] += dt * 360.0f * s.hudCounterFade * 2.0f;
    wrap(hudValues[0]);
    hudValues[2] += dt * 180.0f;
    wrap(hudValues[2]);
    // Out while the current slot holds no character; otherwise it fades in.
    if (!thePlayer->GetCharAttrib(-1))
        hudValues[3] = 0;
    else if (hudValues[3] < 1.0f)
        hudValues[3] =
            hudValues[3] + dt * 3.3333333f < 1.0f ? hudValues[3] + dt * 3.3333333f : 1.0f;
}
