#pragma once
// Shared by the path, movement and antinode modules.
#include "gameapi/ai/aisys/aisys.h"

constexpr float AIRADIANS_TO_ANGLE = 10430.378f; // ZoAngle units per radian

// What the corridor test of one connection found.
struct AICorridor {
    bool narrow;   // a node circle was too small to shrink by the margin
    float along;   // from node_a, over the connection's length
    float side;    // to the right of a->b
    int node;      // 0 node_a, 1 node_b: the circle that holds the point; -1 none
    float miss;    // how far outside the point lies (when it is outside)
    ZoVec nearest; // the corridor's nearest point (when it is outside)
};

// The corridor test of a point p at height h with margin m; quickReject
// refuses points plainly outside before anything is measured.
bool AISysCorridor(AILevelData *level, AIPath *path, AIPathCnx *cnx, const ZoVec &p, float h,
                   float m, bool quickReject, AICorridor *out);
// p's distance along and beside the connection from a, turned by its yaw.
void AISysConnectionFrame(const AIPathCnx *cnx, const ZoVec &a, const ZoVec &p, float *along,
                          float *side);
// Radians as a ZoAngle; a value that is no finite angle (hostile data)
// gives 0 rather than an undefined conversion.
inline int32_t AISysAngle(float radians) {
    const float units = radians * AIRADIANS_TO_ANGLE;
    return units > -1e9f && units < 1e9f ? static_cast<int32_t>(units) : 0;
}
// The ZoAngle of the horizontal direction (x, z).
inline int32_t AISysYaw(float x, float z) {
    return AISysAngle(__builtin_atan2f(x, z));
}
// The next route round robin from the creature's cursor among bits and its
// route mask (routes 16 and up are never chosen); nothing when none fits.
void AISysChooseRoute(AICreature *ai, AIPath *path, uint16_t bits);
