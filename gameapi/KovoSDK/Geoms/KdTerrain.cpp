/*
 * Answers box, column, nearest-point, ray and sweep queries against a static triangle mesh held in
 * a kd-tree. KdTerrainRelocate and KdTerrainCheck vet a loaded block, and the constructor then
 * borrows its arrays. Box and column queries share Walk and RayCast has its own ordered traversal,
 * while the sphere and ellipsoid casts collect triangles through Walk and sweep that list. A
 * face's surface and flags travel inside its triangle's corner words, so the sweeps can report
 * them without knowing the face index.
 */
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"

#include <cmath>
#include <cstring>

#include "gameapi/KovoSDK/Engine/Collider.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoIntersect.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "gameapi/KovoSDK/Toolkit/ZoStack.h"
#include "zocamera.h"
#include "zodll.h"
#include "zoerror.h"
#include "zoplane.h"
#include "gameapi/support/framework.h"

// Every walker pops nodes from a fixed stack: an inner node pushes its high
// child (the next node) before its low child, so the low child's subtree is
// walked first; leaves and faces are tested inclusively, stopping at the
// first failing comparison. Faces carry no box: it is read from their own
// corners through the selectors. Quads stay single faces until a caller
// asks for triangles: (c, b, a), then (a, d, c).

namespace {

// Larger than any real squared distance, so it starts each search for a minimum and is also what
// FindClosestPoint returns when it meets no face.
constexpr float kBig = 3.4028235e38f;
constexpr float kFlat = 0.001f; // least extent of the bounds on each axis

VuVec Corner(const KdTerrainVertex *vertices, int index) {
    VuVec v;
    std::memcpy(&v, &vertices[index], sizeof v); // the fourth word travels as it is
    return v;
}

// Unlike Corner, leaves the stored fourth word behind, which suits corners used in arithmetic.
VuVec Point(const KdTerrainVertex *vertices, int index) {
    const KdTerrainVertex &v = vertices[index];
    return KovoVec(v.x, v.y, v.z);
}

float Coord(const KdTerrainVertex &v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The walk shared by the box and column queries: visit(face index) for each
// visible face that the box meets, in walk order. A column query leaves y
// out of the leaf and face tests (its box is the point itself).
template <class Visit>
void Walk(const KdTerrain &t, const VuVec &min, const VuVec &max, bool column, Visit visit) {
    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};
    ZoStack<int16_t, KDTERRAIN_STACK> stack;
    stack.Push(0);
    while (!stack.IsEmpty()) {
        const int16_t index = stack.Pop();
        const KdTerrainNode &node = t.nodes[index];
        if (node.axis < KDTERRAIN_LEAF_AXIS) {
            const int k = node.axis;
            // highBound is where the high child begins and lowBound where the low child ends, so
            // the children may overlap or leave a gap. With lowBound 4 and highBound 6, a box
            // spanning 4.5 to 5.5 pushes neither child.
            if (node.highBound <= hi[k])
                stack.Push(int16_t(index + 1));
            if (lo[k] <= node.lowBound)
                stack.Push(node.child);
            continue;
        }
        // In a leaf node child is a leaf index read as unsigned, which doubles its range: a stored
        // -1 means leaf 65535.
        const KdTerrainLeaf &leaf = t.leaves[uint16_t(node.child)];
        bool taken = true;
        for (int k = 0; k < 3 && taken; k++)
            if (!(column && k == 1))
                taken = leaf.min[k] <= hi[k] && lo[k] <= leaf.max[k];
        if (!taken)
            continue;
        for (uint32_t f = leaf.firstFace; f < leaf.firstFace + leaf.faceCount; f++) {
            const KdTerrainFace &face = t.faces[f];
            // One bit shared with skipMask is enough to hide the face.
            if (face.flags & t.skipMask)
                continue;
            bool meets = true;
            // Selectors 0 to 2 name the corners with the least x, y and z, and 3 to 5 those with
            // the greatest, so six coordinates stand in for a stored box.
            for (int k = 0; k < 3 && meets; k++)
                if (!(column && k == 1))
                    meets = Coord(t.vertices[face.Corner(k)], k) <= hi[k];
            for (int k = 0; k < 3 && meets; k++)
                if (!(column && k == 1))
                    meets = lo[k] <= Coord(t.vertices[face.Corner(3 + k)], k);
            if (meets)
                visit(int32_t(f));
        }
    }
}

// Writes the face's triangles while there is room; the new count.
int AddTriangles(const KdTerrain &t, int32_t f, int count, int maxCount, TerrainTriangle *out) {
    const KdTerrainFace &face = t.faces[f];
    // A quad can be cut in half by the limit: with count 4 and maxCount 5 only its first triangle
    // is written and 5 is returned.
    if (count < maxCount)
        t.FillTriangle(face, 0, &out[count++]);
    if (face.IsQuad() && count < maxCount)
        t.FillTriangle(face, 1, &out[count++]);
    return count;
}

} // namespace

KdTerrain::KdTerrain()
    : header{}, leafCount(0), faces(nullptr), nodes(nullptr), leaves(nullptr), vertices(nullptr),
      reserved(0), boundsMin{}, boundsMax{}, skipMask(0) {
    type = GEOM_TERRAIN;
}

// The arrays are borrowed, not copied, and the destructor frees nothing, so the block must outlive
// the terrain. A null block leaves the array pointers null, and the queries that walk the tree
// need a node array.
KdTerrain::KdTerrain(KdTerrainData *data) : KdTerrain() {
    if (!data)
        return;
    header[0] = uint32_t(data->version);
    for (int k = 0; k < 3; k++)
        header[1 + k] = data->words[k];
    leafCount = data->leafCount;
    faces = data->faces;
    nodes = data->nodes;
    leaves = data->leaves;
    vertices = data->vertices;
    reserved = 0;
    // Must come after leafCount and leaves are set, because the bounds are gathered from the leaf
    // boxes.
    ComputeBounds();
}

KdTerrain::~KdTerrain() {}

// Folds the leaf boxes into one box, starting from an inverted box so that the first leaf replaces
// both ends.
void KdTerrain::ComputeBounds() {
    boundsMin = KovoVec(kBig, kBig, kBig);
    boundsMax = KovoVec(-kBig, -kBig, -kBig);
    float *lo = &boundsMin.x, *hi = &boundsMax.x;
    for (int32_t i = 0; i < leafCount; i++)
        for (int k = 0; k < 3; k++) {
            lo[k] = leaves[i].min[k] < lo[k] ? leaves[i].min[k] : lo[k];
            hi[k] = leaves[i].max[k] > hi[k] ? leaves[i].max[k] : hi[k];
        }
    // A thin axis is widened on both sides: level ground at y = 2 gets bounds of 1.999 to 2.001.
    for (int k = 0; k < 3; k++)
        if (hi[k] - lo[k] < kFlat) {
            hi[k] += kFlat;
            lo[k] -= kFlat;
        }
}

// The bounds go to the collider as they are, with no transform applied: the vertices are already
// in the space the queries use.
void KdTerrain::UpdateBounds() {
    if (collider)
        collider->UpdateAABB(boundsMin, boundsMax);
}

void KdTerrain::GetAABB(VuVec *min, VuVec *max) {
    *min = boundsMin;
    *max = boundsMax;
}

// The halves of a quad share the edge between corners 0 and 2 and run round it in the same sense.
// For a plain triangle only second = 0 is meaningful.
void KdTerrain::FillTriangle(const KdTerrainFace &face, int second, TerrainTriangle *out) const {
    const uint16_t *c = face.corner;
    if (second)
        out->Set(Corner(vertices, c[0]), Corner(vertices, c[3]), Corner(vertices, c[2]));
    else
        out->Set(Corner(vertices, c[2]), Corner(vertices, c[1]), Corner(vertices, c[0]));
    // Stamped after Set has filled the corners, because the sweeps read the surface back from the
    // low half of c0.w and the flags from c1.w.
    out->SetSurface(face.surface);
    out->SetFlags(face.flags);
}

// The walk runs on once the array is full but writes nothing more, so a result equal to maxCount
// may mean that further faces were met.
int KdTerrain::CollectFaces(const VuVec &min, const VuVec &max, int maxCount, int32_t *out) const {
    int count = 0;
    Walk(*this, min, max, false, [&](int32_t f) {
        if (count < maxCount)
            out[count++] = f;
    });
    return count;
}

int KdTerrain::CollectTriangles(const VuVec &min, const VuVec &max, int maxCount,
                                TerrainTriangle *out) const {
    int count = 0;
    Walk(*this, min, max, false,
         [&](int32_t f) { count = AddTriangles(*this, f, count, maxCount, out); });
    return count;
}

// The height of the point plays no part. What comes back are the triangles of faces whose x and z
// ranges contain the point, so a triangle may still miss the point itself.
int KdTerrain::CollectColumnTriangles(const VuVec &point, TerrainTriangle *out,
                                      int maxCount) const {
    int count = 0;
    Walk(*this, point, point, true,
         [&](int32_t f) { count = AddTriangles(*this, f, count, maxCount, out); });
    return count;
}

// Returns a squared distance and leaves closest unwritten when nothing is found. The search area
// is a box, so the answer can exceed the radius: with radius 1, a point 0.9 away on all three axes
// gives 2.43. Callers that need a true sphere must compare with radius * radius.
float KdTerrain::FindClosestPoint(const VuVec &point, VuVec *closest, float radius) const {
    const VuVec r = KovoVec(radius, radius, radius, 0);
    // Only the first KDTERRAIN_CLOSEST_FACES faces in walk order compete for the nearest point.
    int32_t found[KDTERRAIN_CLOSEST_FACES];
    const int n = CollectFaces(point - r, point + r, KDTERRAIN_CLOSEST_FACES, found);
    float best = kBig;
    for (int i = 0; i < n; i++) {
        const KdTerrainFace &face = faces[found[i]];
        for (int second = 0; second <= (face.IsQuad() ? 1 : 0); second++) {
            TerrainTriangle tri;
            FillTriangle(face, second, &tri);
            VuVec q;
            const float d = tri.GetClosestPoint(point, &q);
            // The strict comparison keeps the earlier triangle on a tie, as on an edge shared by
            // two faces.
            if (d < best) {
                best = d;
                *closest = q;
            }
        }
    }
    return best;
}

// Appends a pointer to each leaf whose box overlaps the given one and advances the caller's cursor
// past it, so the number found is the cursor's distance from where it began. No limit is passed
// in, so the array needs room for every leaf that can be met. Faces and skipMask are not looked
// at.
void KdTerrain::CollectLeaves(const VuVec &min, const VuVec &max, const KdTerrainLeaf ***cursor,
                              int node) const {
    const KdTerrainNode &n = nodes[node];
    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};
    if (n.axis >= KDTERRAIN_LEAF_AXIS) {
        const KdTerrainLeaf &leaf = leaves[uint16_t(n.child)];
        // Strict on both sides, unlike Walk: a leaf that merely touches the box is left out.
        for (int k = 0; k < 3; k++)
            if (!(leaf.min[k] < hi[k] && lo[k] < leaf.max[k]))
                return;
        *(*cursor)++ = &leaf;
        return;
    }
    const int k = n.axis;
    // The box starts beyond the low child's end, so only the high child can hold anything.
    // Otherwise the low child is always visited, after the high one if the box reaches that too.
    if (lo[k] > n.lowBound) {
        CollectLeaves(min, max, cursor, node + 1);
        return;
    }
    if (hi[k] >= n.highBound)
        CollectLeaves(min, max, cursor, node + 1);
    CollectLeaves(min, max, cursor, n.child);
}

// The result is not normalised: its length is twice the triangle's area, so perpendicular edges of
// 2 and 3 give a length of 6.
void KdTerrain::GetFaceNormal(int face, int second, VuVec *out) const {
    const uint16_t *c = faces[face].corner;
    const VuVec a = Point(vertices, c[0]);
    *out = KovoCross(Point(vertices, c[second ? 3 : 1]) - a, Point(vertices, c[2]) - a);
}

// The centre is the mean of the half's three corners, with the fourth component set to 1
// afterwards because the averaging does not produce it.
void KdTerrain::GetFaceCentre(int face, int second, VuVec *out) const {
    const uint16_t *c = faces[face].corner;
    *out = (Point(vertices, c[0]) + Point(vertices, c[second ? 3 : 1]) + Point(vertices, c[2])) *
           0.33333334f;
    out->w = 1.0f;
}

void KdTerrain::DebugDrawFace(int face, int second) const {
    TerrainTriangle tri;
    FillTriangle(faces[face], second, &tri);
    DebugDrawTriangle(tri.c0, tri.c1, tri.c2, 0xFF0000FF);
}

void KdTerrain::DebugDraw() {
    ZoRandSetSeed(1); // each leaf keeps its colour from frame to frame
    for (int32_t i = 0; i < leafCount; i++) {
        const KdTerrainLeaf &leaf = leaves[i];
        // All three numbers are drawn before the clipping test. If a culled leaf skipped its
        // draws, the colours of the leaves after it would change as the camera moved.
        const float r1 = ZoRandFloat(), r2 = ZoRandFloat(), r3 = ZoRandFloat();
        const uint32_t colour = 0xFF000000u | (uint32_t(int(r3 * 255) & 255) << 16) |
                                (uint32_t(int(r2 * 255) & 255) << 8) |
                                uint32_t(int(r1 * 255) & 255);
        const ZoVec lo = {leaf.min[0], leaf.min[1], leaf.min[2]};
        const ZoVec hi = {leaf.max[0], leaf.max[1], leaf.max[2]};
        float nearest;
        if (!ZoCameraClipBox(&lo, &hi, &ZoMtxIdentityConst, 0, &nearest, 20.0f))
            continue;
        for (uint32_t f = leaf.firstFace; f < leaf.firstFace + leaf.faceCount; f++) {
            const KdTerrainFace &face = faces[f];
            for (int second = 0; second <= (face.IsQuad() ? 1 : 0); second++) {
                TerrainTriangle tri;
                FillTriangle(face, second, &tri);
                DebugDrawTriangleWithNormal(tri.c0, tri.c1, tri.c2, colour);
            }
        }
    }
}

// Checking a block from a file.

namespace {

// One array of the block: from its start to the next array's start or the
// end of the data, whichever comes first.
struct Extent {
    uintptr_t start;
    uint32_t count; // whole records that fit
};

// Returns false so that a check can log its reason and fail in a single statement.
bool Refuse(const char *what) {
    ZO_WARNING("Terrain block refused: %s", what);
    return false;
}

// Finds how many whole records each array can hold, in the order vertices, faces, nodes, leaves,
// which is how the later checks index the result. A gap of 50 bytes with records of 12 bytes would
// count 4.
bool Extents(const KdTerrainData *d, uintptr_t end, Extent out[4]) {
    const uintptr_t starts[4] = {uintptr_t(d->vertices), uintptr_t(d->faces), uintptr_t(d->nodes),
                                 uintptr_t(d->leaves)};
    static const uint32_t kSize[4] = {sizeof(KdTerrainVertex), sizeof(KdTerrainFace),
                                      sizeof(KdTerrainNode), sizeof(KdTerrainLeaf)};
    static const uint32_t kAlign[4] = {4, 2, 4, 4};
    static const char *const kName[4] = {
        "vertex array outside the block", "face array outside the block",
        "node array outside the block", "leaf array outside the block"};
    const uintptr_t first = uintptr_t(d) + sizeof(KdTerrainData);
    for (int i = 0; i < 4; i++) {
        // The mask works because each alignment is a power of two: an address ending in binary 10
        // passes for 2 and fails for 4.
        if (starts[i] < first || starts[i] > end || (starts[i] & (kAlign[i] - 1)))
            return Refuse(kName[i]);
        uintptr_t stop = end;
        for (int j = 0; j < 4; j++)
            if (starts[j] > starts[i] && starts[j] < stop)
                stop = starts[j];
        out[i] = {starts[i], uint32_t((stop - starts[i]) / kSize[i])};
    }
    return true;
}

// Proves that each face range lies in the face array and each corner in the vertex array, so the
// queries can index both without tests of their own. A leafCount of zero or less passes here, but
// CheckTree then refuses the first leaf node it reaches.
bool CheckLeaves(const KdTerrainData *d, const Extent *e) {
    if (d->leafCount > 0 && uint32_t(d->leafCount) > e[3].count)
        return Refuse("leaf count beyond the leaf array");
    for (int32_t i = 0; i < d->leafCount; i++) {
        const KdTerrainLeaf &leaf = d->leaves[i];
        // Subtracting avoids adding two values from the file, and the first comparison keeps the
        // difference from going below zero. With 100 faces, a firstFace of 90 allows a faceCount
        // of at most 10.
        if (leaf.firstFace > e[1].count || leaf.faceCount > e[1].count - leaf.firstFace)
            return Refuse("leaf faces beyond the face array");
        // The fourth corner is checked on plain triangles too, so it must hold a valid index even
        // where it is not drawn from.
        for (uint32_t f = leaf.firstFace; f < leaf.firstFace + leaf.faceCount; f++)
            for (uint16_t c : d->faces[f].corner)
                if (c >= e[0].count)
                    return Refuse("face corner beyond the vertex array");
    }
    return true;
}

// Walks every node as a query that takes every child would: each index in
// the array, children after their parent, no node twice and no more nodes
// held than the walkers' stack takes.
bool CheckTree(const KdTerrainData *d, const Extent *e) {
    const uint32_t nodeCount = e[2].count;
    if (nodeCount == 0)
        return Refuse("no root node");
    int16_t stack[KDTERRAIN_STACK];
    int held = 0;
    stack[held++] = 0;
    uint32_t visits = 0;
    while (held > 0) {
        const int index = stack[--held];
        // Loops cannot occur, since children lie after their parent, but two parents may name the
        // same child. This cap stops a walk that such sharing makes longer than the array.
        if (++visits > nodeCount)
            return Refuse("tree walk repeats nodes");
        const KdTerrainNode &node = d->nodes[index];
        if (node.axis == KDTERRAIN_LEAF_AXIS) {
            if (d->leafCount <= 0 || uint16_t(node.child) >= uint32_t(d->leafCount))
                return Refuse("leaf node beyond the leaf array");
            continue;
        }
        if (node.axis > KDTERRAIN_LEAF_AXIS)
            return Refuse("node with a bad axis");
        // The walkers reach the high child as index + 1 in 16 signed bits, so it must both exist
        // and fit: a parent can be at 32766 at most.
        if (uint32_t(index) + 1 >= nodeCount || index + 1 > INT16_MAX)
            return Refuse("high child beyond the node array");
        // Being greater than index also rules out negative children, because index starts at 0 and
        // only grows downwards.
        if (node.child <= index || uint32_t(node.child) >= nodeCount)
            return Refuse("low child outside the tree");
        // Both children are counted, as in the worst case of Walk, where the box reaches each side
        // of the split.
        if (held + 2 > KDTERRAIN_STACK)
            return Refuse("tree too deep for the walk stack");
        stack[held++] = int16_t(index + 1);
        stack[held++] = node.child;
    }
    return true;
}

} // namespace

// The order matters: the header must fit before its fields are read, and Extents supplies the
// counts that CheckLeaves and CheckTree measure against. The end pointer is compared with data
// first so that the unsigned subtraction cannot wrap.
int KdTerrainCheck(const KdTerrainData *data, const void *end) {
    const uintptr_t stop = uintptr_t(end);
    if (!data || stop < uintptr_t(data) || stop - uintptr_t(data) < sizeof(KdTerrainData))
        return Refuse("shorter than its header");
    if (data->version != KDTERRAIN_VERSION) {
        ZO_WARNING("Terrain block refused: version %d, expected %d", int(data->version),
                   int(KDTERRAIN_VERSION));
        return 0;
    }
    Extent e[4];
    return Extents(data, stop, e) && CheckLeaves(data, e) && CheckTree(data, e);
}

// Returns null for an image that cannot be relocated or whose block fails the check; each refusal
// logs a warning.
KdTerrainData *KdTerrainRelocate(void *image, int size) {
    if (!image || size < 8 || (uintptr_t(image) & 3)) {
        Refuse("no image");
        return nullptr;
    }
    void *data = ZoRelocateImage(image, size);
    if (!data) {
        Refuse("image not relocated");
        return nullptr;
    }
    // The image's first word is the offset at which the data ends. Passing that as the limit, not
    // the image size, keeps the arrays from reaching into whatever follows.
    uint32_t table;
    std::memcpy(&table, image, 4); // the relocation checked that it lies inside
    auto *block = static_cast<KdTerrainData *>(data);
    return KdTerrainCheck(block, static_cast<uint8_t *>(image) + table) ? block : nullptr;
}

// Casts. The ray walks the tree front to back: each entry carries the ray
// parameter where it enters the node, near entries are taken before far
// ones, and every node, leaf and face entered beyond the nearest hit so far
// is dropped. Swept volumes gather the triangles of their swept box once
// and sweep against that list; the first KDTERRAIN_SWEEP_TRIANGLES in walk
// order are taken and any further ones ignored.

namespace {

constexpr float kNoHeight = 0.0f;
constexpr float kFirmLower = -0.000001f; // lower limit of the sphere sweep under REJECT_INSIDE

// Copies the bits and does not convert the number: a word holding 0x00030007 gives 0x0007. This
// undoes the stamping done in FillTriangle.
uint16_t LowHalf(float w) {
    uint32_t word;
    std::memcpy(&word, &w, 4);
    return uint16_t(word);
}

float Axis(const VuVec &v, int k) {
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

// The face's box from the corners its selectors name.
void FaceBox(const KdTerrain &t, const KdTerrainFace &face, VuVec *lo, VuVec *hi) {
    *lo = KovoVec(t.vertices[face.Corner(0)].x, t.vertices[face.Corner(1)].y,
                  t.vertices[face.Corner(2)].z);
    *hi = KovoVec(t.vertices[face.Corner(3)].x, t.vertices[face.Corner(4)].y,
                  t.vertices[face.Corner(5)].z);
}

// The start's box grown by the half extents and stretched along the sweep.
void SweptBox(const KovoRay &ray, const VuVec &half, VuVec *lo, VuVec *hi) {
    *lo = ray.start - half;
    *hi = ray.start + half;
    // Example: a half extent of 1 swept 5 along +x from 0 covers -1 to 6. Swept along -x it covers
    // -6 to 1, since a negative component moves the lower side instead.
    const VuVec s = ray.direction * ray.maxDistance;
    float *mn = &lo->x, *mx = &hi->x;
    for (int k = 0; k < 3; k++) {
        if (Axis(ray.direction, k) > 0)
            mx[k] += Axis(s, k);
        else
            mn[k] += Axis(s, k);
    }
}

// Unit vector along v with fourth component 1; the fallback when v is zero.
VuVec UnitOr(const VuVec &v, const VuVec &fallback) {
    // The vector is zero when the swept centre lies exactly on the surface; dividing by its length
    // would then be meaningless, so the callers pass the triangle's normal as the fallback.
    if (KovoIsZero(v))
        return fallback;
    VuVec n = v * (1.0f / std::sqrt(KovoLengthSq(v)));
    n.w = 1.0f;
    return n;
}

// The fourth component passes through unscaled because on triangle corners it carries the surface
// and flags bits.
VuVec ScaledY(const VuVec &v, float k) {
    return KovoVec(v.x, v.y * k, v.z, v.w);
}

// The ellipsoid sweep in the space where y is divided by heightScale.
int SweepEllipse(const KovoRay &ray, KovoHit &hit, int count, const TerrainTriangle *tris,
                 bool trackNearest) {
    const float s = ray.heightScale;
    // Tested before the division below. This return leaves hit untouched.
    if (s == kNoHeight) {
        ZO_ERROR("Ellipsoid sweep without height");
        return 0;
    }
    const float k = 1.0f / s;
    // Contacts slightly behind the start are accepted, down to minus one radius along the ray.
    const float lower = -ray.radius;
    // Serves as both the search limit and the result, shrinking as nearer contacts turn up; after
    // a miss it still holds maxDistance.
    hit.distance = ray.maxDistance;
    KovoRay scaled = ray;
    scaled.start = ScaledY(ray.start, k);
    // The scaled direction is deliberately not made unit length, so t means the same in both
    // spaces. With heightScale 2, (0, -1, 0) becomes (0, -0.5, 0), and t = 4 is 2 units down here
    // and 4 in the world.
    scaled.direction = ScaledY(ray.direction, k);
    TerrainTriangle best;
    bool found = false;
    for (int i = 0; i < count; i++) {
        TerrainTriangle tri = tris[i];
        tri.c0 = ScaledY(tri.c0, k);
        tri.c1 = ScaledY(tri.c1, k);
        tri.c2 = ScaledY(tri.c2, k);
        // Squeezing y tilts sloping planes, so the normal has to be worked out again from the
        // scaled corners.
        tri.ComputeNormal();
        float t;
        const int got = tri.SweepSphere(scaled, &t);
        // Considers each triangle, including those the sweep misses. closestDistSq is only ever
        // lowered here, so the caller must give it a starting value.
        if (trackNearest) {
            VuVec q;
            const float d = tri.GetClosestPoint(scaled.start, &q);
            if (d < hit.closestDistSq) {
                hit.closestDistSq = d;
                hit.closestPoint = q;
            }
        }
        if (got && lower < t && t <= hit.distance) {
            hit.distance = t;
            best = tri;
            found = true;
        }
    }
    if (!found)
        return 0;
    hit.surface = LowHalf(best.c0.w);
    hit.flags = LowHalf(best.c1.w);
    // The way back differs for points and normals: a point's y is multiplied by s, a normal's by 1
    // / s. With s = 2 a scaled offset of (1, 1, 0) gives a normal along (1, 0.5, 0), which is
    // steeper sideways, as on a tall ellipsoid.
    const VuVec c = scaled.start + scaled.direction * hit.distance;
    VuVec q;
    best.GetClosestPoint(c, &q);
    hit.point = KovoVec(q.x, q.y * s, q.z);
    hit.normal = UnitOr(ScaledY(c - q, k), best.normal);
    return 1;
}

} // namespace

int KdTerrain::RayCast(const KovoRay &ray, KovoHit &hit, uint32_t) {
    const VuVec &o = ray.start, &d = ray.direction;
    // Each node stack moves in step with its entry stack, so a push or pop on one needs its
    // partner. Near nodes are used up before a far one is taken, which finds close hits early and
    // lets them prune the rest.
    ZoStack<int16_t, KDTERRAIN_STACK> nearNodes, farNodes;
    ZoStack<float, KDTERRAIN_STACK> nearEntries, farEntries;
    hit.face = -1;
    hit.distance = ray.maxDistance;
    nearNodes.Push(0);
    nearEntries.Push(0.0f);
    while (!nearNodes.IsEmpty() || !farNodes.IsEmpty()) {
        int16_t index;
        float t;
        if (!nearNodes.IsEmpty()) {
            index = nearNodes.Pop();
            t = nearEntries.Pop();
        } else {
            index = farNodes.Pop();
            t = farEntries.Pop();
        }
        if (hit.distance < t)
            continue;
        const KdTerrainNode &node = nodes[index];
        if (node.axis < KDTERRAIN_LEAF_AXIS) {
            const int k = node.axis;
            const int16_t low = node.child, high = int16_t(index + 1);
            // Where the ray stands on the split axis at the parameter t that the node was queued
            // with.
            const float p = Axis(o, k) + Axis(d, k) * t;
            // The far entry is taken from the entry point, so it never lies
            // beyond the true one: pruning by it stays safe. A ray parallel
            // to the plane gives an infinite or negative entry, never pushed.
            const auto split = [&](int16_t nearChild, int16_t farChild, float bound) {
                nearNodes.Push(nearChild);
                nearEntries.Push(t);
                const float tf = (bound - p) / Axis(d, k);
                // A ray moving away gives a negative value: from p = 3 towards a bound at 4 with a
                // direction of -1, tf is -1 and the far child is dropped.
                if (0 <= tf && tf < hit.distance) {
                    farNodes.Push(farChild);
                    farEntries.Push(tf);
                }
            };
            // With overlapping children, say lowBound 6 and highBound 4, p = 3 starts in the low
            // child and may enter the high one at 4, p = 7 starts in the high child, and p = 5
            // lies in both, so both are queued at the same t. In a gap the low child counts as
            // near, and the leaf box test sorts it out.
            if (p < node.highBound) {
                split(low, high, node.highBound);
            } else if (node.lowBound < p) {
                split(high, low, node.lowBound);
            } else {
                nearNodes.Push(low);
                nearEntries.Push(t);
                nearNodes.Push(high);
                nearEntries.Push(t);
            }
            continue;
        }
        const KdTerrainLeaf &leaf = leaves[uint16_t(node.child)];
        const float tl = RayBoxEntry(KovoVec(leaf.min[0], leaf.min[1], leaf.min[2]),
                                     KovoVec(leaf.max[0], leaf.max[1], leaf.max[2]), o, d);
        // Written as a negated range so that a NaN entry is skipped along with negative ones and
        // those at or beyond the best hit.
        if (!(0 <= tl && tl < hit.distance))
            continue;
        for (uint32_t f = leaf.firstFace; f < leaf.firstFace + leaf.faceCount; f++) {
            const KdTerrainFace &face = faces[f];
            if (face.flags & skipMask)
                continue;
            VuVec lo, hi;
            FaceBox(*this, face, &lo, &hi);
            const float tf = RayBoxEntry(lo, hi, o, d);
            if (!(0 <= tf && tf < hit.distance))
                continue;
            const uint16_t *c = face.corner;
            for (int second = 0; second <= (face.IsQuad() ? 1 : 0); second++) {
                // The corners run in the same order as in FillTriangle, so the normals agree with
                // those of the collected triangles.
                const VuVec p0 = Point(vertices, c[second ? 0 : 2]);
                const VuVec p1 = Point(vertices, c[second ? 3 : 1]);
                const VuVec p2 = Point(vertices, c[second ? 2 : 0]);
                VuVec n;
                const float u = RayTriangle(p0, p1, p2, o, d, &n);
                // The inclusive upper limit accepts a hit exactly at maxDistance and lets a later
                // triangle replace an equal one.
                if (0 <= u && u <= hit.distance) {
                    hit.distance = u;
                    hit.normal = n;
                    hit.face = int32_t(f);
                }
            }
        }
    }
    // A miss leaves face at -1 and distance at maxDistance, with the point, surface and flags
    // unwritten.
    if (hit.face == -1)
        return 0;
    hit.point = o + d * hit.distance;
    hit.surface = faces[hit.face].surface;
    hit.flags = faces[hit.face].flags;
    return 1;
}

int KdTerrain::SphereCast(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    TerrainTriangle tris[KDTERRAIN_SWEEP_TRIANGLES];
    VuVec lo, hi;
    SweptBox(ray, KovoVec(ray.radius, ray.radius, ray.radius, 0), &lo, &hi);
    const int n = CollectTriangles(lo, hi, KDTERRAIN_SWEEP_TRIANGLES, tris);
    return SweepSphereTriangles(ray, hit, n, tris, options);
}

// Sweeps a list gathered beforehand, so the caller must supply triangles that cover the whole
// swept box. Each one is both swept and measured from the start, because an overlap at the start
// takes precedence over any contact further along.
int KdTerrain::SweepSphereTriangles(const KovoRay &ray, KovoHit &hit, int count,
                                    const TerrainTriangle *tris, uint32_t options) {
    const float r = ray.radius;
    // With a radius of 0.5, a contact at t = -0.3 counts normally but is dropped under
    // KOVORAY_REJECT_INSIDE.
    const float lower = (options & KOVORAY_REJECT_INSIDE) ? kFirmLower : -r;
    hit.inside = 0;
    hit.touching = 0;
    hit.depth = 0;
    hit.distance = ray.maxDistance;
    float nearest = kBig;
    const TerrainTriangle *best = nullptr;
    for (int i = 0; i < count; i++) {
        float t;
        const int got = tris[i].SweepSphere(ray, &t);
        VuVec q;
        const float d = tris[i].GetClosestPoint(ray.start, &q);
        // Writes hit.point as the search goes, so the point may have changed even when the cast
        // ends in a miss.
        if (d < nearest) {
            nearest = d;
            hit.point = q;
        }
        if (got && lower < t && t <= hit.distance) {
            hit.distance = t;
            best = &tris[i];
        }
    }
    // Here distance is not a ray parameter but minus the squared distance to the nearest point:
    // 0.5 away with radius 1 gives -0.25. The surface and flags stay as the caller passed them.
    if (nearest < r * r) { // starts overlapping: no contact normal to give
        hit.inside = 1;
        hit.depth = 0;
        hit.distance = -nearest;
        return 1;
    }
    if (!best)
        return 0;
    if (hit.distance < 0) {
        hit.inside = 1;
        hit.depth = 0;
        hit.distance = nearest - r * r;
        hit.normal = ray.start - hit.point;
    } else {
        hit.depth = 0;
        hit.inside = 0;
        // The normal points from the touched point towards the sphere's centre at the moment of
        // contact.
        const VuVec c = ray.start + ray.direction * hit.distance;
        VuVec q;
        best->GetClosestPoint(c, &q);
        hit.point = q;
        hit.normal = UnitOr(c - q, best->normal);
    }
    hit.surface = LowHalf(best->c0.w);
    hit.flags = LowHalf(best->c1.w);
    return 1;
}

namespace {
// The module's record: the triangles each kind of swept cast takes from its box.
struct SweepState {
    // Shared by all terrains and overwritten by each cast of its kind, so a list lasts only until
    // the next one. Separate arrays keep EllipseCast and EllipseCastEx from overwriting each
    // other's list.
    TerrainTriangle cast[KDTERRAIN_SWEEP_TRIANGLES];
    TerrainTriangle castEx[KDTERRAIN_SWEEP_TRIANGLES];
};
SweepState sweep;
} // namespace

void KdTerrainSweepReset() {
    FrameworkStateRenew(sweep);
}

int KdTerrain::EllipseCast(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    TerrainTriangle *tris = sweep.cast;
    // The collecting call is an argument, so tris is filled before the sweep begins to read it.
    return SweepEllipseTriangles(ray, hit, CollectEllipseTriangles(ray, tris), tris, options);
}

int KdTerrain::EllipseCastEx(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    TerrainTriangle *tris = sweep.castEx;
    return SweepEllipseTrianglesEx(ray, hit, CollectEllipseTriangles(ray, tris), tris, options);
}

int KdTerrain::CollectEllipseTriangles(const KovoRay &ray, TerrainTriangle *out) const {
    VuVec lo, hi;
    // The vertical half extent is stretched by heightScale: radius 0.5 and scale 2 give 0.5, 1,
    // 0.5. The box is in world space, as the triangles are scaled only later, inside SweepEllipse.
    SweptBox(ray, KovoVec(ray.radius, ray.radius * ray.heightScale, ray.radius, 0), &lo, &hi);
    return CollectTriangles(lo, hi, KDTERRAIN_SWEEP_TRIANGLES, out);
}

int KdTerrain::SweepEllipseTriangles(const KovoRay &ray, KovoHit &hit, int count,
                                     const TerrainTriangle *tris, uint32_t) {
    return SweepEllipse(ray, hit, count, tris, false);
}

int KdTerrain::SweepEllipseTrianglesEx(const KovoRay &ray, KovoHit &hit, int count,
                                       const TerrainTriangle *tris, uint32_t options) {
    // Tracking the nearest point is the only option read here, and the only difference from
    // SweepEllipseTriangles.
    return SweepEllipse(ray, hit, count, tris, (options & KOVORAY_TRACK_NEAREST) != 0);
}

// Tests the faces named by index, such as a list from CollectFaces. skipMask is not consulted, so
// hidden faces must already have been left out. Only distance, point and normal are filled in; the
// caller gets no face index or surface.
int KdTerrain::RayCastFaces(const KovoRay &ray, KovoHit &hit, int count, const int32_t *list,
                            uint32_t options) const {
    hit.distance = ray.maxDistance;
    for (int i = 0; i < count; i++) {
        const KdTerrainFace &face = faces[list[i]];
        for (int second = 0; second <= (face.IsQuad() ? 1 : 0); second++) {
            TerrainTriangle tri;
            FillTriangle(face, second, &tri);
            // The triangle works on a copy, so whatever it writes for a farther hit never reaches
            // the result.
            KovoHit work = hit;
            if (tri.RayCast(ray, work, options) && work.distance < hit.distance) {
                hit.distance = work.distance;
                hit.point = work.point;
                hit.normal = work.normal;
            }
        }
    }
    // Strict, so a hit exactly at maxDistance counts as a miss here, whereas RayCast accepts it.
    return hit.distance < ray.maxDistance;
}
