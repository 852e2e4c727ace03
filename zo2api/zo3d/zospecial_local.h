#pragma once
// Specials' state: the warning switch and the draw state.
#include "zospecial.h"

constexpr ZoDlistDrawState ZOSPECIAL_DRAW_START = {0,       -1,   nullptr, nullptr, nullptr,
                                                   nullptr, 1.0f, nullptr, nullptr, 0};

struct ZoSpecialState {
    int warnings = 0; // ZoSpecialWarnings
    ZoDlistDrawState drawState = ZOSPECIAL_DRAW_START;
};
extern ZoSpecialState ZoSpecialData;
// The start state, as before start-up: no warnings, the start draw state.
// ZoSpecialResetDrawState resets the draw state alone.
void ZoSpecialModuleReset();
