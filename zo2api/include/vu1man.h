#pragma once
// VU1 microprogram loading.
#include <cstdint>

// The first instruction of every uploaded program: this word, then its block
// number. The programs read it to know what is resident.
constexpr uint32_t ZORNDR_PROGRAM_MARK = 0x5A4F5631;
// The blocks the default microprogram chains upload at start-up.
constexpr int ZORNDR_PROGRAM_DEFAULT_LOWER = 3, ZORNDR_PROGRAM_DEFAULT_UPPER = 5;

// Uploads the default microprograms (two chains, sent in order) and VIF1's
// double-buffer settings.
void ZoVu1LoadDefault();
void ZoVu1LoadDefaultB();
// The default chains: address and quadwords after the tag (0, 0 before the first load).
const void *ZoVu1DefaultChain(int which, int *qwc);
// Report VU1's 32 float registers and 16 integer-register quadwords, one
// debug message each.
void ZoVu1DumpFloatRegs();
void ZoVu1DumpIntRegs();
