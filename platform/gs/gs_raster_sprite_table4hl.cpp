// The rows of the sprites whose texels come from tables: 4-bit indexes in bits 24 to 27 of 32-bit
// words.
#include "platform/gs/gs_raster_sprite_table.h"

namespace hw::raster {

template <>
void TableSpriteRowsFor<TexFmt::k32, TexFmt::k4hl>(const Ctx &c, GsSpriteScratch &s, int x0, int y0,
                                                   int x1, const GsVertex &b, int level,
                                                   bool linear) {
    linear ? TableSpriteRows<TexFmt::k32, true, TexFmt::k4hl>(c, s, x0, y0, x1, b, level)
           : TableSpriteRows<TexFmt::k32, false, TexFmt::k4hl>(c, s, x0, y0, x1, b, level);
}

} // namespace hw::raster
