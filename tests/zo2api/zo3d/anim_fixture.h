#pragma once
// Animation tests: a pool with the animation system started in it (bit
// counts and the default buffer), files written to the host folder and
// loaded from it, and small jointed objects built in place.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "animfile.h"
#include "fatal_trap.h"
#include "zoanim.h"
#include "zoanimbuf.h"
#include "zohgobj.h"
#include "zohgobjeval.h"
#include "zomem.h"

namespace animtest {

using Bytes = std::vector<uint8_t>;

inline uint32_t Addr(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// A jointed object of up to 8 joints: parents given, identity orientations,
// rest local matrices translated by (0, i, 0), joint ids naming joints.
struct Object {
    ZoHGobj obj{};
    ZoHGobjJoint joints[8]{};
    VuMtx rest[8]{};
    uint8_t map[8]{};
    explicit Object(std::vector<uint8_t> parents) {
        obj.joints = joints;
        obj.restLocal = rest;
        obj.jointMap = map;
        obj.jointCount = uint8_t(parents.size());
        obj.jointMapCount = uint8_t(parents.size());
        for (size_t i = 0; i < parents.size(); i++) {
            joints[i].matrix = ZoMtxIdentityConst;
            joints[i].parent = parents[i];
            rest[i] = ZoMtxIdentityConst;
            rest[i].m[3][1] = float(i);
            map[i] = uint8_t(i);
        }
    }
};

// The animation system started in a pool of its own, and files written to
// the host folder and loaded from there into the pool.
class AnimPool {
  protected:
    static constexpr int kPool = 256 * 1024;
    void StartAnim() {
        ZoTrigInit();
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        uint32_t start = Addr(pool_);
        ZoAnimInit(128, &start, start + 8192);
        top = Addr(pool_) + 8192 + 4; // not aligned: loads round up to 16
        end = Addr(pool_) + kPool;
    }
    void StopAnim() {
        for (const std::string &n : files_)
            std::remove((zotest::HostRoot() + "/" + n).c_str());
        files_.clear();
        ZoAnimDefaultBuffer = nullptr;
        ZO_FREE(pool_);
    }
    std::string Host(const Bytes &bytes, const std::string &name = "a.an3") {
        zotest::WriteHostFile(name, std::string(bytes.begin(), bytes.end()));
        files_.push_back(name);
        return "host0:" + name;
    }
    void *Load(const Bytes &bytes, void **image = nullptr) {
        void *img = nullptr;
        return ZoAnimDataLoadNamedEx(Host(bytes).c_str(), &top, end, image ? image : &img);
    }
    ZoAnimData *LoadOld(const zotools::OldAnim &a) {
        return ZoAnimDataLoadBuff(Host(zotools::WriteOldAnimImage(a)).c_str(), &top, end);
    }
    uint8_t *pool_ = nullptr;
    uint32_t top = 0, end = 0;
    std::vector<std::string> files_;
};

class Anim : public ::testing::Test, protected AnimPool {
  protected:
    void SetUp() override { StartAnim(); }
    void TearDown() override { StopAnim(); }
};

// A new-format animation of constant channels only: values node-major.
inline zotools::NewAnim Constants(const std::vector<std::array<float, 9>> &nodes,
                                  const std::vector<int8_t> &flags, float frames = 10) {
    zotools::NewAnim a;
    a.frames = frames;
    a.nodes = int16_t(nodes.size());
    a.flags = flags;
    for (const auto &n : nodes)
        for (float v : n) {
            zotools::NewAnimChannel c;
            c.constant = v;
            a.entries.push_back(c);
        }
    return a;
}

inline void ExpectRow(const VuMtx &m, int r, float x, float y, float z, float tol = 1e-4f) {
    EXPECT_NEAR(m.m[r][0], x, tol) << "row " << r;
    EXPECT_NEAR(m.m[r][1], y, tol) << "row " << r;
    EXPECT_NEAR(m.m[r][2], z, tol) << "row " << r;
}

} // namespace animtest
