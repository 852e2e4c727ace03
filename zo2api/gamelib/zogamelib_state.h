// One call that brings every module of the engine's game library back to its
// start state, as the program has it before start-up; the engine reset calls it.
#pragma once

void ZoGameLibStateReset();
