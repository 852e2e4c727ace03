// The renderer's side of the portal walk: marking a room's instances. A
// scene with a display scene keeps its marks in one shared bit array (so
// passes for two scenes run strictly one after the other); a scene without
// one keeps them in the instances' flags.
#include <cstring>

#include "zocamera.h"
#include "zogscn.h"
#include "zoportal.h"

#include "zoportal_ps2_local.h"

PortalPs2State portalPs2;
uint8_t (&ZoPortalVisBits)[ZOPORTAL_MAX_INSTANCES / 8] = portalPs2.visBits;

namespace {
void SetBit(int i) {
    ZoPortalVisBits[i >> 3] |= uint8_t(1 << (i & 7));
}
bool Seen(const ZoGScn *scene, int i, const ZoPortalFrustum *f) {
    const float *sphere = scene->spheres + 4 * i;
    const int r = ZoClipSpherePlanes(sphere, &f->a);
    if (r == 1)
        return true;
    if (r == 0)
        return false;
    const float *box = scene->boxes + 8 * i;
    return ZoClipBoxPlanes(f->planes, box, box + 4, f->planeCount) != 0;
}
// Instances a scene's marks can cover.
int Limit(const ZoGScn *scene) {
    if (!scene->displayScene)
        return scene->instanceCount;
    return scene->instanceCount < ZOPORTAL_MAX_INSTANCES ? scene->instanceCount
                                                         : ZOPORTAL_MAX_INSTANCES;
}
} // namespace

void ZoPortalSetVisBits(ZoGScn *scene) {
    scene->visBits = ZoPortalVisBits;
    scene->vis.portalBits = ZoPortalVisBits;
}

void ZoPortalAllVisible(ZoGScn *scene) {
    if (scene->displayScene) {
        std::memset(ZoPortalVisBits, 0xFF, sizeof ZoPortalVisBits);
        return;
    }
    for (int i = 0; i < scene->instanceCount; i++)
        scene->instances[i].flags |= ZOGSCN_INST_VISIBLE;
}

void ZoPortalNoneVisible(ZoGScn *scene) {
    if (scene->displayScene) {
        std::memset(ZoPortalVisBits, 0, sizeof ZoPortalVisBits);
        return;
    }
    for (int i = 0; i < scene->instanceCount; i++)
        scene->instances[i].flags &= ~ZOGSCN_INST_VISIBLE;
}

void ZoPortalMarkRoom(const ZoPortalRoom *room, ZoGScn *scene) {
    const int limit = Limit(scene);
    for (int k = 0; k < room->objectCount; k++) {
        const int i = room->objects[k];
        if (i >= limit)
            continue;
        if (scene->displayScene)
            SetBit(i);
        else
            scene->instances[i].flags |= ZOGSCN_INST_VISIBLE;
    }
}

void ZoPortalTestRoom(ZoGScn *scene, const ZoPortalRoom *room, const ZoPortalFrustum *f) {
    if (!scene->displayScene) {
        ZoPortalTestRoomFlags(scene, room, f);
        return;
    }
    const int limit = Limit(scene);
    const uint8_t *always = scene->displayScene->alwaysVisible;
    for (int k = 0; k < room->objectCount; k++) {
        const int i = room->objects[k];
        if (i >= limit)
            continue;
        if (always && ((always[i >> 3] >> (i & 7)) & 1)) {
            SetBit(i);
            continue;
        }
        if ((ZoPortalVisBits[i >> 3] >> (i & 7)) & 1)
            continue;
        if (Seen(scene, i, f))
            SetBit(i);
    }
}

void ZoPortalTestRoomFlags(ZoGScn *scene, const ZoPortalRoom *room, const ZoPortalFrustum *f) {
    const int limit = Limit(scene);
    for (int k = 0; k < room->objectCount; k++) {
        const int i = room->objects[k];
        if (i >= limit)
            continue;
        ZoGScnInstance &inst = scene->instances[i];
        if (inst.external || (inst.flags & ZOGSCN_INST_ALWAYS_VISIBLE)) {
            inst.flags |= ZOGSCN_INST_VISIBLE;
            continue;
        }
        if (inst.flags & ZOGSCN_INST_VISIBLE)
            continue;
        if (Seen(scene, i, f))
            inst.flags |= ZOGSCN_INST_VISIBLE;
    }
}
