#pragma once
// Prelighting's work tables: the lights collected for one instance and the
// reaches of the first light set relit.
#include "zoprelit.h"

struct ZoPrelitState {
    ZoPrelitLight *lights[ZOPRELIT_MAX_LIGHTS] = {};
    float reaches[ZOPRELIT_MAX_LIGHTS] = {};
    bool reachesMade = false;
};
extern ZoPrelitState ZoPrelitData;
void ZoPrelitModuleReset();
