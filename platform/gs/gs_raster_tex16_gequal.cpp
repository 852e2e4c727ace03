// The specialised rows of triangles textured with 16-bit texels, by rows and
// gathered in groups of four and eight pixels, tested for depths at least the
// buffer's.
#include "platform/gs/gs_raster_local.h"

namespace hw::raster {

template <>
void PickTestedSpans<TexFmt::k16, DepthTest::kGEqual>(const Ctx &c, Groups groups, SpanFn out[4]) {
    PickDepthSpan<TexFmt::k16, DepthTest::kGEqual>(c, out, groups);
}

} // namespace hw::raster
