// One fixed table of type slots; pages of PART types fill it when they are read.
#include "gameapi/effects/objects/part.h"

namespace {
PartType Types[PART_TYPE_SLOTS];
} // namespace

int PartGetNumTypes() {
    return PART_TYPE_SLOTS;
}

PartType *PartGetType(int index) {
    if (index < 0 || index >= PART_TYPE_SLOTS || !Types[index].name[0])
        return nullptr;
    return &Types[index];
}
