// One object's share of a scene's colour mix.
#include <cstring>

#include "zocolourmix.h"
#include "zogobj.h"

// Weighs a scene's share by amount and darkening, then mixes. The weights sum to 255 without mode;
// with it 128 and 128 give 96 and 95. A cursor whose record count is 0 restarts from the object's
// list.
int32_t ZoGobjColourMix(ZoGobj *gobj, int16_t amount, int32_t budget, void **cursor, int32_t mode,
                        int32_t, int32_t darkening) {
    const int32_t a = amount;
    int32_t w[2];
    if (mode) {
        const int32_t k = (a * darkening) >> 8;
        w[0] = (a * (256 - k)) >> 8;
        w[1] = ((255 - a) * (256 - k)) >> 8;
    } else {
        w[0] = a;
        w[1] = 255 - a;
    }
    if (!gobj->colourMix)
        return budget;
    void *from = gobj->colourMix;
    if (*cursor) {
        uint32_t count;
        std::memcpy(&count, static_cast<uint8_t *>(*cursor) + 4, 4);
        if (count)
            from = *cursor;
    }
    return ZoColourMix(from, w, budget, cursor);
}
