#pragma once
// Physics tests: a pool over a static buffer for each test (forgotten again
// afterwards), a box shape to fill worlds and broad phases with, and a
// helper that runs a call under a fatal-error trap and returns its report.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "fatal_trap.h"
#include "gameapi/KovoSDK/Engine/Collider.h"
#include "gameapi/KovoSDK/Engine/ConstraintRow.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Gjk/GjkConvex.h"
#include "zoerror.h"
#include "zospecial.h"
#include "zotrig.h"

namespace kovotest {

constexpr uint32_t kPoolBytes = 4 << 20;

inline uint8_t *PoolBuffer() {
    alignas(16) static uint8_t buffer[kPoolBytes];
    return buffer;
}

class PoolTest : public testing::Test {
  protected:
    void SetUp() override {
        ZoTrigInit(); // the program's start-up fills it; each test starts before it
        top_ = uint32_t(uintptr_t(PoolBuffer()));
        end_ = top_ + kPoolBytes;
        KovoMemInit(&top_, end_);
    }
    void TearDown() override {
        KovoMemInit(nullptr, 0);
        ZoErrorStatus = 0;
    }
    uint32_t top_ = 0;
    uint32_t end_ = 0;
};

struct Report {
    int traps;
    std::string text;
};

// Console output and fatal traps of one call.
inline Report Trapped(const std::function<void()> &f) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    f();
    ZoErrorStatus = 0;
    return {trap.count(), out.text()};
}

inline bool Has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// An axis-aligned box centred on its owner's translation.
class TestBox : public KovoMem<TestBox>, public GjkConvex {
  public:
    explicit TestBox(float hx, float hy, float hz) : half{hx, hy, hz, 0} { type = GEOM_BOX; }
    void UpdateBounds() override {
        if (!transform)
            return;
        GetAABB(&min, &max);
        if (collider)
            collider->UpdateAABB(min, max);
    }
    void GetAABB(VuVec *lo, VuVec *hi) override {
        const float *t = transform->m[3];
        *lo = {t[0] - half.x, t[1] - half.y, t[2] - half.z, 1};
        *hi = {t[0] + half.x, t[1] + half.y, t[2] + half.z, 1};
    }
    VuVec GetSupport(const VuVec &d) override {
        const float *t = transform->m[3];
        return {t[0] + (d.x < 0 ? -half.x : half.x), t[1] + (d.y < 0 ? -half.y : half.y),
                t[2] + (d.z < 0 ? -half.z : half.z), 1};
    }
    void DebugDraw() override { ++drawn; }
    VuVec half;
    VuVec min{}, max{};
    int drawn = 0;
};

inline VuMtx At(float x, float y, float z) {
    VuMtx m = ZoMtxIdentityConst;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Joints between unit-mass bodies that are in no world, and rows to write.
class JointTest : public PoolTest {
  protected:
    RigidBody *Body(float x, float y, float z) {
        RigidBody *b = new RigidBody(new RigidMass(1.0f, 1.0f), nullptr);
        b->SetTransform(At(x, y, z));
        return b;
    }
    ConstraintRow rows_[6] = {};
};

// A query from s along d.
inline KovoRay Ray(const VuVec &s, const VuVec &d, float max = 100, float radius = 0) {
    KovoRay r{};
    r.start = s;
    r.direction = d;
    r.maxDistance = max;
    r.maxAccept = max;
    r.radius = radius;
    return r;
}

// One row of a table of ray cases: where from, which way, how far, and the
// answer (a hit and its distance).
struct RayCase {
    const char *name;
    VuVec start, dir;
    float max;
    int hit;
    float distance;
};

// A static special of a scene: its record and its scene instance record,
// laid out as a scene file holds them, and a handle to it.
struct TestSpecial {
    TestSpecial(const char *name, const VuMtx &placement, bool userFlag = true) {
        inst.matrix = placement;
        inst.objectIndex = 0;
        inst.clipPass = 0;
        inst.flags = 1;
        inst.external = nullptr;
        inst.reserved = 0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                rec.base[r][c] = placement.m[r][c];
        rec.instance = &inst;
        rec.name = name;
        rec.flags = userFlag ? ZOSPECIAL_USER_FLAG : 0;
        handle = {reinterpret_cast<ZoGScn *>(&scene), &rec, nullptr};
    }
    void SetUserFlag(bool on) { rec.flags = on ? ZOSPECIAL_USER_FLAG : 0; }
    ZoSpecialInstRec inst;
    ZoSpecialRec rec;
    ZoHSpecial handle;
    int scene = 0; // stands for the scene the special belongs to
};

} // namespace kovotest
