// The general triangle rows with the texel format fixed: 4-bit indexes in the top bits of 32-bit
// words.
#include "platform/gs/gs_raster_spans.h"

namespace hw::raster {

template <> void PickShadeSpansFor<TexFmt::k4hh>(bool fog, SpanFn out[4]) {
    fog ? PickShadeSpansOf<TexFmt::k4hh, true>(out) : PickShadeSpansOf<TexFmt::k4hh, false>(out);
}

} // namespace hw::raster
