#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
    // Every entry's index and stab count agree with the lists (after the
    // inserts' deferred renumbering unless told not to).
    void CheckInvariants(bool reindex = true) {
        if (reindex)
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
    for (std::pair<int, int> ab : {std::pair{1, 0}, std::pair{0, 2}, std::pair{-1, 1}}) {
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

// The broad phase as first written, eager in everything (every index
// renumbered at once, the set kept sorted as it fills), over plain vectors:
// the reference the randomised runs below compare with, encounter for
// encounter and entry for entry.
class Reference {
  public:
    struct Point {
        float value;
        int id;
        int16_t isMax, stab;
    };
    struct Met {
        int a, b;
        uint32_t kind;
        bool operator==(const Met &o) const { return a == o.a && b == o.b && kind == o.kind; }
    };

    // order: the colliders' addresses, which order the real scratch set.
    explicit Reference(std::vector<uintptr_t> order)
        : order_(std::move(order)), index_(order_.size()), count_(order_.size(), 0) {}

    void Add(int c, const Box &b) {
        met.clear();
        std::vector<int> set;
        for (int k = 0; k < 3; ++k)
            InsertPair(k, {b.lo[k], c, 0, 0}, {b.hi[k], c, 1, 0}, &set);
        Drain(set, c, 0);
    }
    void Remove(int c) {
        met.clear();
        std::vector<int> set;
        for (int k = 0; k < 3; ++k) {
            std::vector<Point> &l = lists[k];
            const int a = index_[c][2 * k], b = index_[c][2 * k + 1];
            const Point lo = l[a], hi = l[b];
            l.erase(l.begin() + b);
            l.erase(l.begin() + a);
            for (int i = a; i <= b - 2; ++i)
                l[i].stab -= 1;
            Renumber(k);
            const int p = Place(k, lo.value, 0);
            Containing(k, p, lo.value, &set);
            Starting(k, p, Place(k, hi.value, 1), &set);
        }
        Drain(set, c, 1);
    }
    void Move(int c, const Box &b) {
        for (int k = 0; k < 3; ++k) {
            if (lists[k][index_[c][2 * k + 1]].value < b.lo[k]) {
                Update(k, index_[c][2 * k + 1], 1, b.hi[k]);
                Update(k, index_[c][2 * k], 0, b.lo[k]);
            } else {
                Update(k, index_[c][2 * k], 0, b.lo[k]);
                Update(k, index_[c][2 * k + 1], 1, b.hi[k]);
            }
        }
    }

    std::vector<Point> lists[3];
    std::vector<Met> met;

  private:
    static bool Before(float av, int am, float bv, int bm) {
        return av < bv || (av == bv && am < bm);
    }
    int Place(int k, float v, int m) const {
        int i = 0;
        while (i < int(lists[k].size()) && !Before(v, m, lists[k][i].value, lists[k][i].isMax))
            ++i;
        return i;
    }
    void Join(int o, std::vector<int> *set) {
        count_[o] += 1;
        auto less = [&](int x, int y) { return order_[x] < order_[y]; };
        auto at = std::lower_bound(set->begin(), set->end(), o, less);
        if (at == set->end() || *at != o)
            set->insert(at, o);
    }
    void Containing(int k, int p, float v, std::vector<int> *set) {
        const std::vector<Point> &l = lists[k];
        if (p <= 0 || p >= int(l.size()))
            return;
        for (int i = p - 1, s = l[p].stab; i >= 0 && s > 0; --i)
            if (!l[i].isMax && v <= l[index_[l[i].id][2 * k + 1]].value) {
                Join(l[i].id, set);
                --s;
            }
    }
    void Starting(int k, int p, int q, std::vector<int> *set) {
        for (int i = p; i < q; ++i)
            if (!lists[k][i].isMax)
                Join(lists[k][i].id, set);
    }
    void Renumber(int k) {
        for (int i = 0; i < int(lists[k].size()); ++i)
            index_[lists[k][i].id][2 * k + lists[k][i].isMax] = int16_t(i);
    }
    void InsertPair(int k, Point lo, Point hi, std::vector<int> *set) {
        std::vector<Point> &l = lists[k];
        const int n = int(l.size()), p = Place(k, lo.value, 0);
        Containing(k, p, lo.value, set);
        int q = Place(k, hi.value, 1);
        Starting(k, p, q, set);
        lo.stab = p < n ? l[p].stab : 0;
        hi.stab = q < n ? l[q].stab : 0;
        l.insert(l.begin() + q, hi);
        l.insert(l.begin() + p, lo);
        for (int i = p + 1; i <= q + 1; ++i)
            l[i].stab += 1;
        Renumber(k);
    }
    void Drain(const std::vector<int> &set, int c, uint32_t kind) {
        for (int o : set) {
            if (count_[o] == 3)
                met.push_back({o, c, kind});
            count_[o] = 0;
        }
    }
    bool Overlap(int a, int b, int k) const {
        const std::vector<Point> &l = lists[k];
        return !(l[index_[b][2 * k + 1]].value < l[index_[a][2 * k]].value ||
                 l[index_[a][2 * k + 1]].value < l[index_[b][2 * k]].value);
    }
    void Update(int k, int i, int16_t isMax, float value) {
        std::vector<Point> &l = lists[k];
        Point e = l[i];
        const float d = value - e.value;
        e.value = value;
        e.isMax = isMax;
        if (d == 0)
            return;
        const int dir = d > 0 ? 1 : -1;
        const int16_t lead = dir > 0 ? 1 : 0;
        while (dir > 0 ? i + 1 < int(l.size()) &&
                             Before(l[i + 1].value, l[i + 1].isMax, e.value, e.isMax)
                       : i > 0 && Before(e.value, e.isMax, l[i - 1].value, l[i - 1].isMax)) {
            Point &f = l[i];
            f = l[i + dir];
            index_[f.id][2 * k + f.isMax] = int16_t(i);
            if (e.isMax == f.isMax) {
                const int16_t s = e.isMax == lead ? -1 : 1;
                e.stab += s;
                f.stab -= s;
            } else {
                const bool began = e.isMax == lead;
                if (e.id != f.id && Overlap(e.id, f.id, (k + 1) % 3) &&
                    Overlap(e.id, f.id, (k + 2) % 3))
                    met.push_back({dir > 0 ? e.id : f.id, dir > 0 ? f.id : e.id, began ? 0u : 1u});
                e.stab += began ? 1 : -1;
                f.stab += began ? 1 : -1;
            }
            i += dir;
        }
        l[i] = e;
        index_[e.id][2 * k + e.isMax] = int16_t(i);
    }

    std::vector<uintptr_t> order_;
    std::vector<std::array<int16_t, 6>> index_;
    std::vector<int> count_;
};

// Random adds (runs of them, as a level's load makes), removes and moves of
// boxes on a coarse grid, so that equal values are common: the same
// encounters in the same order as the reference, and the same lists. The
// lists make room at whichever end is nearer, so the runs also fill the
// broad phase with boxes that each arrive below (or above) the others, which
// uses up the free slots at that end of every list before anything is
// removed or moved, and fill it to capacity.
TEST_F(Sweep, RandomRunsMatchTheReference) {
    std::vector<uintptr_t> order;
    for (int i = 0; i < kMax; ++i)
        order.push_back(uintptr_t(C(i)));
    std::mt19937 g(4242);
    auto grid = [&](int n) { return float(int(g() % uint32_t(n))) * 0.5f; };
    auto box = [&](float from) {
        Box b;
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = from + grid(24);
            b.hi[k] = b.lo[k] + 0.5f + grid(6);
        }
        return b;
    };
    auto id = [&](Collider *c) {
        return int(std::find(colliders_.begin(), colliders_.end(), c) - colliders_.begin());
    };
    struct Run {
        int boxes;
        int fill;    // the first boxes added in turn, before any random step
        float drift; // how far each of those lies from the one before
    };
    const Run runs[] = {{40, 0, 0},     {40, 0, 0},   {40, 0, 0},       {40, 0, 0},
                        {40, 0, 0},     {40, 0, 0},   {kMax, kMax, -3}, {kMax, kMax, 3},
                        {kMax, 40, -2}, {kMax, 40, 2}};
    for (int run = 0; run < int(std::size(runs)); ++run) {
        const int boxes = runs[run].boxes;
        Reference ref(std::vector<uintptr_t>(order.begin(), order.begin() + boxes));
        std::vector<bool> in(boxes, false);
        std::vector<Box> at(boxes);
        // Random boxes are drawn over the stretch the fill covered.
        const float lowest = std::min(0.0f, runs[run].drift * float(runs[run].fill));
        const int span = 2 * int(std::abs(runs[run].drift) * float(runs[run].fill)) + 1;
        for (int step = 0; step < 400; ++step) {
            const bool filling = step < runs[run].fill;
            const int c = filling ? step : int(g() % uint32_t(boxes));
            const uint32_t what = filling ? 8 : g() % 8;
            if (!in[c] || what < 2) {
                if (in[c]) {
                    bp_->RemoveCollider(C(c));
                    ref.Remove(c);
                } else {
                    at[c] = box(filling ? runs[run].drift * float(step) : lowest + grid(span));
                    ASSERT_EQ(Add(c, at[c]), 1);
                    ref.Add(c, at[c]);
                }
                in[c] = !in[c];
            } else {
                Box &b = at[c];
                if (what < 6) { // a small step from where it is
                    const float d = grid(5) - 1;
                    b = {{b.lo[0] + d, b.lo[1], b.lo[2] - d},
                         {b.hi[0] + d, b.hi[1] + 0.5f, b.hi[2] - d}};
                } else {
                    b = box(lowest + grid(span));
                }
                C(c)->UpdateAABB(Lo(b), Hi(b));
                ref.Move(c, b);
            }
            std::vector<Reference::Met> got;
            for (const Encounter &e : Take())
                got.push_back({id(e.a), id(e.b), e.kind});
            ASSERT_EQ(got.size(), ref.met.size()) << "run " << run << " step " << step;
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_TRUE(got[i] == ref.met[i])
                    << "run " << run << " step " << step << " encounter " << i;
            ref.met.clear();
            for (int k = 0; k < 3; ++k) {
                const EndPointList &l = bp_->lists[k];
                ASSERT_EQ(l.count, int(ref.lists[k].size()));
                for (int i = 0; i < l.count; ++i) {
                    const Reference::Point &r = ref.lists[k][i];
                    const EndPoint &e = l.entries[i];
                    ASSERT_TRUE(e.value == r.value && e.collider == C(r.id) && e.isMax == r.isMax &&
                                e.stabCount == r.stab)
                        << "run " << run << " step " << step << " axis " << k << " entry " << i;
                }
            }
        }
        CheckInvariants();
        for (int c = 0; c < boxes; ++c)
            if (in[c])
                bp_->RemoveCollider(C(c));
        Take();
    }
}

// Moves and removals leave every collider's indices at its end points'
// positions without being asked; an insertion sets its own collider's at
// once (the others' follow at the next read), whether the inserts land at
// the head, the tail or the middle of the lists.
TEST_F(Sweep, IndicesAgreeWithTheListsAfterEveryOperation) {
    const float starts[] = {0, -1, -2, 5, -3, 6, 2, 1.5f};
    for (int i = 0; i < int(std::size(starts)); ++i) {
        const float a = starts[i];
        ASSERT_EQ(Add(i, {{a, a, a}, {a + 1, a + 2, a + 3}}), 1);
        for (int k = 0; k < 3; ++k)
            for (int m = 0; m < 2; ++m) {
                const EndPoint &e = bp_->lists[k].entries[C(i)->Index(k, m)];
                ASSERT_TRUE(e.collider == C(i) && e.isMax == m) << "add " << i;
            }
    }
    bp_->Reindex();
    for (int i : {1, 6}) {
        bp_->RemoveCollider(C(i));
        ASSERT_NO_FATAL_FAILURE(CheckInvariants(false)) << "remove " << i;
    }
    C(3)->UpdateAABB({-4, 0, 0, 1}, {-3.5f, 1, 1, 1});
    ASSERT_NO_FATAL_FAILURE(CheckInvariants(false)) << "move";
    Add(1, {{-5, 0, 0}, {-4.5f, 1, 1}}); // at the head: every index behind
    bp_->RemoveCollider(C(0));
    ASSERT_NO_FATAL_FAILURE(CheckInvariants(false)) << "remove after an add";
    Take();
}

// Each end-point list takes its capacity's entries and no more: a broad
// phase of 10 colliders has lists of 20 entries, 240 bytes each.
TEST_F(Sweep, AListTakesCapacityEntries) {
    const uint32_t before = KovoPool.allocatedBytes;
    {
        EndPointList l(0, 20);
        EXPECT_EQ(KovoPool.allocatedBytes - before, 20 * sizeof(EndPoint));
    }
    ASSERT_NE(KovoPool.largeBlocks, nullptr);
    EXPECT_EQ(KovoPool.largeBlocks->size, 240u);
}

// Whether [from, to) lies in the large block b.
bool Inside(const void *from, const void *to, const KovoLargeBlock *b) {
    const uint8_t *start = reinterpret_cast<const uint8_t *>(b);
    return start <= static_cast<const uint8_t *>(from) &&
           static_cast<const uint8_t *>(to) <= start + b->size;
}

// Insertions one entry at a time go in at either end's free slots as well,
// keep to the list's block when one end's slots run out, and are refused
// once the list is full.
TEST_F(Sweep, InsertAtShiftsEitherSideAndStopsWhenFull) {
    const std::vector<int> runs[] = {{0, 0, 0, 0, 0, 0, 0, 0}, // at the head
                                     {0, 1, 2, 3, 4, 5, 6, 7}, // at the tail
                                     {0, 1, 0, 0, 2, 5, 2, 0}};
    for (const std::vector<int> &run : runs) {
        const EndPoint *first, *low, *high;
        {
            EndPointList l(0, 6);
            std::vector<float> expect;
            first = low = high = l.entries;
            for (size_t n = 0; n < run.size(); ++n) {
                l.InsertAt(run[n], {float(n), C(0), 0, 0});
                if (expect.size() < 6)
                    expect.insert(expect.begin() + run[n], float(n));
                ASSERT_EQ(l.count, int(expect.size()));
                for (int i = 0; i < l.count; ++i)
                    ASSERT_EQ(l.entries[i].value, expect[size_t(i)]) << "entry " << i;
                low = std::min<const EndPoint *>(low, l.entries);
                high = std::max<const EndPoint *>(high, l.entries + l.count);
            }
        }
        // The list kept to its block, which went
        // back whole: a new list of the same size gets it again.
        ASSERT_NE(KovoPool.largeBlocks, nullptr);
        EXPECT_TRUE(Inside(low, high, KovoPool.largeBlocks));
        EndPointList again(0, 6);
        EXPECT_EQ(again.entries, first);
    }
}

// A destroyed broad phase gives each list's whole block back, wherever the
// list's head has moved to inside it.
TEST_F(Sweep, DestroyingGivesBackTheListsWholeBlocks) {
    BroadPhase *bp = new BroadPhase(8);
    const EndPoint *low[3], *high[3];
    for (int k = 0; k < 3; ++k)
        low[k] = high[k] = bp->lists[k].entries;
    for (int i = 0; i < 8; ++i) { // each box below the last: the heads move down
        const float at = float(-i);
        bp->AddCollider(C(i), {at, at, at, 1}, {at + 0.5f, at + 0.5f, at + 0.5f, 1});
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min<const EndPoint *>(low[k], bp->lists[k].entries);
            high[k] =
                std::max<const EndPoint *>(high[k], bp->lists[k].entries + bp->lists[k].count);
        }
    }
    delete bp;
    int found = 0;
    for (const KovoLargeBlock *b = KovoPool.largeBlocks; b; b = b->next)
        for (int k = 0; k < 3; ++k)
            found += Inside(low[k], high[k], b) && b->size >= 16 * sizeof(EndPoint);
    EXPECT_EQ(found, 3);
}

} // namespace
