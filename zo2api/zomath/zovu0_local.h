#pragma once
// The vector-unit routines' state; ZoDepthFactor names its one field.

struct ZoVu0State {
    float depthFactor = 3.0f; // scale of every depth sum of the depth list
};
extern ZoVu0State zovu0;

// Back to the start state.
void ZoVu0StateReset();
