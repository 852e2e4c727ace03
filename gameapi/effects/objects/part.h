#pragma once
// The PART object emitters' type slots as far as they exist: no ".par"
// page is read yet, so every slot's name is empty.
#include <cstdint>

constexpr int PART_TYPE_SLOTS = 64;
constexpr int PART_TYPE_NAME = 16;

struct PartType {
    char name[PART_TYPE_NAME]; // empty: a free slot
};

int PartGetNumTypes();            // the slot count, 64
PartType *PartGetType(int index); // null for a free slot or an index out of range
