/*
 * Swaps the global KovoDraw table for static callbacks that append each call to one list, which a
 * test then reads or counts by kind. Construction empties the list before installing the
 * callbacks; destruction puts KovoDrawEngine back and empties it again. All recorders share that
 * list, so only one should live at a time.
 */
#pragma once
// Records the physics drawing in place of the renderer while it lives: every
// line, box, triangle and sphere with its points, matrix and colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"

namespace kovotest {

struct Drawn {
    enum Kind { kLine, kBox, kTriangle, kSphere } kind;
    VuVec a, b, c; // line ends, box corners or triangle corners
    // False for a null matrix and for every triangle; matrix is then VuMtx{}, not an identity.
    bool hasMatrix;
    VuMtx matrix;
    uint32_t colour;
    int segments;
};

class DrawRecorder {
  public:
    DrawRecorder() {
        Items().clear();
        KovoDraw = {Line, Box, Triangle, Sphere};
    }
    ~DrawRecorder() {
        // Restores the engine's table, not the one found at construction, so a nested recorder
        // would disconnect the outer one.
        KovoDraw = KovoDrawEngine;
        Items().clear();
    }
    const std::vector<Drawn> &items() const { return Items(); }
    int Count(Drawn::Kind k) const {
        int n = 0;
        for (const Drawn &d : Items())
            n += d.kind == k;
        return n;
    }

  private:
    // Static because the callbacks have no recorder instance to write to.
    static std::vector<Drawn> &Items() {
        static std::vector<Drawn> items;
        return items;
    }
    static void Push(Drawn::Kind k, const VuVec &a, const VuVec &b, const VuVec &c, const VuMtx *m,
                     uint32_t colour, int segments) {
        Items().push_back({k, a, b, c, m != nullptr, m ? *m : VuMtx{}, colour, segments});
    }
    static void Line(const VuVec &a, const VuVec &b, uint32_t colour, const VuMtx *m) {
        Push(Drawn::kLine, a, b, {}, m, colour, 0);
    }
    static void Box(const VuVec &lo, const VuVec &hi, const VuMtx *m, uint32_t colour) {
        Push(Drawn::kBox, lo, hi, {}, m, colour, 0);
    }
    static void Triangle(const VuVec &a, const VuVec &b, const VuVec &c, uint32_t colour) {
        Push(Drawn::kTriangle, a, b, c, nullptr, colour, 0);
    }
    static void Sphere(const VuMtx &m, uint32_t colour, int segments) {
        Push(Drawn::kSphere, {}, {}, {}, &m, colour, segments);
    }
};

inline void ExpectVec(const VuVec &v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

} // namespace kovotest
