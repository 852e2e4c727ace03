// The general triangle rows with the texel format fixed: 8-bit texels.
#include "platform/gs/gs_raster_spans.h"

namespace hw::raster {

template <> void PickShadeSpansFor<TexFmt::k8>(bool fog, SpanFn out[4]) {
    fog ? PickShadeSpansOf<TexFmt::k8, true>(out) : PickShadeSpansOf<TexFmt::k8, false>(out);
}

} // namespace hw::raster
