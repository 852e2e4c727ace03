// The rows of triangles with filtered or mipmapped 32-bit textures, eight
// pixels at a time.
#include "platform/gs/gs_raster_spans.h"

namespace hw::raster {

template <> void PickWideFilteredSpansFor<TexFmt::k32>(const Ctx &c, SpanFn out[4]) {
    PickFilteredSpansOf<TexFmt::k32, true>(c, out);
}

} // namespace hw::raster
