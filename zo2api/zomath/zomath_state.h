// One call that brings every module of the math library back to its start state, as
// the program has it before start-up; the engine reset calls it.
#pragma once

void ZoMathStateReset();
