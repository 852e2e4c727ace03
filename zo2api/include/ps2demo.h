#pragma once
// The demo-disc launcher: the launch parameters from the console's argument
// words, and the hand-back to the launcher with an exit reason.
#include <cstdint>

constexpr int ZODEMO_PARAMS = 5;
// Fills the five parameters from the words; fewer than six words leave them.
void ZoDemoStart(int argc, char **argv, uint16_t *const values[ZODEMO_PARAMS]);
void ZoDemoEnd(int reason);               // control goes back to the launcher with the reason
[[noreturn]] void ZoDemoExit(int status); // the program ends with the status
