// Texture slots: the table is carved by the hardware start-up; until then no
// slot is in use.
#include "ps2txtr.h"

namespace {
int slotCount;
} // namespace

int ZoTexGetInfo(int id, ZoTex **, void **) {
    if (id < 1 || id > slotCount)
        return 0;
    return 0;
}
