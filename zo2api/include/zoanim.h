#pragma once
// The animation system's start-up and the fix-up of loaded animation images.
#include <cstdint>

// Format tags (first word of an image).
constexpr uint32_t ZOANIM_ANI3 = 0x414E4933, ZOANIM_ANI4 = 0x414E4934, ZOANIM_ANI5 = 0x414E4935;

// Fills the bit-count table, marks the system started and carves the default
// joint buffer of count joints at *poolTop (advanced).
void ZoAnimInit(int count, uint32_t *poolTop, uint32_t poolEnd);
int ZoAnimStarted();
extern uint8_t (&ZoAnimBitCount)[256]; // entry i: the set bits of i

// Relocates in place: V3 data ("ANI4") gets base added to its non-zero
// address fields (offsets 36-56); an "ANI3" image moves its record address
// and the record's three table addresses by its address less its saved base.
// Other formats ("ANI5" included) are left as they are.
void ZoAnimV3FixUp(void *data, uint32_t base);
// Whether every address that fixed-up data holds lies in [lo, hi).
bool ZoAnimV3Within(const void *data, const void *lo, const void *hi);
// The fix-up of an untrusted image: false, with nothing written, when it
// would write outside [lo, hi); else fixes up and answers ZoAnimV3Within.
bool ZoAnimV3FixUpWithin(void *data, uint32_t base, const void *lo, const void *hi);
