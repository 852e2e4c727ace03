// The weapon manager: weapons and bullets.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "WeaponManager.h"

WeaponManager::WeaponManager() : Thing(QF_WEAPONMANAGER) {}

uint32_t WeaponManager::GetOwnerTeam(const void *owner) {
    return owner ? 0x20000 : 0;
}
