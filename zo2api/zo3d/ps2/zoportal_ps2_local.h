#pragma once
// The portal visibility's state: one bit per scene instance.
#include <cstdint>

#include "zoportal.h"

struct PortalPs2State {
    uint8_t visBits[ZOPORTAL_MAX_INSTANCES / 8] = {};
    void Reset() { *this = PortalPs2State{}; }
};
extern PortalPs2State portalPs2;
