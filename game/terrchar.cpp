// The terrain-character record's set-up: the ellipsoid, its placement by yaw
// and the optional physics body. The game attaches no body, so the body
// operations find none.
#include "terrchar.h"

#include "support.h"

// Sets up and places a character's collision ellipsoid. TerrCharInit gives a fresh record its
// defaults, TerrCharSetup clears the motion and applies the real size, and TerrCharSetYawPosition
// puts it in the world. The reset has to precede TerrCharSetEllipse, which derives the feet offset
// from up.
void TerrCharReset(TerrChar *rec) {
    rec->inScene = 0;
    rec->up = VuVec{0, 1, 0, rec->up.w};
    rec->prevCentre = rec->centre;
    rec->onGround = rec->wasOnGround = rec->stickToGround = 0;
}

void TerrCharInit(TerrChar *rec) {
    TerrCharReset(rec);
    rec->unstickTime = 0.0f;
    rec->stepHeight = rec->snapDistance = 0.3f;
    rec->player = nullptr;
    rec->useEdgeSplines = 0;
    TerrCharSetEllipse(rec, 1.0f, 1.0f, 0.0f);
    rec->flags |= TERRCHAR_HEIGHT_PROBE;
    rec->upSeekRate = &FrameTiming.seek[SEEK_0_3];
}

void TerrCharSetup(TerrChar *rec, float radius, float heightScale) {
    rec->delta = VuVec{0, 0, 0, rec->delta.w};
    rec->velocity = VuVec{0, 0, 0, rec->velocity.w};
    rec->flags &= ~TERRCHAR_EDGE_SETS;
    rec->inScene = 1;
    rec->onGround = rec->wasOnGround = rec->stickToGround = 0;
    TerrCharSetEllipse(rec, radius, heightScale, 0.0f);
}

void TerrCharSetEllipse(TerrChar *rec, float r, float h, float pushR) {
    rec->pushRadius = pushR != 0.0f ? pushR : r;
    rec->extents = VuVec{r, r * h, r, rec->extents.w};
    rec->localOffset = VuVec{0, r * h, 0, rec->localOffset.w};
    // Depends on up at the time of the call. With r = 0.5, h = 2 and up (0, 1, 0) it is (0, -1,
    // 0), and the extents are (0.5, 1, 0.5).
    rec->feetOffset = VuVec{rec->up.x * -r, rec->up.y * -r * h, rec->up.z * -r, rec->feetOffset.w};
    rec->radius = r;
    rec->heightScale = h;
}

void TerrCharSetYawPosition(TerrChar *rec, const VuVec *pos, int yaw) {
    const float s = ZoSinTable[(yaw >> 1) & (ZOSIN_TABLE_SIZE - 1)];
    // Cosine is the sine a quarter turn (16384) further on; the mask wraps any yaw, negative ones
    // included.
    const float c = ZoSinTable[((yaw + 16384) >> 1) & (ZOSIN_TABLE_SIZE - 1)];
    float(&m)[4][4] = rec->orient.m;
    m[0][0] = c, m[0][1] = 0, m[0][2] = -s;
    m[1][0] = 0, m[1][1] = 1, m[1][2] = 0;
    m[2][0] = s, m[2][1] = 0, m[2][2] = c;
    m[3][0] = pos->x, m[3][1] = pos->y, m[3][2] = pos->z, m[3][3] = 1.0f;
    // centre shares storage with row 3, so this must follow the writes above; the jump then leaves
    // no difference between the two centres.
    rec->prevCentre = rec->centre;
}

void TerrCharDestroyBody(TerrChar *rec) {
    rec->body = nullptr;
}
