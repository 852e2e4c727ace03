// The rows of the sprites whose texels come from tables: 32-bit texels.
#include "platform/gs/gs_raster_sprite_table.h"

namespace hw::raster {

template <>
void TableSpriteRowsFor<TexFmt::k32, TexFmt::kNone>(const Ctx &c, GsSpriteScratch &s, int x0,
                                                    int y0, int x1, const GsVertex &b, int level,
                                                    bool linear) {
    linear ? TableSpriteRows<TexFmt::k32, true, TexFmt::kNone>(c, s, x0, y0, x1, b, level)
           : TableSpriteRows<TexFmt::k32, false, TexFmt::kNone>(c, s, x0, y0, x1, b, level);
}

} // namespace hw::raster
