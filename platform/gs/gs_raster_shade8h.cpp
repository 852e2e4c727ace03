// The general triangle rows with the texel format fixed: 8-bit indexes in the high bits of 32-bit
// words.
#include "platform/gs/gs_raster_spans.h"

namespace hw::raster {

template <> void PickShadeSpansFor<TexFmt::k8h>(bool fog, SpanFn out[4]) {
    fog ? PickShadeSpansOf<TexFmt::k8h, true>(out) : PickShadeSpansOf<TexFmt::k8h, false>(out);
}

} // namespace hw::raster
