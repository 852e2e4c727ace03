// The general triangle rows with the texel format fixed: 24-bit texels.
#include "platform/gs/gs_raster_spans.h"

namespace hw::raster {

template <> void PickShadeSpansFor<TexFmt::k24>(bool fog, SpanFn out[4]) {
    fog ? PickShadeSpansOf<TexFmt::k24, true>(out) : PickShadeSpansOf<TexFmt::k24, false>(out);
}

} // namespace hw::raster
