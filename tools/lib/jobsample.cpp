/*
 * Assembles a small level-editor file through one JobStream, from the top-level settings down to
 * the class editor and the spline editor. The class editor block lists types, then classes, then
 * one object list per class in the same order. Objects carry bare values without names, so their
 * writes must follow the member order declared for their class.
 */
#include "jobsample.h"

#include "samplelevel.h"

namespace zotools {

// The total point count precedes the splines, so it is summed beforehand. Each spline also stores
// the index of its first point in the shared list: with splines of two and three knots these are 0
// and 2.
void WriteJobSplines(JobStream &s, const std::vector<JobSpline> &splines) {
    int32_t points = 0;
    for (const JobSpline &sp : splines)
        points += int32_t(sp.knots.size());
    s.Begin("Splines").Int(int32_t(splines.size())).Int(points).Int(1);
    int32_t first = 0;
    for (const JobSpline &sp : splines) {
        s.Begin("Spline").String(sp.name).Int(int32_t(sp.knots.size())).Int(first);
        s.Int(int32_t(sp.knots.size())).Float(sp.step).Int(0).Float(sp.height);
        for (const JobKnot &k : sp.knots) {
            for (const float *v : {k.pos, k.in, k.out})
                s.Float(v[0]).Float(v[1]).Float(v[2]);
            s.Int(k.data);
        }
        s.End();
        first += int32_t(sp.knots.size());
    }
    // Same spline and knot order as above, or the stored first indices would select wrong points.
    s.Begin("Points");
    for (const JobSpline &sp : splines)
        for (const JobKnot &k : sp.knots)
            s.Float(k.pos[0]).Float(k.pos[1]).Float(k.pos[2]).Int(0);
    s.End();
    s.End();
}

namespace {
// The live registry's base types, in its order.
const std::vector<std::pair<std::string, int32_t>> kTypes = {
    {"Char", 1},   {"Short", 2}, {"Int", 4},     {"Float", 4},      {"VuVec", 16},
    {"VuMtx", 64}, {"Enum", 4},  {"String", -1}, {"ZoHSpecial", 12}};
// Positions in kTypes, written as member type ids; a change of order there must be repeated here.
enum { kInt = 2, kFloat = 3, kVuVec = 4, kVuMtx = 5, kString = 7, kSpecial = 8 };

// A straight knot with its handles a tenth of the way to its neighbours.
JobKnot Knot(float x, float y, float z, float dx, float dz, int32_t data) {
    // Knot(1.2, 1, 0, 0.08, 0.01, 1) has its handles at (1.12, 1, -0.01) and (1.28, 1, 0.01).
    return {{x, y, z}, {x - dx, y, z - dz}, {x + dx, y, z + dz}, data};
}
} // namespace

std::vector<uint8_t> SampleLevelJob() {
    JobStream s(3);
    s.Begin("FileInfo").Int(0).End();
    s.Begin("Settings").Float(1.0f).Int(1).End();
    s.Begin("Editors").Int(2);
    s.Begin("Class Editor");
    WriteJobTypes(s, kTypes);
    WriteJobClasses(
        s,
        {{"SpecialObject",
          {{kVuMtx, "Pos", 0, 0, 1}, {kSpecial, "Object", 0, 0, 0}, {kString, "Name", 0, 32, 4}}},
         {"Shootable",
          {{kVuVec, "Pos", 0, 0, 1},
           {kString, "Name", 0, 32, 4},
           {kString, "Message", 0, 32, 0},
           {kFloat, "Message Val", 0, 0, 0},
           {kInt, "InitialHits", 0, 0, 0},
           {kString, "SpecialObject0", 0, 32, 0},
           {kFloat, "Collision Radius", 0, 0, 2},
           {kFloat, "ColRadius Y Scale", 0, 0, 0x10},
           {kInt, "ShootAttribs", 0, 0, 0},
           {kInt, "Vulnerability", 0, 0, 0}}}});
    // A copy of the start special, beside the walk.
    const float at[3] = {-2.0f, 0.0f, 4.0f};
    s.Begin("ObjectList").Int(1).Begin("Object");
    // An identity matrix with the position in the first three places of its last row.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            s.Float(r == 3 && c < 3 ? at[c] : (r == c ? 1.0f : 0.0f));
    s.String(kSampleLevelStart).String("ShootPart");
    s.End().End();
    s.Begin("ObjectList").Int(1).Begin("Object");
    s.Float(at[0]).Float(at[1]).Float(at[2]);
    // The last string repeats the name given to the copy above, which ties the target to it;
    // change both together.
    s.String("SampleTarget").String("PartHit").Float(1.0f).Int(3).String("ShootPart");
    s.Float(1.5f).Float(1.0f).Int(0x300).Int(0x7f);
    s.End().End();
    s.End(); // Class Editor
    // WriteJobSplines opens a block of the same name inside this one, so two Ends are needed in
    // all.
    s.Begin("Splines");
    // Pickups line the level's "Kelo" splines, editor splines too: two pieces
    // on the hero's walk.
    WriteJobSplines(s, {{"KeloEditorRail",
                         {Knot(1.2f, 1, 0, 0.08f, 0.01f, 1), Knot(2.0f, 1, 0.1f, 0.08f, 0.01f, 2)},
                         0.0f,
                         0.5f}});
    s.End(); // Splines
    s.End(); // Editors
    return s.bytes();
}

} // namespace zotools
