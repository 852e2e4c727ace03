// The specialised rows of triangles textured with 24-bit texels (TEXA's alpha),
// by rows and gathered in groups of four and eight pixels, with no depth test.
#include "platform/gs/gs_raster_local.h"

namespace hw::raster {

template <>
void PickTestedSpans<TexFmt::k24, DepthTest::kAlways>(const Ctx &c, Groups groups, SpanFn out[4]) {
    PickDepthSpan<TexFmt::k24, DepthTest::kAlways>(c, out, groups);
}

} // namespace hw::raster
