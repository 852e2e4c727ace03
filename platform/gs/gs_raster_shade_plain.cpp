// The general triangle rows with the texel format fixed: untextured.
#include "platform/gs/gs_raster_spans.h"

namespace hw::raster {

template <> void PickShadeSpansFor<TexFmt::kNone>(bool fog, SpanFn out[4]) {
    fog ? PickShadeSpansOf<TexFmt::kNone, true>(out) : PickShadeSpansOf<TexFmt::kNone, false>(out);
}

} // namespace hw::raster
