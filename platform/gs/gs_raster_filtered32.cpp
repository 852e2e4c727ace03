// The rows of triangles with filtered or mipmapped 32-bit textures.
#include "platform/gs/gs_raster_spans.h"

namespace hw::raster {

template <> void PickFilteredSpansFor<TexFmt::k32>(const Ctx &c, SpanFn out[4]) {
    PickFilteredSpansOf<TexFmt::k32>(c, out);
}

} // namespace hw::raster
