/*
 * Edits, stores and draws splines made of knots joined by cubic Bezier segments, and generates
 * rows of points along them. The points of all splines share one array, where a spline owns the
 * range that starts at firstPnt and runs for numPnts; regenerating a spline moves its range to the
 * end of the array and rewrites it there. In edit mode 1 the arrays have fixed limits and are
 * carved by Init, while in mode 0 they come with the loaded level. Update turns pad input into
 * changes of the selected spline, the menu callbacks change it too, and both then call the
 * generators. Levels are read and written through the stream by Serialise, or as typed blocks by
 * ReadBlock and WriteBlock.
 */
#include "gameapi/edlevel/edspline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "gameapi/edlevel/eddraw.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edregistary.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edpick.h"
#include "gameapi/edtools/edui.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zopadbuttons.h"
#include "zoplane.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zostring.h"

namespace {
// Serves both as the flatness limit in Length and as the accepted error in EdBezierPointAtLength.
constexpr float kTolerance = 0.01f;
// Two levels of halving, so a segment is measured by four chords at most.
constexpr int kLengthDepth = 2;
// A ground height at or above this value is taken to mean that no ground was found.
constexpr float kNoGround = 2000000.0f;

VuVec Lerp(const VuVec &a, const VuVec &b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t};
}
float Dist(const VuVec &a, const VuVec &b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// The part of the segment before t (de Casteljau), and the part after.
void Split(const VuVec c[4], float t, VuVec first[4], VuVec second[4]) {
    // For control values 0, 0, 1, 1 and t = 0.5 the first part is 0, 0, 0.25, 0.5 and the second
    // 0.5, 0.75, 1, 1. Both parts are built in local arrays before being copied out, and either
    // output may be null.
    const VuVec p01 = Lerp(c[0], c[1], t), p12 = Lerp(c[1], c[2], t), p23 = Lerp(c[2], c[3], t);
    const VuVec p012 = Lerp(p01, p12, t), p123 = Lerp(p12, p23, t);
    const VuVec m = Lerp(p012, p123, t);
    const VuVec a[4] = {c[0], p01, p012, m}, b[4] = {m, p123, p23, c[3]};
    for (int i = 0; i < 4; i++) {
        if (first)
            first[i] = a[i];
        if (second)
            second[i] = b[i];
    }
}
// Adds up chord lengths, halving the curve until its midpoint lies close to the middle of the
// chord or the depth limit is reached. The result is therefore an approximation that can fall a
// little short on strong bends.
float Length(const VuVec c[4], int depth) {
    VuVec a[4], b[4];
    Split(c, 0.5f, a, b);
    const VuVec chordMid = Lerp(c[0], c[3], 0.5f);
    if (Dist(a[3], chordMid) < kTolerance || depth >= kLengthDepth)
        return Dist(c[0], c[3]);
    return Length(a, depth + 1) + Length(b, depth + 1);
}
// Needs a knot after k. The segment leaves knot k by its out handle and reaches the next knot by
// that knot's in handle.
void Segment(const EdSpline &s, int k, VuVec c[4]) {
    c[0] = s.knots[k].pos;
    c[1] = s.knots[k].out;
    c[2] = s.knots[k + 1].in;
    c[3] = s.knots[k + 1].pos;
}
} // namespace

// The part of the curve before t ends at t, so its last control point is the point wanted.
VuVec EdBezierPoint(const VuVec c[4], float t) {
    VuVec a[4];
    Split(c, t, a, nullptr);
    return a[3];
}

float EdBezierLength(const VuVec c[4]) {
    return Length(c, 0);
}

// Searches for t by bisection, since arc length has no simple inverse. On a straight segment of
// length 10 with evenly spaced controls and d = 2.5, t = 0.5 measures 5, which is too long, so t
// drops to 0.25, measures 2.5 and the search stops. A d beyond the segment's length drives t
// towards 1, the end of the segment.
VuVec EdBezierPointAtLength(const VuVec c[4], float d) {
    float t = 0.5f, correction = 0.25f;
    for (int i = 0; i < 256; i++) {
        VuVec a[4];
        Split(c, t, a, nullptr);
        const float L = EdBezierLength(a);
        if (std::fabs(d - L) <= kTolerance)
            break;
        t += d >= L ? correction : -correction;
        correction *= 0.5f;
    }
    VuVec p = EdBezierPoint(c, t);
    p.w = 1.0f;
    return p;
}

// The editor is destroyed and rebuilt in the same storage, so its address stays the same while its
// fields return to what the constructor sets.
void EdSplineReset() {
    TheSplineEditor.~SplineEditor();
    new (&TheSplineEditor) SplineEditor();
    TheSplineSelection = EdSplineSelection{};
}

// Call this before Init: the limits size the arrays there, and maxKnots is also the stride between
// the knot slices of neighbouring splines. Changing it afterwards would make Clear and Read hand
// out slices that no longer fit the storage.
void SplineEditor::SetLimits(int s, int k, int p) {
    maxSplines = s;
    maxKnots = k;
    maxPnts = p;
}

void SplineEditor::Init(uintptr_t *top, uintptr_t *end, int mode) {
    BaseEditor::Init(top, end, mode);
    // Mode 1 reserves full capacity up front. In mode 0 nothing is carved, because Serialise or
    // Read supplies the arrays at the size the level needs.
    if (mode == 1) {
        splines = static_cast<EdSpline *>(EdCarve(top, end, sizeof(EdSpline) * size_t(maxSplines)));
        knotStorage = static_cast<EdKnot *>(
            EdCarve(top, end, sizeof(EdKnot) * size_t(maxSplines) * size_t(maxKnots)));
        points = static_cast<EdPnt *>(EdCarve(top, end, sizeof(EdPnt) * size_t(maxPnts)));
        // Each record gets a fixed slice of maxKnots knots; with a limit of 50, spline 3 starts at
        // entry 150. EdCarve may have returned null, hence the test.
        if (splines && knotStorage)
            for (int i = 0; i < maxSplines; i++)
                splines[i].knots = knotStorage + i * maxKnots;
    }
    if (*top >= *end)
        ZO_ERROR("Out of buffer space");
}

void SplineEditor::Clear() {
    numSplines = numPnts = 0;
    if (editMode == 0) // the records lay in the last level's memory
        splines = nullptr, knotStorage = nullptr, points = nullptr;
    else if (splines && knotStorage)
        for (int i = 0; i < maxSplines; i++) {
            // DeleteSpline moves slices between records, so the original order is restored here.
            splines[i].knots = knotStorage + i * maxKnots;
            splines[i].numKnots = splines[i].numPnts = splines[i].firstPnt = 0;
        }
    TheSplineSelection = EdSplineSelection{};
}

// The new spline is appended and selected with no knot chosen. Its step of 0 makes GenerateSpline
// place one point per knot until a larger step is set. The name comes from the index, so it can
// repeat after a deletion and should not serve as a key.
int SplineEditor::CreateSpline() {
    if (numSplines >= maxSplines || !splines) {
        ZoDebugMsgProlog(__FILE__, __LINE__)("CreateSpline - MaxSplines reached");
        return 0;
    }
    const int i = numSplines++;
    EdSpline &s = splines[i];
    snprintf(s.name, sizeof s.name, "Spline%d", i);
    s.numKnots = s.firstPnt = s.numPnts = 0;
    s.step = 0;
    s.height = 0.5f;
    TheSplineSelection = {i, -1, -1};
    return 1;
}

// Inserts before the knot now at index, which is clamped to the range from 0 to the knot count.
// Handles depend on the neighbouring positions, so both neighbours are refreshed as well:
// inserting at 2 among five knots shifts three of them up and recomputes the handles of knots 1, 2
// and 3.
void SplineEditor::AddPoint(int si, int index, const VuVec &pos) {
    EdSpline &s = splines[si];
    if (s.numKnots >= maxKnots) {
        ZoDebugMsgProlog(__FILE__, __LINE__)("AddPoint - MaxKnots reached");
        return;
    }
    index = index < 0 ? 0 : index > s.numKnots ? s.numKnots : index;
    memmove(&s.knots[index + 1], &s.knots[index], sizeof(EdKnot) * size_t(s.numKnots - index));
    s.knots[index].pos = pos;
    s.numKnots++;
    for (int k = index - 1; k <= index + 1; k++)
        if (k >= 0 && k < s.numKnots)
            UpdateKnotHandles(si, k);
}

// Does nothing unless terrain snapping is on, and leaves the point at its own height when there is
// no ground below.
void SplineEditor::Snap(VuVec *p, float height) {
    if (!(TheEdLevel.settings.snapTerrain & 1))
        return;
    const float g = EdGetGroundHeight(ZoVec{p->x, p->y, p->z}, 0, 0.0f, 100.0f);
    if (g < kNoGround)
        p->y = g + height;
}

// Rebuilds both handles, replacing what was set by hand. The offset is a tenth of the vector
// between the two neighbours: with neighbours at x = 0 and x = 20 and the knot at x = 8, it is 2,
// so out lies at 10 and in at 6. An end knot uses its single neighbour, and a lone knot gets both
// handles on its own position.
void SplineEditor::UpdateKnotHandles(int si, int k) {
    EdSpline &s = splines[si];
    const int n = s.numKnots;
    EdKnot *K = s.knots;
    VuVec d{0, 0, 0, 0};
    auto diff = [](const VuVec &a, const VuVec &b) {
        return VuVec{(a.x - b.x) * 0.1f, (a.y - b.y) * 0.1f, (a.z - b.z) * 0.1f, 0};
    };
    if (n > 1) {
        if (k == 0)
            d = diff(K[1].pos, K[0].pos);
        else if (k == n - 1)
            d = diff(K[n - 1].pos, K[n - 2].pos);
        else
            d = diff(K[k + 1].pos, K[k - 1].pos);
    }
    const VuVec &p = K[k].pos;
    K[k].out = VuVec{p.x + d.x, p.y + d.y, p.z + d.z, p.w};
    K[k].in = VuVec{p.x - d.x, p.y - d.y, p.z - d.z, p.w};
    // The handles are snapped one by one, so on uneven ground they need not stay in line with the
    // knot.
    Snap(&K[k].out, s.height);
    Snap(&K[k].in, s.height);
}

// Makes a spline's points the last ones in the shared array, so that the range can be cut or
// regrown without leaving a hole. With ranges of 4, 3 and 5 points, moving the middle one brings
// the third down from 7 to 4 and puts the middle one at 9.
void SplineEditor::MovePointsToEnd(int si) {
    EdSpline &s = splines[si];
    const int first = s.firstPnt, count = s.numPnts;
    if (count <= 0 || first + count >= numPnts)
        return;
    std::rotate(points + first, points + first + count, points + numPnts);
    // Ranges behind the moved one have slid down by its length and must follow; those in front
    // keep their start.
    for (int i = 0; i < numSplines; i++)
        if (i != si && splines[i].numPnts && splines[i].firstPnt > first)
            splines[i].firstPnt -= count;
    s.firstPnt = numPnts - count;
}

// Returns the first free place in the array. The generators write from there and must set numPnts
// themselves once they have finished.
int SplineEditor::DropPoints(int si) {
    EdSpline &s = splines[si];
    if (s.numPnts > 0) {
        MovePointsToEnd(si);
        numPnts -= s.numPnts;
    }
    s.firstPnt = numPnts;
    s.numPnts = 0;
    return numPnts;
}

// Spaces points evenly along the whole spline. Expects the step of at least 0.1 that
// GenerateSpline checks for; with a step of 0 the same place would be repeated until a limit ended
// the loop.
void SplineEditor::GeneratePoints(int si) {
    EdSpline &s = splines[si];
    int place = DropPoints(si);
    float r = 0;
    bool stop = false;
    for (int k = 0; k + 1 < s.numKnots && !stop; k++) {
        VuVec c[4];
        Segment(s, k, c);
        const float L = EdBezierLength(c);
        // Here r is the distance from the start of this segment to the next point. With step 4 and
        // two segments of length 10, the first gets points at 0, 4 and 8, r ends at 12, and the
        // remaining 2 carries over, giving points at 2 and 6 in the second. The last knot
        // therefore gets no point of its own unless the spacing happens to land near it.
        while (r < L && !stop) {
            VuVec p = EdBezierPointAtLength(c, r);
            Snap(&p, s.height);
            points[place] = EdPnt{};
            points[place].pos = p;
            place++;
            s.numPnts++;
            if (s.numPnts >= EDSPLINE_MAX_POINTS) {
                ZoDebugMsgProlog(__FILE__, __LINE__)("Too many generated points on spline");
                stop = true;
            } else if (place >= maxPnts) {
                ZoDebugMsgProlog(__FILE__, __LINE__)("Max points reached");
                stop = true;
            }
            r += s.step;
        }
        r -= L;
    }
    numPnts = place; // the points written are kept on a stop as well
}

// Places one point on each knot until a limit is met. Snapping is applied to the copy, so the knot
// itself stays where it was put.
void SplineEditor::GenerateKnotPoints(int si) {
    EdSpline &s = splines[si];
    int place = DropPoints(si);
    for (int k = 0; k < s.numKnots; k++) {
        points[place] = EdPnt{};
        points[place].pos = s.knots[k].pos;
        Snap(&points[place].pos, s.height);
        place++;
        s.numPnts++;
        if (s.numPnts >= EDSPLINE_MAX_POINTS) {
            ZoDebugMsgProlog(__FILE__, __LINE__)("Too many generated points on spline");
            break;
        }
        if (place >= maxPnts) {
            ZoDebugMsgProlog(__FILE__, __LINE__)("Max points reached");
            break;
        }
    }
    numPnts = place;
}

// Below a step of 0.1 the curve is ignored and the knots themselves become the points. DrawSpline
// uses the same threshold to decide between curves and straight lines, so the two values must stay
// equal.
void SplineEditor::GenerateSpline(int si) {
    if (splines[si].step < 0.1f)
        GenerateKnotPoints(si);
    else
        GeneratePoints(si);
}

// Emptying the ranges first means DropPoints has nothing to move, and the splines' points end up
// in spline order.
void SplineEditor::GenerateAll() {
    numPnts = 0;
    for (int i = 0; i < numSplines; i++)
        splines[i].firstPnt = splines[i].numPnts = 0;
    for (int i = 0; i < numSplines; i++)
        GenerateSpline(i);
}

// The selection is left alone, and indices above si now name a different spline, so callers have
// to correct the selection themselves.
void SplineEditor::DeleteSpline(int si) {
    if (si < 0 || si >= numSplines)
        return;
    MovePointsToEnd(si);
    numPnts -= splines[si].numPnts;
    // The records after si move down together with their knot pointers. The slice of the deleted
    // spline is then given to the record that falls free at the end; otherwise two records would
    // point at the same knots and a later spline would overwrite this one. Deleting spline 1 of
    // four leaves its slice with record 3.
    EdKnot *freed = splines[si].knots;
    memmove(&splines[si], &splines[si + 1], sizeof(EdSpline) * size_t(numSplines - si - 1));
    numSplines--;
    splines[numSplines].knots = freed;
    splines[numSplines].numKnots = 0;
    splines[numSplines].numPnts = 0;
}

void SplineEditor::DeleteCurrentSpline() {
    // The index would name an unused record afterwards: edits there would never be saved.
    DeleteSpline(TheSplineSelection.spline);
    TheSplineSelection = EdSplineSelection{};
}

// Leaves the generated points as they are, so the menu action regenerates them afterwards.
void SplineEditor::ReverseSpline(int si) {
    EdSpline &s = splines[si];
    for (int a = 0, b = s.numKnots - 1; a < b; a++, b--) {
        EdKnot t = s.knots[a];
        s.knots[a] = s.knots[b];
        s.knots[b] = t;
    }
    // Travelling the other way, a knot is entered by what used to be its out handle, so the two
    // swap roles. The curve keeps its shape.
    for (int k = 0; k < s.numKnots; k++) {
        VuVec t = s.knots[k].in;
        s.knots[k].in = s.knots[k].out;
        s.knots[k].out = t;
    }
}

void SplineEditor::SmoothSpline(int si) {
    for (int k = 0; k < splines[si].numKnots; k++)
        UpdateKnotHandles(si, k);
}

// A spline with fewer than two knots has length 0.
float SplineEditor::SplineLength(int si) {
    float total = 0;
    for (int k = 0; k + 1 < splines[si].numKnots; k++) {
        VuVec c[4];
        Segment(splines[si], k, c);
        total += EdBezierLength(c);
    }
    return total;
}

namespace {
// The fourth component is not stored; Serialise sets it to 1 after reading.
void Xyz(EdStream *s, VuVec *v) {
    s->Serialise(&v->x, 4, 1);
    s->Serialise(&v->y, 4, 1);
    s->Serialise(&v->z, 4, 1);
}
// Limits the upper end and reports the loss. Callers turn negative counts into 0 before passing
// them in.
int Clamp(int v, int max, const char *what) {
    if (v <= max)
        return v;
    ZoDebugMsgProlog(__FILE__, __LINE__)("Splines: %d %s, only %d kept", v, what, max);
    return max;
}
} // namespace

// One routine both reads and writes, so the order of the calls is the file format and must be the
// same in both directions. Whatever applies to reading alone is guarded by the input flag.
void SplineEditor::Serialise(EdStream *st) {
    if (!st->BeginBlock("Splines"))
        return;
    const bool in = st->IsInput();
    // The counts go through locals because the file may hold more than the limits allow: the loop
    // below walks what the file has, while numSplines holds what was kept.
    int32_t fileSplines = numSplines, filePnts = numPnts;
    st->Serialise(&fileSplines, 4, 1);
    st->Serialise(&filePnts, 4, 1);
    st->Serialise(&autoGen, 4, 1);
    bool damaged = false;
    if (in) {
        const int kept = Clamp(fileSplines < 0 ? 0 : fileSplines, maxSplines, "splines");
        // Room for at least one record is requested, so a level without splines still gets a valid
        // pointer and null is left to mean a failed allocation.
        if (editMode == 0) {
            splines = static_cast<EdSpline *>(
                EdMemPoolAlloc(st->objectPool, int(sizeof(EdSpline)) * (kept ? kept : 1)));
            if (!splines) {
                ZoDebugMsgProlog(__FILE__, __LINE__)("Splines: no room for the records");
                numSplines = numPnts = 0;
                st->EndBlock();
                return;
            }
        }
        numSplines = kept;
    }
    for (int i = 0; i < fileSplines; i++) {
        if (!st->BeginBlock("Spline")) {
            if (in) // none follows: a count the file does not hold is not walked to its end
                break;
            continue;
        }
        if (i >= numSplines) { // past the limit: passed over whole
            st->EndBlock();
            continue;
        }
        EdSpline &sp = splines[i];
        st->SerialiseString(sp.name, 32);
        int32_t fileKnots = sp.numKnots;
        st->Serialise(&fileKnots, 4, 1);
        st->Serialise(&sp.firstPnt, 4, 1);
        st->Serialise(&sp.numPnts, 4, 1);
        st->Serialise(&sp.step, 4, 1);
        st->Serialise(&sp.reserved, 4, 1);
        // Streams before version 2 carry no height; their splines get 0.5, the value CreateSpline
        // uses.
        if (st->version >= 2)
            st->Serialise(&sp.height, 4, 1);
        else if (in)
            sp.height = 0.5f;
        int knots = fileKnots;
        if (in) {
            // A changed knot count marks the data as damaged, because the stored points were
            // generated from knots that are now missing.
            knots = Clamp(fileKnots < 0 ? 0 : fileKnots, maxKnots, "knots");
            damaged |= knots != fileKnots;
            if (editMode == 0)
                sp.knots = static_cast<EdKnot *>(
                    EdMemPoolAlloc(st->objectPool, int(sizeof(EdKnot)) * (knots ? knots : 1)));
            if (!sp.knots)
                knots = 0;
            sp.numKnots = knots;
        }
        for (int k = 0; k < knots; k++) {
            EdKnot &kn = sp.knots[k];
            Xyz(st, &kn.pos);
            Xyz(st, &kn.in);
            Xyz(st, &kn.out);
            st->Serialise(&kn.data, 4, 1);
            if (in)
                kn.pos.w = kn.in.w = kn.out.w = 1.0f;
        }
        st->EndBlock();
    }
    int pnts = filePnts;
    if (in) {
        pnts = Clamp(filePnts < 0 ? 0 : filePnts, maxPnts, "points");
        if (editMode == 0)
            points = static_cast<EdPnt *>(
                EdMemPoolAlloc(st->objectPool, int(sizeof(EdPnt)) * (pnts ? pnts : 1)));
        if (!points)
            pnts = 0;
        numPnts = pnts;
    }
    if (st->BeginBlock("Points")) {
        for (int i = 0; i < pnts; i++) {
            Xyz(st, &points[i].pos);
            st->Serialise(&points[i].word, 4, 1);
            if (in)
                points[i].pos.w = 1.0f;
        }
        st->EndBlock();
    }
    if (in) {
        if (filePnts < 0)
            ZoDebugMsgProlog(__FILE__,
                             __LINE__)("Corrupted spline data found, regenerating points!");
        // A spline's points must lie inside the points kept.
        for (int i = 0; i < numSplines; i++) {
            EdSpline &sp = splines[i];
            // The end of the range is tested by subtraction, since adding two numbers from a file
            // could overflow. With 100 points kept, a range of 20 starting at 90 fails because 20
            // exceeds the 10 that remain, and it is emptied.
            if (sp.firstPnt < 0 || sp.numPnts < 0 || sp.firstPnt > numPnts ||
                sp.numPnts > numPnts - sp.firstPnt) {
                damaged = true;
                sp.firstPnt = sp.numPnts = 0;
            }
        }
        // Regenerating takes place in edit mode 1, where the arrays have their full capacity. In
        // mode 0 the emptied ranges stay empty.
        if ((filePnts < 0 || damaged) && editMode == 1)
            GenerateAll();
    }
    st->EndBlock();
}

namespace {
// Header at the start of a stored block, with the metadata in its second half. The size counts the
// header too, so the data takes up size less the size of this struct.
struct OldBlock {
    int32_t type, size, pad[2];
    int32_t one, elementSize, count, last;
};
} // namespace

// Returns 1 when the block was one of the two spline kinds and has been dealt with, and 0 with the
// cursor untouched so that another reader can try it. A block too short for its metadata still
// moves the cursor by at least 16 bytes; a size of 0 would otherwise leave it standing on the same
// block.
int SplineEditor::ReadBlock(uint8_t **cursor) {
    const auto *b = reinterpret_cast<const OldBlock *>(*cursor);
    if ((b->type == FB_FENCESPLINES || b->type == FB_FENCEPOINTS) &&
        b->size < int(sizeof(OldBlock))) {
        // No room for the metadata: the block holds nothing to read.
        ZoDebugMsgProlog(__FILE__, __LINE__)("Splines: block %d of %d bytes passed over", b->type,
                                             b->size);
        *cursor += b->size > 16 ? b->size : 16;
        return 1;
    }
    if (b->type == FB_FENCESPLINES) {
        Read(cursor);
        return 1;
    }
    if (b->type == FB_FENCEPOINTS) {
        ReadPoints(cursor);
        return 1;
    }
    return 0;
}

// Knots used in place must be aligned as their vectors are: they follow
// 60-byte records, and the block's padding after them is exactly the room to
// move them up to the next 16-byte boundary. Without that room none are kept.
uint8_t *SplineEditor::AlignKnotsInPlace(uint8_t *knots, uint8_t *end) {
    // An address ending in 0xC gives a shift of 4. The outer mask turns the 16 that an aligned
    // address would produce into 0.
    const size_t shift = (16 - (uintptr_t(knots) & 15)) & 15;
    if (!shift)
        return knots;
    // Adds up the knots that Read will accept, using the same limits, and then cuts the sum to the
    // whole knots that fit the block. The records must already be loaded, as the counts come from
    // them.
    size_t bytes = 0;
    for (int i = 0; i < numSplines; i++) {
        const int n = splines[i].numKnots;
        bytes += size_t(n < 0 ? 0 : n > maxKnots ? maxKnots : n) * sizeof(EdKnot);
    }
    const size_t room = end > knots ? size_t(end - knots) : 0;
    bytes = bytes < room ? bytes : room - room % sizeof(EdKnot);
    // Returning the end of the block together with zero counts leaves Read nothing to take.
    if (bytes + shift > room) {
        ZoDebugMsgProlog(__FILE__, __LINE__)("SplineEditor::Read : knots not aligned, none kept");
        for (int i = 0; i < numSplines; i++)
            splines[i].numKnots = 0;
        return end;
    }
    // Source and target overlap by all but a few bytes, which memmove allows and memcpy does not.
    memmove(knots + shift, knots, bytes);
    return knots + shift;
}

void SplineEditor::Read(uint8_t **cursor) {
    const auto *b = reinterpret_cast<const OldBlock *>(*cursor);
    // A block of another kind is reported and the cursor stays where it is.
    if (b->type != FB_FENCESPLINES) {
        ZO_ERROR("SplineEditor::Read : block not FB_FENCESPLINES");
        return;
    }
    if (b->elementSize != -1)
        ZoAssert(__FILE__, __LINE__, "ptr->metadata->size == -1");
    // Everything read stays inside the block's own size.
    const int room = b->size - int(sizeof(OldBlock));
    // A count larger than the block can hold is cut to the whole records that fit, and a negative
    // one becomes 0.
    int count = b->count < 0 ? 0 : b->count;
    if (count > room / int(sizeof(EdSpline)))
        count = room > 0 ? room / int(sizeof(EdSpline)) : 0;
    const int kept = editMode ? Clamp(count, maxSplines, "splines") : count;
    uint8_t *at = *cursor + sizeof(OldBlock);
    void *records = splines;
    LoadData(&records, at, kept * int(sizeof(EdSpline)));
    splines = static_cast<EdSpline *>(records);
    numSplines = kept;
    // The records just loaded contain the knot pointers of the session that saved them, which mean
    // nothing now. They must be replaced with this editor's slices before the loop below loads
    // knots through them.
    if (editMode && knotStorage)
        for (int i = 0; i < maxSplines; i++)
            splines[i].knots = knotStorage + i * maxKnots;
    // The knots follow all the records in the block, not just those kept, so the start is computed
    // from count rather than kept.
    uint8_t *knots = at + count * int(sizeof(EdSpline));
    uint8_t *end = *cursor + (b->size > 0 ? b->size : 0);
    // Outside edit mode the knots are used where they lie in the block, so alignment matters here.
    if (!editMode)
        knots = AlignKnotsInPlace(knots, end);
    for (int i = 0; i < kept; i++) {
        EdSpline &sp = splines[i];
        if (sp.numKnots > maxKnots) {
            ZO_ERROR("SplineEditor::Read : numKnots > maxKnots spline has been truncated");
            sp.numKnots = maxKnots;
        }
        // A negative count becomes 0, and one that runs past the end of the block is cut to the
        // whole knots left.
        if (sp.numKnots < 0 || sp.numKnots > int((end - knots) / int(sizeof(EdKnot))))
            sp.numKnots = sp.numKnots < 0 ? 0 : int((end - knots) / int(sizeof(EdKnot)));
        void *slot = sp.knots;
        LoadData(&slot, knots, sp.numKnots * int(sizeof(EdKnot)));
        sp.knots = static_cast<EdKnot *>(slot);
        knots += sp.numKnots * int(sizeof(EdKnot));
        // Points outside the array held now are none (the points block checks again).
        if (sp.firstPnt < 0 || sp.numPnts < 0 || sp.firstPnt > numPnts ||
            sp.numPnts > numPnts - sp.firstPnt)
            sp.firstPnt = sp.numPnts = 0;
    }
    *cursor += b->size;
}

void SplineEditor::ReadPoints(uint8_t **cursor) {
    const auto *b = reinterpret_cast<const OldBlock *>(*cursor);
    if (b->elementSize != int(sizeof(EdPnt)))
        ZoAssert(__FILE__, __LINE__, "ptr->metadata->size == sizeof(EdPnt)");
    // As in Read, the count is held to whole points inside the block; edit mode applies maxPnts as
    // well, because its array has a fixed size.
    const int room = b->size - int(sizeof(OldBlock));
    int count = b->count < 0 ? 0 : b->count;
    if (count > room / int(sizeof(EdPnt)))
        count = room > 0 ? room / int(sizeof(EdPnt)) : 0;
    if (editMode)
        count = Clamp(count, maxPnts, "points");
    void *slot = points;
    LoadData(&slot, *cursor + sizeof(OldBlock), count * int(sizeof(EdPnt)));
    points = static_cast<EdPnt *>(slot);
    numPnts = count;
    for (int i = 0; i < numSplines; i++)
        if (splines[i].firstPnt < 0 || splines[i].firstPnt > numPnts ||
            splines[i].numPnts > numPnts - splines[i].firstPnt)
            splines[i].firstPnt = splines[i].numPnts = 0;
    *cursor += b->size;
}

// The records are written as they are in memory, followed by the knots of spline 0, then those of
// spline 1 and so on with no separators. Splines of 3 and 5 knots give two records and then eight
// knots, and Read depends on that order to share them out again.
void SplineEditor::WriteBlock(ZoFileHandle file) {
    EdBeginBlock(file, FB_FENCESPLINES);
    // The element size of -1 marks a block of mixed contents and is the value Read checks for; the
    // points block gives its real element size.
    EdWriteMetadata(file, -1, numSplines, 0);
    ZoFileWrite(file, splines, int(sizeof(EdSpline)) * numSplines);
    for (int i = 0; i < numSplines; i++)
        ZoFileWrite(file, splines[i].knots, int(sizeof(EdKnot)) * splines[i].numKnots);
    EdEndBlock(file);
    EdBeginBlock(file, FB_FENCEPOINTS);
    EdWriteMetadata(file, int(sizeof(EdPnt)), numPnts, 0);
    ZoFileWrite(file, points, int(sizeof(EdPnt)) * numPnts);
    EdEndBlock(file);
}

namespace {
constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};

// Null when nothing is selected or the index is past the live splines. The callbacks that edit a
// field rely on this test.
EdSpline *SelectedSpline() {
    const int i = TheSplineSelection.spline;
    return i >= 0 && i < TheSplineEditor.numSplines ? &TheSplineEditor.splines[i] : nullptr;
}
void ChooseSpline(EduiMenu *, EduiItem *item, uint32_t) {
    TheSplineEditor.SelectSpline(int(intptr_t(item->id)));
}
void SplinesCb(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = eduiMenuCreate(160, 50, 300, 250, menu->font, EdLevelMenuClose, "Splines");
    if (!m)
        return;
    // The spline's index travels in the item's id pointer and ChooseSpline turns it back into a
    // number. Item 0 thus has a null id, which is valid here.
    for (int i = 0; i < TheSplineEditor.numSplines; i++)
        eduiMenuAddItem(m,
                        eduiItemCreateCommand(reinterpret_cast<void *>(intptr_t(i)), &kColours, 0,
                                              0, ChooseSpline, TheSplineEditor.splines[i].name));
    eduiMenuFitWidth(m, 5);
    eduiMenuOpen(menu, m);
}
void NameCb(EduiMenu *, EduiItem *item, uint32_t) {
    if (EdSpline *s = SelectedSpline())
        ZoStrNCpy(s->name, static_cast<EduiTextItem *>(item)->text, int(sizeof s->name));
}
void StepCb(EduiMenu *, EduiItem *item, uint32_t) {
    if (EdSpline *s = SelectedSpline())
        s->step = static_cast<EduiNumberItem *>(item)->value;
}
void HeightCb(EduiMenu *, EduiItem *item, uint32_t) {
    if (EdSpline *s = SelectedSpline())
        s->height = static_cast<EduiNumberItem *>(item)->value;
}
void KnotDataCb(EduiMenu *, EduiItem *item, uint32_t) {
    EdSpline *s = SelectedSpline();
    const int k = TheSplineSelection.knot;
    if (s && k >= 0 && k < s->numKnots)
        s->knots[k].data = int(static_cast<EduiNumberItem *>(item)->value);
}
// The cases follow the order of the labels array in AddMenuItems, whose index becomes the item id;
// a change to one needs the same change in the other.
void ActionCb(EduiMenu *, EduiItem *item, uint32_t) {
    SplineEditor &e = TheSplineEditor;
    const int cur = TheSplineSelection.spline;
    switch (intptr_t(item->id)) {
    case 0:
        e.ReverseSpline(cur);
        e.GenerateSpline(cur);
        break;
    case 1:
        e.DeleteCurrentSpline();
        break;
    case 2:
        e.autoGen ^= 1;
        edpickMark(item, e.autoGen & 1);
        break;
    case 3:
        e.GenerateSpline(cur);
        break;
    case 4:
        e.GenerateAll();
        break;
    // Smoothing moves the handles, so it has to run before the points are generated from them.
    case 5:
        e.SmoothSpline(cur);
        e.GenerateSpline(cur);
        break;
    case 6:
        for (int i = 0; i < e.numSplines; i++)
            e.SmoothSpline(i);
        e.GenerateAll();
        break;
    }
}
} // namespace

// Selects the first knot's position and takes the cursor and camera there. A spline without knots
// is still selected, but the view stays put.
void SplineEditor::SelectSpline(int index) {
    if (index < 0 || index >= numSplines)
        return;
    TheSplineSelection = {index, 0, 0};
    if (splines[index].numKnots > 0) {
        const VuVec &p = splines[index].knots[0].pos;
        TheEdLevel.cursor = p;
        edcamSetPosition(&p.x);
    }
}

// Looks for the nearest knot position or handle in the ground plane, ignoring height. The
// selection is replaced even on failure, when it ends up empty.
int SplineEditor::PickKnot(const VuVec &p) {
    TheSplineSelection = EdSplineSelection{};
    float best = 3.4028235e38f;
    EdSplineSelection found;
    for (int s = 0; s < numSplines; s++) {
        const EdSpline &sp = splines[s];
        for (int k = 0; k < sp.numKnots; k++) {
            const VuVec *v[3] = {&sp.knots[k].pos, &sp.knots[k].in, &sp.knots[k].out};
            for (int i = 0; i < 3; i++) {
                // The first knot's in handle and the last knot's out handle shape no segment, so
                // they cannot be picked.
                if ((i == 1 && k == 0) || (i == 2 && k == sp.numKnots - 1))
                    continue;
                const float dx = v[i]->x - p.x, dz = v[i]->z - p.z, d = dx * dx + dz * dz;
                // Strictly less, so the first candidate wins a tie: a position is preferred to its
                // own handles when they lie on the same spot.
                if (d < best) {
                    best = d;
                    found = {s, k, i};
                }
            }
        }
    }
    // Distances are compared as squares. With a cursor radius of 2, a knot 1 away in both x and z
    // gives 2 against 4 and is picked.
    const float r = TheEdLevel.settings.cursorRadius;
    if (found.spline < 0 || best > r * r)
        return 0;
    TheSplineSelection = found;
    return 1;
}

void SplineEditor::AddMenuItems(EduiMenu *menu) {
    eduiMenuAddItem(menu, eduiItemCreateCommand(nullptr, &kColours, 0, 0, SplinesCb, "Splines.."));
    // Without a selected spline the menu offers just the list to choose from.
    EdSpline *s = SelectedSpline();
    if (!s)
        return;
    if (auto *t = static_cast<EduiTextItem *>(
            eduiItemCreateText(nullptr, &kColours, NameCb, "Spline Name"))) {
        snprintf(t->text, sizeof t->text, "%s", s->name);
        t->textFlags |= EDUI_TEXT_COPY_PASTE;
        // One less than the 32 characters of the name, leaving room for the terminating zero.
        t->maxLength = 31;
        eduiMenuAddItem(menu, t);
    }
    if (EduiItem *f = eduiItemCreateFloat(nullptr, &kColours, 0, StepCb, "Spline Step", 0.0f, 50.0f,
                                          s->step)) {
        eduiItemSetStep(f, 0.001f);
        eduiMenuAddItem(menu, f);
    }
    if (EduiItem *f = eduiItemCreateFloat(nullptr, &kColours, 0, HeightCb, "Spline Height", 0.0f,
                                          50.0f, s->height)) {
        eduiItemSetStep(f, 0.001f);
        eduiMenuAddItem(menu, f);
    }
    const char *labels[] = {"Reverse",      "Delete",        "Auto Gen Pnts", "Gen Spline Pnts",
                            "Gen All Pnts", "Smooth Spline", "Smooth All"};
    for (int i = 0; i < 7; i++) {
        void *id = reinterpret_cast<void *>(intptr_t(i));
        eduiMenuAddItem(
            menu, i == 2 ? eduiItemCreateChoice(id, &kColours, autoGen & 1, 0, ActionCb, labels[i])
                         : eduiItemCreateCommand(id, &kColours, 0, 0, ActionCb, labels[i]));
    }
    const int k = TheSplineSelection.knot;
    if (k >= 0 && k < s->numKnots)
        eduiMenuAddItem(menu, eduiItemCreateInt(nullptr, &kColours, 0, KnotDataCb, 0, 100,
                                                s->knots[k].data, "Knot Data"));
}

namespace {
// The numbering is the one PickKnot stores in the selection: 0 for the position, 1 for in, 2 for
// out.
VuVec *Vector(EdKnot &k, int v) {
    return v == 0 ? &k.pos : v == 1 ? &k.in : &k.out;
}
void MoveCursor(const VuVec &p, float lift) {
    TheEdLevel.cursor = VuVec{p.x, p.y + lift, p.z, 1.0f};
    edcamSetPosition(&TheEdLevel.cursor.x);
}
// The ground height below p, when there is ground.
bool Ground(const VuVec &p, float *h) {
    *h = EdGetGroundHeight(ZoVec{p.x, p.y, p.z}, 0, 0.0f, 100.0f);
    return *h < kNoGround;
}
// Snapping here puts the vector on the ground itself, without the spline's height that
// SplineEditor::Snap adds.
void Shift(VuVec *v, const VuVec &d, bool snap) {
    v->x += d.x;
    v->y += d.y;
    v->z += d.z;
    float g;
    if (snap && Ground(*v, &g))
        v->y = g;
}
} // namespace

// Handles one frame of input in a fixed order: choose a spline or knot, ground the cursor, pick,
// drag, insert, delete, regenerate. Later steps use the selection left by earlier ones, so the
// spline pointer is fetched again after steps that may change it.
void SplineEditor::Update(EdInput *input) {
    EdSplineSelection &sel = TheSplineSelection;
    const uint32_t pressed = input->pressed, held = input->held;
    if (numSplines > 0) {
        if (pressed & (ZOPAD_UP | ZOPAD_DOWN)) {
            const int n = numSplines;
            // Adding n - 1 steps back without a negative remainder: of four splines, down from 0
            // gives 3 and up from 3 gives 0. With nothing selected, up starts at the first and
            // down at the last.
            int next = pressed & ZOPAD_UP ? (sel.spline < 0 ? 0 : (sel.spline + 1) % n)
                                          : (sel.spline < 0 ? n - 1 : (sel.spline + n - 1) % n);
            const EdSpline &sp = splines[next];
            const int k = sel.knot >= 0 && sel.knot < sp.numKnots ? sel.knot : 0;
            if (sp.numKnots > 0)
                MoveCursor(sp.knots[k].pos, 0);
            sel.spline = next;
            sel.knot = 0;
        }
        if (pressed & (ZOPAD_RIGHT | ZOPAD_LEFT)) {
            if (sel.spline < 0)
                sel.spline = 0;
            const EdSpline &sp = splines[sel.spline];
            if (sp.numKnots > 0) {
                const int n = sp.numKnots;
                sel.knot = pressed & ZOPAD_RIGHT ? (sel.knot < 0 ? 0 : (sel.knot + 1) % n)
                                                 : (sel.knot < 0 ? n - 1 : (sel.knot + n - 1) % n);
                MoveCursor(sp.knots[sel.knot].pos, 0);
            }
        }
    }
    // With snapping on, this copy stays at ground level while the visible cursor is raised by 0.1,
    // so the lift does not get into the knots.
    VuVec work = TheEdLevel.cursor;
    const bool snap = TheEdLevel.settings.snapTerrain & 1;
    float g;
    if (snap && Ground(TheEdLevel.cursor, &g)) {
        work.y = g;
        MoveCursor(VuVec{work.x, g, work.z, 1.0f}, 0.1f);
    }
    if (pressed & (ZOPAD_CROSS | ZOPAD_SQUARE)) {
        if (PickKnot(work)) {
            // After a pick the working point jumps to the picked vector. The drag below then
            // starts with a zero offset, and the knot does not leap to the cursor in the frame it
            // is grabbed.
            work = *Vector(splines[sel.spline].knots[sel.knot], sel.vector);
            MoveCursor(work, 0.1f);
        }
    }
    EdSpline *sp = sel.spline >= 0 && sel.spline < numSplines ? &splines[sel.spline] : nullptr;
    if (sp && sel.knot >= 0 && sel.knot < sp->numKnots && sel.vector >= 0 && (held & ZOPAD_CROSS)) {
        EdKnot &kn = sp->knots[sel.knot];
        VuVec *picked = Vector(kn, sel.vector);
        // Taken as a value before anything moves, because the picked vector is itself among those
        // shifted below.
        const VuVec d{work.x - picked->x, work.y - picked->y, work.z - picked->z, 0};
        // Holding up as well moves the whole spline. Otherwise a position takes its two handles
        // along, and a handle moves by itself.
        if (held & ZOPAD_UP) {
            for (int k = 0; k < sp->numKnots; k++)
                for (int v = 0; v < 3; v++)
                    Shift(Vector(sp->knots[k], v), d, snap);
        } else if (sel.vector == 0) {
            for (int v = 0; v < 3; v++)
                Shift(Vector(kn, v), d, snap);
        } else {
            *picked = work;
        }
    }
    if (pressed & ZOPAD_CIRCLE) {
        // The new knot goes in front of the selected one and takes over its index. On a fresh
        // spline no knot is selected, so index 0 is used each time: placing A, B and C one after
        // another stores them as C, B, A.
        if (sel.spline >= 0 || CreateSpline())
            AddPoint(sel.spline, sel.knot < 0 ? 0 : sel.knot, work);
    }
    sp = sel.spline >= 0 && sel.spline < numSplines ? &splines[sel.spline] : nullptr;
    // Removes the whole knot whichever of its vectors is selected. The spline stays selected
    // without a knot, unless that was its last one, in which case the spline goes too.
    if ((pressed & ZOPAD_TRIANGLE) && sp && sel.knot >= 0 && sel.knot < sp->numKnots &&
        sel.vector >= 0) {
        memmove(&sp->knots[sel.knot], &sp->knots[sel.knot + 1],
                sizeof(EdKnot) * size_t(sp->numKnots - sel.knot - 1));
        sp->numKnots--;
        sel.knot = sel.vector = -1;
        if (!sp->numKnots) {
            DeleteSpline(sel.spline);
            sel.spline = -1;
        }
    }
    const bool regenerate = autoGen & 1;
    // Points are rebuilt when the button is let go, not in every frame of a drag. The selection is
    // tested again because a deletion may have cleared it.
    if ((input->released & (ZOPAD_TRIANGLE | ZOPAD_CIRCLE | ZOPAD_CROSS)) && regenerate &&
        sel.spline >= 0 && sel.spline < numSplines)
        GenerateSpline(sel.spline);
}

namespace {
constexpr float kLift = 0.1f;
constexpr uint32_t kBand = 0x60000000, kBody = 0x60808080; // colours: not a VIF code
constexpr uint32_t kGreen = 0x80008000, kBlue = 0x80800000, kRed = 0x80000080, kYellow = 0x80008080,
                   kGrey = 0x80808080, kWhite = 0xffffffff;

ZoVec Lifted(const VuVec &v) {
    return ZoVec{v.x, v.y + kLift, v.z};
}
float Dist2(const ZoVec &a, const ZoVec &b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
// Split until each chord is short against its distance from the eye.
void DrawBezier(const VuVec c[4], uint32_t colour, int depth) {
    const ZoVec eye = ZoViewerPos, a = Lifted(c[0]), b = Lifted(c[3]);
    // Both sides of the comparison are squared. Seen from 10 away, chords longer than about 0.32
    // are split; the floor of 5.5 stops chords close to the eye from being split ever finer.
    float m = std::min(Dist2(eye, a), Dist2(eye, b));
    m = m < 5.5f ? 5.5f : m;
    if (Dist2(a, b) > 0.001f * m && depth < 16) {
        VuVec first[4], second[4];
        Split(c, 0.5f, first, second);
        DrawBezier(first, colour, depth + 1);
        DrawBezier(second, colour, depth + 1);
        return;
    }
    ZoPrimVtx v[2] = {};
    v[0].x = a.x, v[0].y = a.y, v[0].z = a.z, v[0].w = 1.0f, v[0].colour = colour;
    v[1].x = b.x, v[1].y = b.y, v[1].z = b.z, v[1].w = 1.0f, v[1].colour = colour;
    ZoRndrLine3D(v, nullptr, nullptr);
}
} // namespace

// The selected spline shows its knots, curve and generated points; the others are drawn as
// straight grey lines between knots, whatever their step.
void SplineEditor::DrawSpline(int si, bool selected) {
    const EdSpline &s = splines[si];
    const bool handles = s.step >= 0.1f;
    for (int k = 0; k < s.numKnots && selected; k++) {
        const EdKnot &kn = s.knots[k];
        EdDrawCircle(Lifted(kn.pos), kGreen, 0.2f);
        if (handles && k > 0)
            EdDrawCircle(Lifted(kn.in), kBlue, 0.2f);
        if (handles && k < s.numKnots - 1)
            EdDrawCircle(Lifted(kn.out), kRed, 0.2f);
    }
    // Marks the start of the spline with a colour drawn at random on each call.
    if (s.numKnots > 0)
        EdDrawAxisCross(Lifted(s.knots[0].pos), uint32_t(ZoRandInt()), 0.5f);
    for (int k = 0; k + 1 < s.numKnots; k++) {
        if (handles && selected) {
            VuVec c[4];
            Segment(s, k, c);
            DrawBezier(c, kYellow, 0);
        } else {
            EdDrawLine(Lifted(s.knots[k].pos), Lifted(s.knots[k + 1].pos),
                       selected ? kYellow : kGrey);
        }
    }
    if (!selected || !points)
        return;
    for (int i = 0; i < s.numPnts; i++) {
        const int p = s.firstPnt + i;
        // Guards the lookup for a range that reaches outside the points now held.
        if (p >= 0 && p < numPnts)
            EdDrawAxisCross(Lifted(points[p].pos), kWhite, 0.5f);
    }
}

void SplineEditor::Draw() {
    for (int i = 0; i < numSplines && splines; i++)
        DrawSpline(i, i == TheSplineSelection.spline);
    DrawInfo(TheSplineSelection.spline, TheSplineSelection.knot);
}

void SplineEditor::DrawInfo(int current, int knot) {
    const EdSpline *s = current >= 0 && current < numSplines ? &splines[current] : nullptr;
    ZoQFntPushMode(2);
    ZoQFntPushCoordMode(1);
    ZoQFntSetScale(nullptr, 1.0f, 1.0f);
    const int h = int(ZoQFntGetHeight(nullptr));
    ZoRndr2DRect(7200, 2160, 2720, h, kBand, EdLevelMaterial(0));
    ZoRndr2DRect(7200, 2160 + h, 2720, 6 * h, kBody, EdLevelMaterial(0));
    const int y = int(ZoQFntGetBaseline(nullptr) + 2160.0f);
    ZoQFntSetColour(nullptr, 0x80808080);
    ZoQFntPrintf(nullptr, 7200, y, 0, "Spline Editor");
    ZoQFntSetColour(nullptr, 0x80000000);
    ZoQFntPrintf(nullptr, 7200, y + h, 0, "Name %s", s ? s->name : "");
    // Shows the selected index, the number in use and the limit; the index is -1 when nothing is
    // selected. The knots row follows the same pattern.
    ZoQFntPrintf(nullptr, 7200, y + 2 * h, 0, "Splines %d/%d/%d", current, int(numSplines),
                 int(maxSplines));
    ZoQFntPrintf(nullptr, 7200, y + 3 * h, 0, "Knots %d/%d/%d", knot, s ? int(s->numKnots) : 0,
                 int(maxKnots));
    // The knot data row appears when a knot is selected; without it the cursor position moves up
    // into its place.
    int line = 4;
    if (s && knot >= 0 && knot < s->numKnots)
        ZoQFntPrintf(nullptr, 7200, y + line++ * h, 0, "Knot Data %d", int(s->knots[knot].data));
    const VuVec &c = TheEdLevel.cursor;
    ZoQFntPrintf(nullptr, 7200, y + line * h, 0, "(%2.2f,%2.2f,%2.2f)", double(c.x), double(c.y),
                 double(c.z));
    // The modes are popped in the reverse order of the pushes above, so text drawn later gets its
    // own settings back.
    ZoQFntPopCoordMode();
    ZoQFntPopMode();
}
