#pragma once
// Shared by the polygon clippers of the contact routines.
#include <cstring>

#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zomath.h"

// The convex and triangle contact modules' scratch back to its start.
void ContactConvexReset();
void ContactTriangleReset();

// Sutherland-Hodgman over planes 0 .. planes - 1, where value(plane, p) is
// below 0 inside: each plane's polygon alternates between the output and a
// local buffer (the output first) and a result left in the local one is
// copied over. Vertices past Room are dropped. The final count.
template <int Room, class Value>
int ClipAlternating(int planes, int count, const VuVec *input, VuVec *output, const Value &value) {
    VuVec local[Room];
    const VuVec *in = input;
    VuVec *out = output;
    for (int p = 0; p < planes; ++p) {
        int m = 0;
        for (int j = 0; j < count; ++j) {
            const VuVec &cur = in[j], &nxt = in[j + 1 < count ? j + 1 : 0];
            const float dc = value(p, cur), dn = value(p, nxt);
            if (dc < 0 && m < Room)
                out[m++] = cur;
            if ((dc < 0) != (dn < 0) && m < Room)
                out[m++] = cur + (nxt - cur) * (dc / (dc - dn));
        }
        count = m;
        in = out;
        out = out == output ? local : output;
    }
    if (in != output)
        std::memcpy(output, in, sizeof(VuVec) * size_t(count));
    return count;
}
