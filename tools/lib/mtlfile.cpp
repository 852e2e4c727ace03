/*
 * Appends a material's fields in file order, each as wide as its declared type, so changing a
 * member's type or the order of the calls changes the layout.
 */
#include "mtlfile.h"

#include <cstring>

namespace zotools {

namespace {
template <typename T> void Put(std::vector<uint8_t> *out, T v) {
    uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out->insert(out->end(), b, b + sizeof v);
}
} // namespace

std::vector<uint8_t> MtlFile(const MtlRecord &r, int version) {
    std::vector<uint8_t> out;
    for (float c : r.colour)
        Put(&out, c);
    Put(&out, r.alpha);
    for (uint32_t w : r.p)
        Put(&out, w);
    Put(&out, r.texture);
    Put(&out, r.sortLevel);
    Put(&out, r.lodBiasDelta);
    Put(&out, r.lodShiftDelta);
    Put(&out, r.uvAnim);
    Put(&out, r.effectType);
    Put(&out, r.drawKind);
    for (float f : r.uv)
        Put(&out, f);
    Put(&out, r.attrBits);
    Put(&out, r.attr2Bits);
    for (int k = 0; k < 3; k++)
        Put(&out, uint32_t(0));
    // Any other version number gives the 84-byte form; the version itself is not written.
    if (version == 2) {
        Put(&out, r.context);
        Put(&out, uint32_t(0));
    }
    return out;
}

} // namespace zotools
