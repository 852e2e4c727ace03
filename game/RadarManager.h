#pragma once
// The radar manager: the level's radar blips.
#include "things.h"

class RadarManager : public Thing {
  public:
    explicit RadarManager(PoolRecord *poolTop, uint32_t poolEnd);
    ~RadarManager() override;
};
extern RadarManager *TheRadarManager; // null while none exists
