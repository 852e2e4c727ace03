#pragma once
// Cut-scene tests: the animation system and the materials started, images
// written with the tools' writer to the host folder and loaded into a pool,
// and a small scene whose specials the rigid objects can move.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cu2file.h"
#include "fatal_trap.h"
#include "gcutscn.h"
#include "gscfile.h"
#include "gscsample.h"
#include "mtl_fixture.h"
#include "zoanim.h"
#include "zoanimbuf.h"
#include "zoanimv3.h"
#include "zodlist.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zomem.h"
#include "zotrig.h"

namespace cuttest {

using Bytes = std::vector<uint8_t>;
using zotools::Cu2Scene;

// A scene of one object with the named specials, each at (x, 0, 0) for its
// place in the list times 10.
inline Bytes SceneWith(const std::vector<std::string> &specials) {
    zotools::GscWriter w;
    std::vector<int32_t> names;
    for (const std::string &s : specials)
        names.push_back(w.Name(s));
    w.NameTable();
    w.MaterialSet({zotools::GscPlainMaterial()});
    w.ObjectSet({zotools::GscEmptyObject({-1, -1, -1}, {1, 1, 1})});
    std::vector<zotools::GscInstance> instances;
    std::vector<zotools::GscSpecial> records;
    for (size_t i = 0; i < specials.size(); i++) {
        zotools::GscInstance in;
        for (int k = 0; k < 3; k++)
            in.matrix[5 * k] = 1;
        in.matrix[12] = 10.0f * float(i);
        in.flags = 1;
        instances.push_back(in);
        records.push_back({int32_t(i), names[i]});
    }
    w.InstanceSet(instances);
    w.SpecialSet(records);
    return w.Bytes();
}

class CutScene : public zotest::MtlSystem {
  protected:
    static constexpr int kPool = 1 << 20;
    void SetUp() override {
        MtlSystem::SetUp();
        ZoDisplayListsInit();
        ZoTrigInit();
        ZoGCutSceneStateReset();
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        uint32_t start = uint32_t(uintptr_t(pool_));
        ZoAnimInit(128, &start, start + 8192);
        cursor = pool_ + 8192 + 4; // loads round up to 16
        end = pool_ + kPool;
    }
    void TearDown() override {
        if (scene)
            ZoGScnDestroy(scene);
        ZoGCutSceneStateReset();
        ZoAnimDefaultBuffer = nullptr;
        ZO_FREE(pool_);
        ZoErrorStatus = 0;
        ZoDisplayListsInit();
        MtlSystem::TearDown();
    }
    std::string Host(const Bytes &bytes, const std::string &name) {
        zotest::WriteHostFile(name, std::string(bytes.begin(), bytes.end()));
        return "host0:" + name;
    }
    ZoGCutSceneData *Load(const Cu2Scene &s, const std::string &name = "a.cu2", int noBuffers = 0) {
        return LoadBytes(zotools::WriteCu2(s), name, noBuffers);
    }
    ZoGCutSceneData *LoadBytes(const Bytes &b, const std::string &name = "a.cu2",
                               int noBuffers = 0) {
        return ZoGCutSceneLoad(Host(b, name).c_str(), &cursor, &end, noBuffers);
    }
    ZoGScn *LoadScene(const std::vector<std::string> &specials) {
        const Bytes file = SceneWith(specials);
        uint32_t top = uint32_t(uintptr_t(cursor)), limit = uint32_t(uintptr_t(end));
        scene = ZoGScnReadFromMem(&top, limit, file.data(), int32_t(file.size()));
        cursor = reinterpret_cast<uint8_t *>(uintptr_t(top));
        return scene;
    }
    ZoGCutSceneInst *Make(ZoGCutSceneData *image, const char *name = "a") {
        return instZoGCutSceneCreate(image, nullptr, nullptr, name, &cursor, 0);
    }
    bool Inside(const void *p, const void *image) const {
        const uint8_t *b = static_cast<const uint8_t *>(p),
                      *i = static_cast<const uint8_t *>(image);
        return b >= i && b < end;
    }

    uint8_t *pool_ = nullptr;
    uint8_t *cursor = nullptr, *end = nullptr;
    ZoGScn *scene = nullptr;
};

// An animation of one node whose channel c holds the samples.
inline zotools::Cu2Anim Channel(int channels, int frames, int c, std::vector<float> samples) {
    zotools::Cu2Anim a;
    a.channels = channels, a.frames = frames;
    zotools::Cu2Set(a, 0, c, std::move(samples));
    return a;
}

// A cut-scene of frames F with two cameras (at x = 1 and x = 2), no tracks.
inline Cu2Scene TwoCameras(float frames = 11) {
    Cu2Scene s;
    s.frames = frames;
    s.cameraTable = true;
    zotools::Cu2Camera a, b;
    a.rest = zotools::Cu2Translation(1, 0, 0);
    b.rest = zotools::Cu2Translation(2, 0, 0);
    s.cameras = {a, b};
    return s;
}

} // namespace cuttest
