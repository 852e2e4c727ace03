// The rows of triangles with filtered or mipmapped 24-bit textures.
#include "platform/gs/gs_raster_spans.h"

namespace hw::raster {

template <> void PickFilteredSpansFor<TexFmt::k24>(const Ctx &c, SpanFn out[4]) {
    PickFilteredSpansOf<TexFmt::k24>(c, out);
}

} // namespace hw::raster
