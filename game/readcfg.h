#pragma once
// The configuration reader's pools. The data pool is a fixed area that only
// grows and returns to its mark: the level loader marks it once the
// once-only data is in (the main configuration, the character system, the
// creature data) and every later level load drops what came after.
#include <cstdint>

constexpr int DATAPOOL_SIZE = 76800;

// size bytes at an offset that is a multiple of align (a power of two);
// fatal "DataPool overflow" when they do not fit.
void *DataPoolAlloc(int size, int align);
char *DataPoolStrDup(const char *string); // fatal "DataPool overflow" when it does not fit
int DataPoolGetUsed();
// The first call saves the used count; every later call returns to it.
void DataPoolMark();
void DataPoolReset(); // empty and unmarked, as at start
