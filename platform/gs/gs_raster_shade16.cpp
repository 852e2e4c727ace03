// The general triangle rows with the texel format fixed: 16-bit texels.
#include "platform/gs/gs_raster_spans.h"

namespace hw::raster {

template <> void PickShadeSpansFor<TexFmt::k16>(bool fog, SpanFn out[4]) {
    fog ? PickShadeSpansOf<TexFmt::k16, true>(out) : PickShadeSpansOf<TexFmt::k16, false>(out);
}

} // namespace hw::raster
