// The general triangle rows with the texel format fixed: 4-bit texels.
#include "platform/gs/gs_raster_spans.h"

namespace hw::raster {

template <> void PickShadeSpansFor<TexFmt::k4>(bool fog, SpanFn out[4]) {
    fog ? PickShadeSpansOf<TexFmt::k4, true>(out) : PickShadeSpansOf<TexFmt::k4, false>(out);
}

} // namespace hw::raster
