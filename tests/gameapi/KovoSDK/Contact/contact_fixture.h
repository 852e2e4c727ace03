#pragma once
// Shapes placed by matrices the fixture owns, for calling the contact
// routines directly, and the lists they return.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "gameapi/KovoSDK/Contact/Contact.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/CapsuleGeom.h"
#include "gameapi/KovoSDK/Geoms/EllipseGeom.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/kdterrain_fixture.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"
#include "tools/lib/kdtfile.h"

namespace kovotest {

// Rotation by a degrees about axis 0 (x), 1 (y) or 2 (z), then placed.
inline VuMtx Turned(int axis, float degrees, float x, float y, float z) {
    const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    VuMtx m = At(x, y, z);
    m.m[i][i] = c;
    m.m[i][j] = s;
    m.m[j][i] = -s;
    m.m[j][j] = c;
    return m;
}
inline VuMtx TiltedZ(float degrees, float x, float y, float z) {
    return Turned(2, degrees, x, y, z);
}
inline VuMtx TiltedX(float degrees, float x, float y, float z) {
    return Turned(0, degrees, x, y, z);
}

class ContactTest : public PoolTest {
  protected:
    template <class G> G *Place(G *g, const VuMtx &m) {
        mtx_.push_back(m);
        g->SetTransform(&mtx_.back());
        return g;
    }
    BoxGeom *Box(const VuMtx &m, float hx, float hy, float hz) {
        return Place(new BoxGeom(hx, hy, hz), m);
    }
    SphereGeom *Sphere(const VuMtx &m, float r) { return Place(new SphereGeom(r), m); }
    CapsuleGeom *Capsule(const VuMtx &m, float r, float length) {
        return Place(new CapsuleGeom(r, length), m);
    }
    EllipseGeom *Ellipse(const VuMtx &m, float r, float s) {
        return Place(new EllipseGeom(r, s), m);
    }
    // The records of a list in list order; the list goes back to the pool.
    static std::vector<ContactResult> Take(ContactResult *list) {
        std::vector<ContactResult> out;
        while (list) {
            out.push_back(*list);
            ContactResult *n = list->next;
            KovoFree(list);
            list = n;
        }
        return out;
    }
    std::deque<VuMtx> mtx_; // the shapes keep pointers into it
};

// A terrain image of the given faces, loaded and relocated.
struct TestTerrain {
    explicit TestTerrain(const std::vector<zotools::KdtFace> &faces)
        : image(zotools::WriteKdTerrain(faces)), loaded(image) {}
    // The image index of input face i.
    int FaceIndex(uint32_t input) const {
        for (size_t i = 0; i < image.order.size(); ++i)
            if (image.order[i] == input)
                return int(i);
        return -1;
    }
    zotools::KdtImage image;
    LoadedTerrain loaded;
};

// A quad a, b, c, d (counter-clockwise seen from above: facing up).
inline zotools::KdtFace Quad(std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c,
                             std::array<float, 3> d, uint16_t flags = 0) {
    zotools::KdtFace f;
    f.corners = {a, b, c, d};
    f.quad = true;
    f.flags = flags;
    return f;
}

} // namespace kovotest
