#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "gameapi/KovoSDK/Engine/BroadPhase.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::Has;
using kovotest::Trapped;

struct Box {
    float lo[3], hi[3];
};

VuVec Lo(const Box &b) {
    return {b.lo[0], b.lo[1], b.lo[2], 1};
}
VuVec Hi(const Box &b) {
    return {b.hi[0], b.hi[1], b.hi[2], 1};
}

bool Overlap(const Box &a, const Box &b) {
    for (int k = 0; k < 3; ++k)
        if (a.hi[k] < b.lo[k] || b.hi[k] < a.lo[k])
            return false;
    return true;
}

class Sweep : public kovotest::PoolTest {
  protected:
    void SetUp() override {
        PoolTest::SetUp();
        bp_ = new BroadPhase(kMax);
        for (int i = 0; i < kMax; ++i)
            colliders_.push_back(new Collider(nullptr));
    }
    Collider *C(int i) { return colliders_[i]; }
    int Add(int i, const Box &b) { return bp_->AddCollider(C(i), Lo(b), Hi(b)); }
    std::vector<Encounter> Take() {
        std::vector<Encounter> e(bp_->encounters, bp_->encounters + bp_->encounterCount);
        bp_->encounterCount = 0;
        return e;
    }
    // Every entry's index (once brought up to date) and stab count agree
    // with the lists.
    void CheckInvariants() {
        bp_->Reindex();
        for (int k = 0; k < 3; ++k) {
            const EndPointList &l = bp_->lists[k];
            std::set<Collider *> open;
            for (int i = 0; i < l.count; ++i) {
                const EndPoint &e = l.entries[i];
                ASSERT_EQ(e.collider->Index(k, e.isMax), i) << "axis " << k;
                if (e.isMax)
                    open.erase(e.collider);
                ASSERT_EQ(e.stabCount, int(open.size() + (e.isMax ? 1 : 0)))
                    << "axis " << k << " entry " << i;
                if (!e.isMax)
                    open.insert(e.collider);
                if (i > 0) {
                    const EndPoint &p = l.entries[i - 1];
                    ASSERT_TRUE(p.value < e.value || (p.value == e.value && p.isMax <= e.isMax));
                }
            }
        }
    }
    static constexpr int kMax = 64;
    BroadPhase *bp_ = nullptr;
    std::vector<Collider *> colliders_;
};

TEST_F(Sweep, TouchingIntervalsOverlap) {
    ASSERT_EQ(Add(0, {{0, 0, 0}, {1, 1, 1}}), 1);
    ASSERT_EQ(Add(1, {{1, 0, 0}, {2, 1, 1}}), 1); // min x equals the other's max x
    std::vector<Encounter> e = Take();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].a, C(0));
    EXPECT_EQ(e[0].b, C(1));
    EXPECT_EQ(e[0].kind, 0u);
    ASSERT_EQ(Add(2, {{-1, 0, 0}, {0, 1, 1}}), 1); // max x equals box 0's min x
    e = Take();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].a, C(0));
    CheckInvariants();
}

TEST_F(Sweep, AddRecordsOneEncounterPerBoxOverlappedOnAllAxes) {
    Add(0, {{0, 0, 0}, {1, 1, 1}});
    Add(1, {{0.5f, 0.5f, 0.5f}, {2, 2, 2}});
    Add(2, {{-1, -1, -1}, {3, 3, 3}});
    Add(3, {{0, 0, 5}, {1, 1, 6}}); // overlaps the new box on x and y only
    Take();
    Add(4, {{0.8f, 0.8f, 0.8f}, {1.2f, 1.2f, 1.2f}});
    std::vector<Encounter> e = Take();
    ASSERT_EQ(e.size(), 3u);
    std::set<Collider *> seen;
    for (const Encounter &x : e) {
        EXPECT_EQ(x.b, C(4));
        EXPECT_EQ(x.kind, 0u);
        seen.insert(x.a);
    }
    EXPECT_EQ(seen, (std::set<Collider *>{C(0), C(1), C(2)}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(C(i)->overlapCount, 0);
    CheckInvariants();
}

TEST_F(Sweep, RemoveRecordsStoppedOverlapsAndForgetsTheCollider) {
    Add(0, {{0, 0, 0}, {1, 1, 1}});
    Add(1, {{0.5f, 0, 0}, {2, 1, 1}});
    Add(2, {{5, 5, 5}, {6, 6, 6}});
    Take();
    bp_->RemoveCollider(C(1));
    std::vector<Encounter> e = Take();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].a, C(0));
    EXPECT_EQ(e[0].b, C(1));
    EXPECT_EQ(e[0].kind, 1u);
    EXPECT_EQ(C(1)->Index(0, 0), -1);
    EXPECT_EQ(C(1)->broadPhase, nullptr);
    EXPECT_EQ(bp_->colliderCount, 2);
    bp_->RemoveCollider(C(1));
    EXPECT_EQ(bp_->encounterCount, 0);
    EXPECT_EQ(bp_->colliderCount, 2);
    CheckInvariants();
}

TEST_F(Sweep, MovingAMaximumPastAMinimumBeginsAndEndsAnOverlap) {
    Add(0, {{0, 0, 0}, {1, 1, 1}});
    Add(1, {{2, 0, 0}, {3, 1, 1}});
    Take();
    C(0)->UpdateAABB({0, 0, 0, 1}, {2.5f, 1, 1, 1});
    std::vector<Encounter> e = Take();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].a, C(0));
    EXPECT_EQ(e[0].b, C(1));
    EXPECT_EQ(e[0].kind, 0u);
    CheckInvariants();
    C(0)->UpdateAABB({0, 0, 0, 1}, {1, 1, 1, 1});
    e = Take();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].a, C(1));
    EXPECT_EQ(e[0].b, C(0));
    EXPECT_EQ(e[0].kind, 1u);
    CheckInvariants();
}

TEST_F(Sweep, PassingWithoutOverlapOnTheOtherAxesRecordsNothing) {
    Add(0, {{0, 0, 0}, {1, 1, 1}});
    Add(1, {{2, 5, 0}, {3, 6, 1}});
    Take();
    C(0)->UpdateAABB({4, 0, 0, 1}, {5, 1, 1, 1}); // jumps past box 1 on x
    EXPECT_EQ(bp_->encounterCount, 0);
    CheckInvariants();
}

TEST_F(Sweep, AnAddDropsUnprocessedEncounters) {
    Add(0, {{0, 0, 0}, {1, 1, 1}});
    Add(1, {{0, 0, 0}, {1, 1, 1}});
    EXPECT_EQ(bp_->encounterCount, 1);
    Add(2, {{9, 9, 9}, {10, 10, 10}});
    EXPECT_EQ(bp_->encounterCount, 0);
}

TEST_F(Sweep, RefusesNullFullAndAlreadyInserted) {
    EXPECT_EQ(bp_->AddCollider(nullptr, {0, 0, 0, 1}, {1, 1, 1, 1}), 0);
    ASSERT_EQ(Add(0, {{0, 0, 0}, {1, 1, 1}}), 1);
    EXPECT_EQ(Add(0, {{0, 0, 0}, {1, 1, 1}}), 0);
    for (int i = 1; i < kMax; ++i)
        ASSERT_EQ(Add(i, {{float(i), 0, 0}, {float(i) + 0.5f, 1, 1}}), 1);
    Collider extra(nullptr);
    EXPECT_EQ(bp_->AddCollider(&extra, {0, 0, 0, 1}, {1, 1, 1, 1}), 0);
    EXPECT_EQ(extra.broadPhase, nullptr);
    EXPECT_EQ(bp_->colliderCount, kMax);
    CheckInvariants();
}

TEST_F(Sweep, AnInvertedBoxIsFatalAndMovesNothing) {
    Add(0, {{0, 0, 0}, {1, 1, 1}});
    kovotest::Report r = Trapped([&] { C(0)->UpdateAABB({0, 0, 0, 1}, {1, 0, 1, 1}); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(Has(r.text, "ZoError - Collider.cpp(")) << r.text;
    EXPECT_TRUE(Has(r.text, "Inverted AABB.. Probably caused by a bad transform"));
    VuVec lo, hi;
    C(0)->GetAABB(&lo, &hi);
    EXPECT_EQ(hi.y, 1.0f);
}

TEST_F(Sweep, InconsistentPairIndicesAreFatal) {
    Add(0, {{0, 0, 0}, {1, 1, 1}});
    for (std::pair<int, int> ab : {std::pair{1, 0}, std::pair{0, 2}}) {
        kovotest::Report r = Trapped([&] { bp_->lists[0].RemovePair(ab.first, ab.second); });
        EXPECT_EQ(r.traps, 1);
        EXPECT_TRUE(Has(r.text, "ZoError - EndPointList.cpp(")) << r.text;
        EXPECT_EQ(bp_->lists[0].count, 2);
    }
}

TEST_F(Sweep, MoreThanTwoHundredEncountersIsFatal) {
    for (int i = 0; i < 60; ++i)
        Add(i, {{float(i), 0, 0}, {float(i) + 0.5f, 1, 1}});
    Take();
    // Across the 59 others and back, twice, without processing: 236 encounters,
    // each past the 200th refused (the trap lets the program go on).
    kovotest::Report r = Trapped([&] {
        for (int pass = 0; pass < 2; ++pass) {
            C(0)->UpdateAABB({0, 0, 0, 1}, {100, 1, 1, 1});
            C(0)->UpdateAABB({0, 0, 0, 1}, {0.5f, 1, 1, 1});
        }
    });
    EXPECT_EQ(r.traps, 4 * 59 - BROADPHASE_ENCOUNTERS);
    EXPECT_TRUE(Has(r.text, "Encounter list overflow"));
    EXPECT_EQ(bp_->encounterCount, BROADPHASE_ENCOUNTERS);
}

// Random inserts, moves and removes: the pairs the encounters describe are
// always the brute-force overlapping pairs.
TEST_F(Sweep, RandomRunAgreesWithAllPairs) {
    std::mt19937 rng(20);
    std::uniform_real_distribution<float> pos(-10, 10), size(0.2f, 4), step(-1.5f, 1.5f);
    std::uniform_int_distribution<int> pick(0, kMax - 1), op(0, 9);
    std::vector<Box> boxes(kMax);
    std::vector<bool> in(kMax, false);
    std::set<std::pair<Collider *, Collider *>> pairs;
    auto key = [](Collider *a, Collider *b) { return a < b ? std::pair{a, b} : std::pair{b, a}; };
    auto consume = [&] {
        for (const Encounter &e : Take()) {
            if (e.kind == 0)
                EXPECT_TRUE(pairs.insert(key(e.a, e.b)).second);
            else
                EXPECT_EQ(pairs.erase(key(e.a, e.b)), 1u);
        }
    };
    auto snap = [](float v) { return float(int(v * 2)) / 2; }; // many equal end points
    for (int n = 0; n < 3000; ++n) {
        int i = pick(rng);
        int o = op(rng);
        if (!in[i]) {
            Box b;
            for (int k = 0; k < 3; ++k) {
                b.lo[k] = snap(pos(rng));
                b.hi[k] = b.lo[k] + snap(size(rng)) + 0.5f;
            }
            boxes[i] = b;
            ASSERT_EQ(Add(i, b), 1);
            in[i] = true;
        } else if (o == 0) {
            bp_->RemoveCollider(C(i));
            in[i] = false;
        } else {
            Box &b = boxes[i];
            for (int k = 0; k < 3; ++k) {
                float d = snap(step(rng));
                b.lo[k] += d;
                b.hi[k] = std::max(b.lo[k] + 0.5f, b.hi[k] + d + snap(step(rng)) / 2);
            }
            C(i)->UpdateAABB(Lo(b), Hi(b));
        }
        consume();
        std::set<std::pair<Collider *, Collider *>> brute;
        for (int a = 0; a < kMax; ++a)
            for (int c = a + 1; c < kMax; ++c)
                if (in[a] && in[c] && Overlap(boxes[a], boxes[c]))
                    brute.insert(key(C(a), C(c)));
        ASSERT_EQ(pairs, brute) << "after operation " << n;
        if (n % 100 == 0)
            CheckInvariants();
    }
    CheckInvariants();
}

KovoRay Ray(float sx, float sy, float sz, float dx, float dy, float dz, float len) {
    return {{sx, sy, sz, 1}, {dx, dy, dz, 0}, len, 0, len, 0, 1};
}

std::set<Collider *> Candidates(BroadPhase *bp, const KovoRay &r, VuVec ext = {0, 0, 0, 0}) {
    Collider *out[BROADPHASE_SCRATCH];
    int n = bp->Query(r, ext, out, BROADPHASE_SCRATCH);
    return std::set<Collider *>(out, out + n);
}

TEST_F(Sweep, AVerticalRayFindsTheBoxesAboveAndBelowItsStart) {
    Add(0, {{0, 0, 0}, {2, 2, 2}});
    Add(1, {{0, 50, 0}, {2, 60, 2}}); // far up: the vertical axis is not looked at
    Add(2, {{3, 0, 0}, {4, 2, 2}});
    Add(3, {{0, 0, 3}, {2, 2, 4}});
    Take();
    EXPECT_EQ(Candidates(bp_, Ray(1, 1, 1, 0, 1, 0, 5)), (std::set<Collider *>{C(0), C(1)}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(C(i)->overlapCount, 0);
}

TEST_F(Sweep, ARayStartingInsideReturnsThatBoxOnce) {
    Add(0, {{0, 0, 0}, {2, 2, 2}});
    Add(1, {{5, 0, 0.5f}, {6, 2, 1.5f}});
    Add(2, {{8, 0, 5}, {9, 2, 6}}); // beside the ray's path
    Collider *out[8];
    int n = bp_->Query(Ray(1, 1, 1, 1, 0, 0, 10), {0, 0, 0, 0}, out, 8);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0], C(0));
    EXPECT_EQ(out[1], C(1));
    EXPECT_EQ(bp_->Query(Ray(1, 1, 1, 1, 0, 0, 3), {0, 0, 0, 0}, out, 8), 1);  // stops short
    EXPECT_EQ(bp_->Query(Ray(1, 1, 1, 1, 0, 0, 10), {0, 0, 0, 0}, out, 1), 1); // capacity
}

TEST_F(Sweep, ASweptBoxReachesWhatItsFacesPass) {
    Add(0, {{0, 0, 1.5f}, {1, 1, 2}}); // within the sweep's half width of the line
    Add(1, {{0, 0, 3}, {1, 1, 4}});
    Take();
    KovoRay r = Ray(-5, 0.5f, 0.5f, 1, 0, 0, 10);
    EXPECT_EQ(Candidates(bp_, r), std::set<Collider *>{});
    EXPECT_EQ(Candidates(bp_, r, {1, 1, 1, 0}), std::set<Collider *>{C(0)});
    KovoRay back = Ray(5, 0.5f, 0.5f, -1, 0, 0, 10);
    EXPECT_EQ(Candidates(bp_, back, {1, 1, 1, 0}), std::set<Collider *>{C(0)});
    // A narrow box that the leading face has passed on x before the sweep
    // reaches it on z still lies under the swept box until its trailing face
    // passes too.
    Add(2, {{10, 0, 10}, {10.2f, 1, 11}});
    const float k = 0.70710678f;
    KovoRay diagonal = Ray(8.9f, 0.5f, 7, k, 0, k, 4);
    EXPECT_EQ(Candidates(bp_, diagonal, {1, 1, 1, 0}), std::set<Collider *>{C(2)});
}

// Random boxes and sweeps: the candidates are the boxes whose horizontal
// rectangle the swept rectangle meets before the end of the sweep.
TEST_F(Sweep, RandomQueriesAgreeWithASlabTest) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-20, 20), size(0.1f, 5), unit(-1, 1), len(0, 30),
        half(0, 2);
    std::vector<Box> boxes(kMax);
    for (int i = 0; i < kMax; ++i) {
        for (int k = 0; k < 3; ++k) {
            boxes[i].lo[k] = pos(rng);
            boxes[i].hi[k] = boxes[i].lo[k] + size(rng);
        }
        Add(i, boxes[i]);
    }
    Take();
    for (int q = 0; q < 500; ++q) {
        float dx = unit(rng), dz = unit(rng);
        if (q % 10 == 0)
            dx = 0; // along one axis only
        float l = std::sqrt(dx * dx + dz * dz);
        if (l == 0)
            continue;
        KovoRay r = Ray(pos(rng), 0, pos(rng), dx / l, 0, dz / l, len(rng));
        float h = q % 2 ? half(rng) : 0;
        std::set<Collider *> expect;
        for (int i = 0; i < kMax; ++i) {
            float t0 = 0, t1 = 1;
            const float s[2] = {r.start.x, r.start.z};
            const float d[2] = {r.direction.x * r.maxDistance, r.direction.z * r.maxDistance};
            const float lo[2] = {boxes[i].lo[0] - h, boxes[i].lo[2] - h};
            const float hi[2] = {boxes[i].hi[0] + h, boxes[i].hi[2] + h};
            bool hit = true;
            for (int a = 0; a < 2 && hit; ++a) {
                if (d[a] == 0) {
                    hit = lo[a] <= s[a] && s[a] <= hi[a];
                    continue;
                }
                float ta = (lo[a] - s[a]) / d[a], tb = (hi[a] - s[a]) / d[a];
                t0 = std::max(t0, std::min(ta, tb));
                t1 = std::min(t1, std::max(ta, tb));
                hit = t0 <= t1 && t0 < 1;
            }
            if (hit)
                expect.insert(C(i));
        }
        EXPECT_EQ(Candidates(bp_, r, {h, h, h, 0}), expect) << "query " << q;
    }
    for (int i = 0; i < kMax; ++i)
        ASSERT_EQ(C(i)->overlapCount, 0);
}

} // namespace
