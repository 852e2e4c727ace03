/*
 * Exercises a sorted set built over a caller's array: repeated values collapse, lookup gives an
 * index or -1, and inserting into a full set raises a fatal error.
 */
#include <gtest/gtest.h>

#include "gameapi/KovoSDK/Toolkit/ZoSet.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

struct IntLess {
    bool operator()(int a, int b) const { return a < b; }
};

TEST(ZoSet, KeepsDistinctElementsSorted) {
    int storage[8];
    ZoSet<int, IntLess> set;
    set.Init(storage, 8);
    for (int v : {5, 1, 9, 5, 3})
        set.Insert(v);
    // The second 5 is dropped, leaving 1, 3, 5, 9. Removing index 1 shifts 9 from index 3 to 2.
    ASSERT_EQ(set.count, 4);
    EXPECT_EQ(storage[0], 1);
    EXPECT_EQ(storage[3], 9);
    EXPECT_EQ(set.Find(3), 1);
    EXPECT_EQ(set.Find(4), -1);
    set.RemoveAt(1);
    EXPECT_EQ(set.Find(3), -1);
    EXPECT_EQ(set.Find(9), 2);
}

TEST(ZoSet, AFullSetOverflowsEvenForAPresentElement) {
    int storage[2];
    ZoSet<int, IntLess> set;
    set.Init(storage, 2);
    set.Insert(1);
    set.Insert(2);
    kovotest::Report r = kovotest::Trapped([&] { EXPECT_EQ(set.Insert(1), -1); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(kovotest::Has(r.text, "ZoError - ZoSet.cpp(")) << r.text;
    EXPECT_TRUE(kovotest::Has(r.text, "Set Overflow"));
    EXPECT_EQ(set.count, 2);
}

} // namespace
