// One call that brings every module of the 3D library's console side back to
// its start state, as the program has it before start-up; the 3D library's
// reset calls it.
#pragma once

void Zo3dPs2StateReset();
