// One call that brings every module of the console platform layer back to its start state, as
// the program has it before start-up; the engine reset calls it.
#pragma once

void ZoPs2StateReset();
