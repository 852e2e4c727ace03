// One call that brings every module of the sound library back to its start state, as
// the program has it before start-up; the engine reset calls it.
#pragma once

void ZoSound3StateReset();
