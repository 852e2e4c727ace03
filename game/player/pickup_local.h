#pragma once
// What the pickup manager's files share.
#include "PickupManager.h"
#include "zospecial.h"
#include "zotrig.h"

inline float PickupSin(int angle) {
    return ZoSinTable[(angle & 0xFFFF) >> 1];
}
inline void PickupSetOverride(ZoMtl *mtl) {
    ZoSpecialSetOverrideMtl(mtl);
}
// The 16 tumble matrices, four groups of four.
void PickupBuildTumbles(VuMtx out[PICKUP_TUMBLES]);
// The effects manager's model and tier material of a kind; null while it
// holds none (no effects manager, or its things scene lacks the special).
ZoHSpecial *PickupKindSpecial(int kind);
ZoMtl *PickupTierMaterial(int tier);
void PickupUpdateCharacter(CHARINST *inst, float dt); // null is skipped
// Sets bit 0 of the canister word of that number; warns for a number
// outside the tables.
void PickupMarkCanister(int number);
// The award as it is counted: the player's Collect and the run's report.
void PickupAward(int category, int index);
void PickupBounce(DynamicPickupNode *n,
                  const VuVec &hitNormal); // the bounce of a hit that falls in this frame
