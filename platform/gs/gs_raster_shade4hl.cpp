// The general triangle rows with the texel format fixed: 4-bit indexes in bits 24 to 27 of 32-bit
// words.
#include "platform/gs/gs_raster_spans.h"

namespace hw::raster {

template <> void PickShadeSpansFor<TexFmt::k4hl>(bool fog, SpanFn out[4]) {
    fog ? PickShadeSpansOf<TexFmt::k4hl, true>(out) : PickShadeSpansOf<TexFmt::k4hl, false>(out);
}

} // namespace hw::raster
