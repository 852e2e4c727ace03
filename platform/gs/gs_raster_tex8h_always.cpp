// The specialised rows of triangles textured with 8-bit indexes kept in the
// high bits of 32-bit words (through the colour table), gathered in groups of
// four and eight pixels, with no depth test.
#include "platform/gs/gs_raster_local.h"

namespace hw::raster {

template <>
void PickTestedSpans<TexFmt::k8h, DepthTest::kAlways>(const Ctx &c, Groups groups, SpanFn out[4]) {
    PickDepthSpan<TexFmt::k8h, DepthTest::kAlways>(c, out, groups);
}

} // namespace hw::raster
