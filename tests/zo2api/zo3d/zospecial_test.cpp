#include <gtest/gtest.h>

#include "zospecial.h"

namespace {

struct Records {
    Records() {
        inst = {};
        inst.matrix = ZoMtxIdentityConst;
        inst.matrix.m[3][0] = 4;
        rec = {};
        rec.instance = &inst;
        rec.name = "Door_1";
        rec.flags = ZOSPECIAL_USER_FLAG;
        handle = {reinterpret_cast<ZoGScn *>(&scene), &rec, nullptr};
    }
    ZoSpecialInstRec inst;
    ZoSpecialRec rec;
    ZoHSpecial handle;
    int scene = 0;
};

TEST(Special, StaticRecordAccessors) {
    Records r;
    EXPECT_EQ(ZoSpecialExists(&r.handle), 1);
    EXPECT_EQ(ZoSpecialGetRecord(&r.handle), &r.rec);
    EXPECT_STREQ(ZoSpecialGetName(&r.handle), "Door_1");
    EXPECT_EQ(ZoSpecialGetMatrix(&r.handle), &r.inst.matrix);
    EXPECT_EQ(ZoSpecialGetUserFlag(&r.handle), ZOSPECIAL_USER_FLAG); // 0x200, not 1
    alignas(16) VuMtx external = ZoMtxIdentityConst;
    r.inst.external = &external;
    EXPECT_EQ(ZoSpecialGetMatrix(&r.handle), &external);
    r.rec.instance = nullptr;
    EXPECT_EQ(ZoSpecialGetMatrix(&r.handle), nullptr);
}

TEST(Special, EmptyHandlesAnswerNothing) {
    Records r;
    ZoSpecialClear(&r.handle);
    EXPECT_EQ(r.handle.scene, nullptr);
    const ZoHSpecial *handles[] = {nullptr, &r.handle};
    for (const ZoHSpecial *h : handles) {
        EXPECT_EQ(ZoSpecialExists(h), 0);
        EXPECT_EQ(ZoSpecialGetRecord(h), nullptr);
        EXPECT_EQ(ZoSpecialGetName(h), nullptr);
        EXPECT_EQ(ZoSpecialGetMatrix(h), nullptr);
        EXPECT_EQ(ZoSpecialGetUserFlag(h), 0u);
    }
    ZoHSpecial sceneless = {nullptr, &r.rec, nullptr};
    EXPECT_EQ(ZoSpecialGetMatrix(&sceneless), nullptr);
    EXPECT_EQ(ZoSpecialGetUserFlag(&sceneless), 0u);
}

} // namespace
