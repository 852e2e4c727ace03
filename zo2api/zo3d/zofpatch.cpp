// Fractal patches on the main processor: splits, patch sets, cells and
// surface queries. A split is exact on the height field (the split matrices
// halve the two Hermite bases), so displacement alone makes a patch rough;
// the displacement of a vertex comes from the random row its seed names, and
// seeds are averages of corner seeds, so neighbouring patches agree along
// their shared edges at every level.
#include "zofpatch.h"

#include <cmath>
#include <cstring>

#include "ps2txtr.h"
#include "zo3d_state.h"
#include "zofpatch_local.h"
#include "zomem.h"
#include "zomtl.h"
#include "zoplane.h"
#include "zotex.h"

// Subdivides height-field patches and answers surface queries on them. A patch carries corner
// positions, directions and uv with a seed in the fourth component, plus a 4 x 4 Hermite height
// matrix G; a surface point is the position plus height times direction. ZoFPatchSplit is the
// central step: the recursive builders use it to fill an array through a moving cursor, and
// ZoFPatchSampleHeight to descend to one spot. Cells take their heights from a separate vertex
// array and their corners from either repeated splits or a prepared 9 x 9 grid. The random table
// and the current grid pointer are shared module state, so the grid must be built before cells are
// read from it.
constinit ZoFPatchState ZoFPatchData{};
int &ZoFPatchCellsFromGrid = ZoFPatchData.cellsFromGrid;

void ZoFPatchInit(int) {
    ZoFPatchData.started = 1;
}

int ZoFPatchStarted() {
    return ZoFPatchData.started;
}

void ZoFPatchModuleReset() {
    Zo3dStateRenew(ZoFPatchData);
}

namespace {

ZoFPatchState &st = ZoFPatchData;

// ZoFPatchSampleHeight multiplies the amplitude by this before each split, so after three levels
// about 0.104 of it is left.
constexpr float kRoughness = 0.47f;

// Applied from the right, this takes a row (tangent 0, value 0, tangent 1, value 1) to the lower
// half of u. Heights 0 and 1 with flat tangents give the middle the value 0.5 and the tangent
// 0.75. The tangents come out halved because the child's parameter runs over half the distance.
alignas(16) const VuMtx kU0 = {{{0.5f, 0, -0.125f, 0.125f},
                                {0, 1, -0.75f, 0.5f},
                                {0, 0, -0.125f, -0.125f},
                                {0, 0, 0.75f, 0.5f}}};
// The upper half of u: its first two columns repeat the middle tangent and value of kU0, which is
// what makes the halves join smoothly.
alignas(16) const VuMtx kU1 = {{{-0.125f, 0.125f, 0, 0},
                                {-0.75f, 0.5f, 0, 0},
                                {-0.125f, -0.125f, 0.5f, 0},
                                {0.75f, 0.5f, 0, 1}}};
// The same halving for v, applied from the left. Here the rows of G run value 0, tangent 0,
// tangent 1, value 1, so the entries are transposed and reordered against kU0.
alignas(16) const VuMtx kV0 = {{{1, 0, 0, 0},
                                {0, 0.5f, 0, 0},
                                {-0.75f, -0.125f, -0.125f, 0.75f},
                                {0.5f, 0.125f, -0.125f, 0.5f}}};
alignas(16) const VuMtx kV1 = {{{0.5f, 0.125f, -0.125f, 0.5f},
                                {-0.75f, -0.125f, -0.125f, 0.75f},
                                {0, 0, 0.5f, 0},
                                {0, 0, 0, 1}}};

// G's value, u-tangent and v-tangent entries of each corner.
constexpr int kValue[4][2] = {{0, 1}, {0, 3}, {3, 1}, {3, 3}};
// Corners count u in bit 0 and v in bit 1. Columns of G hold u-tangent and value for u = 0, then
// for u = 1; rows hold value and v-tangent for v = 0, then v-tangent and value for v = 1. The four
// entries left over are the twists.
constexpr int kDu[4][2] = {{0, 0}, {0, 2}, {3, 0}, {3, 2}};
constexpr int kDv[4][2] = {{1, 1}, {1, 3}, {2, 1}, {2, 3}};

void Mid(float *out, const float *a, const float *b) {
    for (int k = 0; k < 4; k++)
        out[k] = a[k] * 0.5f + b[k] * 0.5f;
}

void Mul(float out[4][4], const float a[4][4], const float b[4][4]) {
    float r[4][4];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    std::memcpy(out, r, sizeof r);
}

// Takes the lowest byte of the float's bit pattern, so 0x3d597dca names row 202. Two seeds that
// differ in their last bits pick different rows, hence shared vertices need bit-equal seeds, not
// merely close ones.
uint8_t SeedByte(float seed) {
    uint32_t bits;
    std::memcpy(&bits, &seed, 4);
    return uint8_t(bits);
}

float Len3(const float *v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Brings v to length s; a zero vector has no direction and stays as it is.
void Scale3(float *v, float s) {
    const float l = Len3(v);
    if (l > 0.0f)
        for (int k = 0; k < 3; k++)
            v[k] = v[k] / l * s;
}

void Bilerp(float out[3], const float c[4][4], float u, float v) {
    for (int k = 0; k < 3; k++)
        out[k] =
            (1 - v) * ((1 - u) * c[0][k] + u * c[1][k]) + v * ((1 - u) * c[2][k] + u * c[3][k]);
}

// Puts the corners at (0,0), (1,0), (0,1) and (1,1) and leaves the other two components alone, the
// seed among them.
void UnitSquare(ZoFPatch *p) {
    for (int c = 0; c < 4; c++) {
        p->uv[c][0] = float(c & 1);
        p->uv[c][1] = float(c >> 1);
    }
}

// Heights of the cell's four corner vertices (v, v + 1, v + 9, v + 10).
void CellHeights(ZoFPatch *out, const float *heights, int vertex) {
    // The array holds three planes of 81 floats for the 9 x 9 vertices: values, u-tangents from 81
    // and v-tangents from 162. The twists stay zero.
    const int at[4] = {vertex, vertex + 1, vertex + 9, vertex + 10};
    std::memset(out->G, 0, sizeof out->G);
    for (int c = 0; c < 4; c++) {
        out->G[kValue[c][0]][kValue[c][1]] = heights[at[c]];
        out->G[kDu[c][0]][kDu[c][1]] = heights[81 + at[c]];
        out->G[kDv[c][0]][kDv[c][1]] = heights[162 + at[c]];
    }
}

// ZoFPatchSplit does not write these fields, so whoever splits has to carry them over.
void CopyTail(ZoFPatch *out, const ZoFPatch *patch) {
    out->tex = patch->tex;
    out->tex2 = patch->tex2;
    out->mtl = patch->mtl;
    out->mtl2 = patch->mtl2;
}

// Picks the child for step k, from the coarsest bit down. Cell 26 is row 3, column 2, and descends
// through children 0, 3 and 1. Children count v in bit 0 and u in bit 1, the reverse of the corner
// order.
int ChildOf(int cell, int k) {
    const int row = (cell >> (5 - k)) & 1, col = (cell >> (2 - k)) & 1;
    return row + 2 * col;
}

// The bilinear descent: plain midpoints of the corner data.
void SplitBilinear(const ZoFPatch *p, ZoFPatch *out) {
    ZoFPatchSplitCorners(p->pos, out[0].pos, out[1].pos, out[2].pos, out[3].pos);
    ZoFPatchSplitCorners(p->uv, out[0].uv, out[1].uv, out[2].uv, out[3].uv);
    ZoFPatchSplitCorners(p->dir, out[0].dir, out[1].dir, out[2].dir, out[3].dir);
}

// Three halvings lead from the patch to one of its 8 x 8 cells. Both descents yield the same
// corner data; they differ in G alone, which CellHeights replaces at the end.
void Cell(const ZoFPatch *patch, const float *heights, int cell, ZoFPatch *out, bool hermite) {
    alignas(16) ZoFPatch work = *patch, kids[4];
    for (int k = 0; k < 3; k++) {
        if (hermite)
            ZoFPatchSplit(&work, kids, 1.0f);
        else
            SplitBilinear(&work, kids);
        const ZoFPatch &c = kids[ChildOf(cell, k)];
        // Copies four 64-byte arrays in one go and so relies on them lying together in ZoFPatch,
        // beginning with G. The textures and materials of kids are not set here, so a whole-struct
        // copy would spoil those of work.
        std::memcpy(work.G, c.G, 4 * sizeof c.pos);
    }
    *out = work;
    // The cell gets the uv of the whole patch, not its eighth of it.
    std::memcpy(out->uv, patch->uv, sizeof out->uv);
    // A row has 8 cells but 9 vertices, hence the extra cell / 8: cell 26 starts at vertex 29,
    // which is row 3, column 2.
    CellHeights(out, heights, cell + cell / 8);
    CopyTail(out, patch);
}

// Inverts by cofactors. A zero or non-finite determinant returns false and leaves inv unwritten.
bool Invert3(float inv[3][3], const float m[3][3]) {
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (det == 0.0f || !std::isfinite(det))
        return false;
    const float r = 1.0f / det;
    inv[0][0] = c00 * r;
    inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * r;
    inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r;
    inv[1][0] = c01 * r;
    inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r;
    inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * r;
    inv[2][0] = c02 * r;
    inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * r;
    inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r;
    return true;
}

} // namespace

// Made on the first call, which also reseeds the random generator that ZoRandFloat draws from. The
// fixed seed and the four draws per row, of which the third counts, keep the table the same in
// each run. A third draw of 0.9 gives a displacement of 0.28. SeedByte can return up to 255, so
// the table needs 256 rows.
const float (*ZoFPatchTable())[4] {
    if (!st.tableMade) {
        ZoRandSetSeed(17);
        for (auto &row : st.table) {
            ZoRandFloat();
            ZoRandFloat();
            const float r = (ZoRandFloat() - 0.5f) * 0.7f;
            ZoRandFloat();
            row[0] = 0.0f, row[1] = r, row[2] = r, row[3] = 0.0f;
        }
        st.tableMade = true;
    }
    return st.table;
}

// Any nonzero half selects the upper half of u.
const VuMtx *ZoFPatchSplitRows(int half) {
    return half ? &kU1 : &kU0;
}

const float (*ZoFPatchRandomTable())[4] {
    return ZoFPatchTable();
}

// Splits corner data at the midpoints into four children: out1 is the upper v half at low u, out2
// the upper u half at low v. The results pass through tmp, so an output may be the same array as
// the input.
void ZoFPatchSplitCorners(const float in[4][4], float out0[4][4], float out1[4][4],
                          float out2[4][4], float out3[4][4]) {
    float m01[4], m02[4], m13[4], m23[4], c[4];
    Mid(m01, in[0], in[1]);
    Mid(m02, in[0], in[2]);
    Mid(m13, in[1], in[3]);
    Mid(m23, in[2], in[3]);
    Mid(c, m01, m23);
    const float *p0 = in[0], *p1 = in[1], *p2 = in[2], *p3 = in[3];
    float tmp[4][4][4];
    const float *rows[4][4] = {
        {p0, m01, m02, c}, {m02, c, p2, m23}, {m01, p1, c, m13}, {c, m13, m23, p3}};
    for (int o = 0; o < 4; o++)
        for (int k = 0; k < 4; k++)
            std::memcpy(tmp[o][k], rows[o][k], 16);
    std::memcpy(out0, tmp[0], 64);
    std::memcpy(out1, tmp[1], 64);
    std::memcpy(out2, tmp[2], 64);
    std::memcpy(out3, tmp[3], 64);
}

// Splits the heights with the matrices and the corners by midpoints, then shifts the height values
// at the 3 x 3 vertices of the result. An amplitude of 0 leaves the surface as it was.
void ZoFPatchSplit(const ZoFPatch *p, ZoFPatch *out, float amplitude) {
    const float(*table)[4] = ZoFPatchTable();
    float t1[4][4], t2[4][4];
    Mul(t1, p->G, kU0.m);
    Mul(t2, p->G, kU1.m);
    // All products are finished before out is written, since p may lie inside out.
    float g[4][4][4];
    Mul(g[0], kV0.m, t1);
    Mul(g[1], kV1.m, t1);
    Mul(g[2], kV0.m, t2);
    Mul(g[3], kV1.m, t2);
    SplitBilinear(p, out); // the parent may be one of the children
    for (int c = 0; c < 4; c++)
        std::memcpy(out[c].G, g[c], 64);
    // The seed of each vertex of the 3 x 3 result grid: (child, corner).
    static constexpr int kOwner[3][3][2] = {
        {{0, 0}, {0, 1}, {2, 1}}, {{0, 2}, {0, 3}, {2, 3}}, {{1, 2}, {1, 3}, {3, 3}}};
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++) {
            const int *o = kOwner[j][i];
            // One seed gives one displacement for the vertex, whichever child it is read from, so
            // no crack opens between children. The parent's own corners move too, and a neighbour
            // with the same corner seed moves them alike.
            const float d = amplitude * table[SeedByte(out[o[0]].uv[o[1]][3])][2];
            // Visits each child that touches the vertex: one at a corner, two on an edge, four in
            // the middle. For j = 0 and i = 1 these are corner 1 of child 0 and corner 0 of child
            // 2.
            for (int va = (j > 0 ? j - 1 : 0); va <= (j < 2 ? j : 1); va++)
                for (int ua = (i > 0 ? i - 1 : 0); ua <= (i < 2 ? i : 1); ua++) {
                    const int child = va + 2 * ua, corner = (i - ua) + 2 * (j - va);
                    out[child].G[kValue[corner][0]][kValue[corner][1]] += d;
                }
        }
}

// Appends 4^(levels - 1) patches at the cursor, 16 for three levels, and the caller must provide
// the room. Values of levels below 1 act like 1.
void ZoFPatchBuildFractal(int levels, const ZoFPatch *patch, ZoFPatch **cursor, float scale,
                          float amplitude, float factor) {
    if (levels <= 1) {
        ZoFPatch *out = *cursor;
        *out = *patch;
        for (int c = 0; c < 4; c++)
            for (int k = 0; k < 4; k++) {
                // Scaling waits until the leaves, so the splits work on unscaled corners. G stays
                // unscaled because heights are multiplied by dir, which carries the scale.
                out->pos[c][k] *= scale;
                out->dir[c][k] *= scale;
            }
        *cursor = out + 1;
        return;
    }
    // The caller's factor applies to the first split and 0.5 to those below. Amplitude 8 with
    // factor 0.25 displaces by up to 2 times the table value at first and 1 times at the next
    // level.
    amplitude *= factor;
    alignas(16) ZoFPatch kids[4];
    for (ZoFPatch &k : kids)
        CopyTail(&k, patch);
    ZoFPatchSplit(patch, kids, amplitude);
    for (const ZoFPatch &k : kids)
        ZoFPatchBuildFractal(levels - 1, &k, cursor, scale, amplitude, 0.5f);
}

// Subdivides the flat face first and pushes the corners out to the sphere at the leaves. Splitting
// with amplitude 0 adds no roughness to the heights.
void ZoFPatchBuildSphereFace(int levels, const ZoFPatch *patch, ZoFPatch **cursor, float radius,
                             float factor) {
    if (levels > 1) {
        alignas(16) ZoFPatch kids[4];
        for (ZoFPatch &k : kids)
            CopyTail(&k, patch);
        ZoFPatchSplit(patch, kids, 0.0f);
        for (const ZoFPatch &k : kids)
            ZoFPatchBuildSphereFace(levels - 1, &k, cursor, radius, factor * 0.5f);
        return;
    }
    ZoFPatch *out = *cursor;
    *out = *patch;
    for (int c = 0; c < 4; c++) {
        Scale3(out->pos[c], radius);
        // The factor has halved at each split, so with a starting factor of 1 and three levels dir
        // has a quarter of the radius as its length. Heights thus shrink along with the patches.
        Scale3(out->dir[c], radius * factor);
    }
    // Each leaf gets the full 0 to 1 texture range in place of its share of the face, while the
    // seeds from the splits stay.
    UnitSquare(out);
    *cursor = out + 1;
}

void ZoFPatchBuildSphere(int levels, const ZoFPatch *patch, ZoFPatch **cursor, float radius) {
    ZoFPatchBuildSphereFace(levels, patch, cursor, radius, 1.0f);
}

// Builds a sphere from the six faces of a cube, 6 * 4^(levels - 1) patches: 96 for three levels.
// The caller receives the allocated array and its length in count.
ZoFPatch *ZoFPatchCreateSphere(int levels, int *count, int radius) {
    // One over the square root of three, which puts the cube's corners at distance 1 from the
    // centre.
    constexpr float k = 0.57735f;
    static constexpr int8_t kFaces[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}},
        {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
        {{1, -1, -1}, {1, 1, -1}, {1, -1, 1}, {1, 1, 1}},
        {{-1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}, {-1, 1, 1}},
        {{-1, 1, -1}, {1, 1, -1}, {-1, 1, 1}, {1, 1, 1}},
        {{-1, -1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, 1}}};
    // Seeds of the cube's vertices by (x > 0) | (y > 0) << 1 | (z < 0) << 2.
    static constexpr uint32_t kSeeds[8] = {0x3d597dca, 0x3e4b8a45, 0x3e56e997, 0x3ead88f4,
                                           0x3f1eb024, 0x3f3845e2, 0x3ef9ae25, 0x3f0e3afe};
    int per = 1;
    for (int i = 1; i < levels; i++)
        per *= 4;
    const int n = 6 * per;
    *count = n;
    ZoFPatch *all = static_cast<ZoFPatch *>(ZO_MALLOC(n * int(sizeof(ZoFPatch))));
    ZoFPatch *cursor = all;
    for (const auto &face : kFaces) {
        alignas(16) ZoFPatch p{};
        for (int c = 0; c < 4; c++) {
            for (int a = 0; a < 3; a++)
                p.pos[c][a] = p.dir[c][a] = face[c][a] * k;
            p.pos[c][3] = 1.0f;
            p.uv[c][0] = float(c & 1);
            p.uv[c][1] = float(c >> 1);
            p.uv[c][2] = 1.0f;
            // The seed goes by cube vertex, not by face corner, so the three faces meeting there
            // agree and their shared edges match. Vertex (1, -1, 1) uses entry 1 and (-1, -1, -1)
            // entry 4.
            const int s = (face[c][0] > 0) | (face[c][1] > 0) << 1 | (face[c][2] < 0) << 2;
            // Copies the bit pattern, as a conversion from the integer would produce another float
            // and other seed bytes.
            std::memcpy(&p.uv[c][3], &kSeeds[s], 4);
        }
        ZoFPatchBuildSphereFace(levels, &p, &cursor, float(radius), 1.0f);
    }
    return all;
}

// Writes into the grid last given to ZoFPatchBuildGrid. The pairs are averaged in the same order
// as in ZoFPatchSplitCorners, so that the centre's seed agrees with the one a split produces.
void ZoFPatchCellCentre(int i0, int i1, int i2, int i3, int i) {
    ZoFPatchGridVertex *g = const_cast<ZoFPatchGridVertex *>(st.grid);
    float a[4], b[4];
    float *fields[3] = {g[i].pos, g[i].dir, g[i].uv};
    const float *f0[3] = {g[i0].pos, g[i0].dir, g[i0].uv},
                *f1[3] = {g[i1].pos, g[i1].dir, g[i1].uv};
    const float *f2[3] = {g[i2].pos, g[i2].dir, g[i2].uv},
                *f3[3] = {g[i3].pos, g[i3].dir, g[i3].uv};
    for (int k = 0; k < 3; k++) {
        Mid(a, f0[k], f1[k]);
        Mid(b, f2[k], f3[k]);
        Mid(fields[k], a, b);
    }
}

namespace {
void GridMid(ZoFPatchGridVertex *g, int i, int a, int b) {
    Mid(g[i].pos, g[a].pos, g[b].pos);
    Mid(g[i].dir, g[a].dir, g[b].dir);
    Mid(g[i].uv, g[a].uv, g[b].uv);
}
// Fills the edge midpoints and centre of a square whose corners are already set, then does the
// same for its quarters. Sizes run 8, 4, 2, so size has to be a power of two. Edges common to two
// squares are computed twice from the same ends.
void GridSquare(ZoFPatchGridVertex *g, int r, int c, int size) {
    const int h = size / 2;
    auto at = [](int row, int col) { return row * 9 + col; };
    const int c00 = at(r, c), c01 = at(r, c + size), c10 = at(r + size, c),
              c11 = at(r + size, c + size);
    GridMid(g, at(r, c + h), c00, c01);
    GridMid(g, at(r + size, c + h), c10, c11);
    GridMid(g, at(r + h, c), c00, c10);
    GridMid(g, at(r + h, c + size), c01, c11);
    ZoFPatchCellCentre(c00, c01, c10, c11, at(r + h, c + h));
    if (h > 1)
        for (int q = 0; q < 4; q++)
            GridSquare(g, r + (q >> 1) * h, c + (q & 1) * h, h);
}
} // namespace

void ZoFPatchBuildGrid(const ZoFPatch *patch, ZoFPatchGridVertex *grid) {
    // Keeps the pointer rather than a copy, so the caller's 81 vertices must stay alive as long as
    // cells are read from the grid.
    st.grid = grid;
    static constexpr int kCorner[4] = {0, 8, 72, 80};
    for (int c = 0; c < 4; c++) {
        std::memcpy(grid[kCorner[c]].pos, patch->pos[c], 16);
        std::memcpy(grid[kCorner[c]].dir, patch->dir[c], 16);
        std::memcpy(grid[kCorner[c]].uv, patch->uv[c], 16);
    }
    GridSquare(grid, 0, 0, 8);
}

// Reads the corners from the current grid, which must have been built from this same patch;
// nothing here compares the two.
void ZoFPatchGetCellFromGrid(const ZoFPatch *patch, const float *heights, int cell, ZoFPatch *out) {
    const int v = cell + cell / 8;
    const int at[4] = {v, v + 1, v + 9, v + 10};
    std::memcpy(out->uv, patch->uv, sizeof out->uv);
    for (int c = 0; c < 4; c++) {
        std::memcpy(out->pos[c], st.grid[at[c]].pos, 16);
        std::memcpy(out->dir[c], st.grid[at[c]].dir, 16);
        // Texture coordinates stay those of the whole patch, but the seed comes from the grid
        // vertex.
        out->uv[c][3] = st.grid[at[c]].uv[3];
    }
    CellHeights(out, heights, v);
    CopyTail(out, patch);
}

void ZoFPatchGetCell(const ZoFPatch *patch, const float *heights, int cell, ZoFPatch *out) {
    Cell(patch, heights, cell, out, true);
}

void ZoFPatchGetCellBilinear(const ZoFPatch *patch, const float *heights, int cell, ZoFPatch *out) {
    Cell(patch, heights, cell, out, false);
}

// Uses the grid when it is switched on and has been built, and otherwise descends from the patch.
// The textures passed in replace the patch's own, whereas its materials are kept.
void ZoFPatchDrawCell(const ZoFPatch *patch, const float *heights, int cell, int32_t tex,
                      int32_t tex2, uint32_t flags) {
    alignas(16) ZoFPatch c;
    if (st.cellsFromGrid && st.grid)
        ZoFPatchGetCellFromGrid(patch, heights, cell, &c);
    else
        ZoFPatchGetCell(patch, heights, cell, &c);
    c.tex = tex;
    c.tex2 = tex2;
    ZoFPatchDraw(&c, nullptr, flags);
}

// dir is not normalised, so h counts in lengths of the interpolated direction, not in world units.
void ZoFPatchEvalPoint(float out[3], const ZoFPatch *p, float u, float v, float h) {
    float a[3], d[3];
    Bilerp(a, p->pos, u, v);
    Bilerp(d, p->dir, u, v);
    for (int k = 0; k < 3; k++)
        out[k] = a[k] + h * d[k];
}

namespace {
// Returns the corner of w closest to (u, v) in corner order; a tie goes to the higher side.
int Nearest(const ZoFPatch &w, float u, float v) {
    const int col = std::fabs(u - w.uv[0][0]) < std::fabs(u - w.uv[1][0]) ? 0 : 1;
    const int row = std::fabs(v - w.uv[0][1]) < std::fabs(v - w.uv[2][1]) ? 0 : 2;
    return col + row;
}
} // namespace

// Follows the child containing (u, v) down the given number of levels and returns the height at
// the nearest corner of the last patch, without interpolating. The slopes are written at step
// recordLevel, counted from 0; for a value outside 0 to levels - 1, du and dv stay untouched.
float ZoFPatchSampleHeight(const ZoFPatch *patch, int levels, float *du, float *dv, int recordLevel,
                           float u, float v, float amplitude) {
    alignas(16) ZoFPatch work = *patch, kids[4];
    // u and v are fractions of this patch, so its corners must span 0 to 1 for the comparisons
    // below.
    UnitSquare(&work);
    // Each split halves the tangents. With levels 3 and recordLevel 2 they have been halved three
    // times, and the factor 8 turns them back into slopes over the whole patch.
    const float scale = std::ldexp(1.0f, levels);
    for (int k = 0; k < levels; k++) {
        amplitude *= kRoughness;
        ZoFPatchSplit(&work, kids, amplitude);
        // Corner 3 of child 0 is the centre of the current square. A point exactly on the middle
        // line goes to the lower half.
        const float *mid = kids[0].uv[3];
        const int child = (v > mid[1] ? 1 : 0) + (u > mid[0] ? 2 : 0);
        work = kids[child];
        if (k == recordLevel) {
            const int c = Nearest(work, u, v);
            *du = work.G[kDu[c][0]][kDu[c][1]] * scale;
            *dv = work.G[kDv[c][0]][kDv[c][1]] * scale;
        }
    }
    const int c = Nearest(work, u, v);
    return work.G[kValue[c][0]][kValue[c][1]];
}

void ZoFPatchSurfacePoint(const ZoFPatch *patch, const float tu[3], const float tv[3],
                          float point[3], float normal[3], float *height, int levels,
                          int recordLevel, float u, float v, float amplitude, float slopeScale) {
    // Zero slopes are the fallback when recordLevel is never reached, and the normal then follows
    // the patch direction.
    float du = 0.0f, dv = 0.0f;
    const float h = ZoFPatchSampleHeight(patch, levels, &du, &dv, recordLevel, u, v, amplitude);
    *height = h;
    // The normal of a height field in its own frame is (-du, -dv, 1). It is then carried into
    // world space by the two tangents and the direction, and normalised again because those three
    // need not have unit length.
    float n[3] = {-du * slopeScale, -dv * slopeScale, 1.0f};
    Scale3(n, 1.0f);
    float d[3];
    Bilerp(d, patch->dir, u, v);
    for (int k = 0; k < 3; k++)
        normal[k] = tu[k] * n[0] + tv[k] * n[1] + d[k] * n[2];
    Scale3(normal, 1.0f);
    ZoFPatchEvalPoint(point, patch, u, v, h);
}

// Finds u, v and t with position(u, v) + t * direction(u, v) = world, by up to five Newton steps
// from the patch centre. The results are not clamped, so a point beside the patch can give values
// outside 0 to 1. t is dropped, as the height proper comes from ZoFPatchSampleHeight.
void ZoFPatchLocate(const ZoFPatch *p, const float world[3], float *uOut, float *vOut,
                    float tangentU[3], float tangentV[3]) {
    float u = 0.5f, v = 0.5f, t = 0.0f;
    float dPu[3] = {}, dPv[3] = {};
    for (int it = 0; it < 5; it++) {
        float C[4][3];
        for (int c = 0; c < 4; c++)
            for (int k = 0; k < 3; k++)
                C[c][k] = p->pos[c][k] + t * p->dir[c][k];
        float dPt[3], at[3];
        Bilerp(dPt, p->dir, u, v);
        for (int k = 0; k < 3; k++) {
            dPu[k] = (1 - v) * (C[1][k] - C[0][k]) + v * (C[3][k] - C[2][k]);
            dPv[k] = (1 - u) * (C[2][k] - C[0][k]) + u * (C[3][k] - C[1][k]);
            at[k] =
                (1 - v) * ((1 - u) * C[0][k] + u * C[1][k]) + v * ((1 - u) * C[2][k] + u * C[3][k]);
        }
        // The columns are the derivatives by u, v and t, so the inverse turns the remaining
        // distance into a correction of the three.
        const float J[3][3] = {
            {dPu[0], dPv[0], dPt[0]}, {dPu[1], dPv[1], dPt[1]}, {dPu[2], dPv[2], dPt[2]}};
        float inv[3][3];
        // Where the three directions become dependent there is no further step, and the last u, v
        // and tangents are used.
        if (!Invert3(inv, J))
            break;
        const float r[3] = {world[0] - at[0], world[1] - at[1], world[2] - at[2]};
        u += inv[0][0] * r[0] + inv[0][1] * r[1] + inv[0][2] * r[2];
        v += inv[1][0] * r[0] + inv[1][1] * r[1] + inv[1][2] * r[2];
        t += inv[2][0] * r[0] + inv[2][1] * r[1] + inv[2][2] * r[2];
    }
    *uOut = u;
    *vOut = v;
    std::memcpy(tangentU, dPu, 12);
    std::memcpy(tangentV, dPv, 12);
}

// Locates the point on the patch and then evaluates the rough surface there. The return value is 0
// in all cases.
int ZoFPatchProjectPoint(const ZoFPatch *patch, const float world[3], float point[3], float *height,
                         int levels, float normal[3], int recordLevel, float amplitude,
                         float slopeScale) {
    float u, v, tu[3], tv[3];
    ZoFPatchLocate(patch, world, &u, &v, tu, tv);
    ZoFPatchSurfacePoint(patch, tu, tv, point, normal, height, levels, recordLevel, u, v, amplitude,
                         slopeScale);
    return 0;
}

// Lights the slope (du, dv) and clamps to 0..255. A flat spot under light (0, 0, 1) with scale 200
// and bias 40 gives 240, with scale 255 it stops at 255. A slope turned away from the light gets
// the bias alone.
float ZoFPatchShade(const float light[3], float scale, float bias, float du, float dv) {
    float n[3] = {-du, -dv, 1.0f};
    Scale3(n, 1.0f);
    float d = n[0] * light[0] + n[1] * light[1] + n[2] * light[2];
    if (d < 0.0f)
        d = 0.0f;
    const float value = d * scale + bias;
    return value < 0.0f ? 0.0f : value > 255.0f ? 255.0f : value;
}

// Tabulates the formula of ZoFPatchShade over slopes: columns stand for du and rows for dv, each
// from -extent to +extent. The pixel block is allocated here and handed over in desc.
void ZoFPatchCreateShadeImage(ZoTexDesc *desc, int n, const float light[3], float extent,
                              float scale, float bias) {
    desc->type = 3;
    desc->width = desc->height = n;
    desc->levels = 0;
    desc->pad = 0;
    desc->palette = nullptr;
    desc->pixels = static_cast<uint8_t *>(ZO_MALLOC(n * n * 4));
    const float step = n > 1 ? 2.0f * extent / float(n - 1) : 0.0f;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            // These are the negated slopes: with n = 5 and extent 2, x runs through 2, 1, 0, -1,
            // -2. A single-texel image has step 0 and holds the slope -extent both ways.
            float s[3] = {extent - step * float(x), extent - step * float(y), 1.0f};
            Scale3(s, 1.0f);
            float d = s[0] * light[0] + s[1] * light[1] + s[2] * light[2];
            if (d < 0.0f)
                d = 0.0f;
            float value = d * scale + bias;
            value = value < 0.0f ? 0.0f : value > 255.0f ? 255.0f : value;
            // Writes the value, cut to an integer, into all four bytes of the texel, so alpha
            // equals the grey level.
            std::memset(desc->pixels + 4 * (y * n + x), int(value), 4);
        }
}

// Makes the two materials for patches, each with its own empty texture. They share the settings
// below except for texture, context and alpha mode: the first has alpha off, the second uses
// ZOMTL_ALPHASCALE.
void ZoFPatchCreateMaterials(ZoMtl **mtl, ZoMtl **mtl2) {
    struct Tex {
        uint32_t type;
        int size, levels, pixels;
    } const kTex[2] = {{2, 64, 7, 32768}, {4, 256, 0, 524288}};
    ZoMtl *out[2];
    for (int i = 0; i < 2; i++) {
        ZoTexDesc d{};
        d.type = kTex[i].type;
        d.width = d.height = kTex[i].size;
        d.levels = uint16_t(kTex[i].levels);
        d.pixels = static_cast<uint8_t *>(ZO_MALLOC(kTex[i].pixels));
        d.palette = static_cast<uint8_t *>(ZO_MALLOC(1024));
        const int id = ZoTexCreateEmpty(&d);
        ZoMtl *m = ZoMtlCreate(1);
        m->texture = id;
        m->context = int8_t(i);
        m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
        uint64_t a = m->attr;
        // ZoMtlSet returns the changed word, so the settings gather in a and reach the material in
        // one store.
        a = ZoMtlSet(a, ZOMTL_A_ALPHA, i ? ZOMTL_ALPHASCALE : ZOMTL_ALPHAOFF);
        a = ZoMtlSet(a, ZOMTL_A_FILTER, 2);
        a = ZoMtlSet(a, ZOMTL_A_WRAPU, 1);
        a = ZoMtlSet(a, ZOMTL_A_WRAPV, 1);
        a = ZoMtlSet(a, ZOMTL_A_KEPT, 2);
        a = ZoMtlSet(a, ZOMTL_A_LIGHTING, 2);
        a = ZoMtlSet(a, ZOMTL_A_FBALPHA, 1);
        a = ZoMtlSet(a, ZOMTL_A_ATST, 0);
        a = ZoMtlSet(a, ZOMTL_A_AREF, 0);
        m->attr = a;
        m->attr2 = ZoMtlSet(ZoMtlSet(m->attr2, ZOMTL_B_AFAIL, 3), ZOMTL_B_FST, 0);
        m->lodBias = -175;
        m->lodShift = 1;
        // Comes after all fields are set, so the update works from the final values.
        ZoMtlUpdate(m);
        out[i] = m;
    }
    *mtl = out[0];
    *mtl2 = out[1];
}
