// The general triangle rows with the texel format fixed: 32-bit texels.
#include "platform/gs/gs_raster_spans.h"

namespace hw::raster {

template <> void PickShadeSpansFor<TexFmt::k32>(bool fog, SpanFn out[4]) {
    fog ? PickShadeSpansOf<TexFmt::k32, true>(out) : PickShadeSpansOf<TexFmt::k32, false>(out);
}

} // namespace hw::raster
