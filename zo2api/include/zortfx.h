#pragma once
// The render-target screen effects' start-up.

// Resets the effects' shared state.
void ZoRtFxResetState();
// Makes the effects' material set once.
void ZoRtFxInit();
int ZoRtFxMade();
