#pragma once
// The patch sphere's program data.
struct ZoSphereState {
    int enable = 1;
    int wireframe = 0;
    int form1 = 1, form2 = 0; // alternative packet forms: the plain one
    float horizonOverride = 0.0f;
};
extern ZoSphereState ZoSphereData;
void ZoSphereModuleReset();
