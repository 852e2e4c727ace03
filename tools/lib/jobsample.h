#pragma once
// The sample level's level-editor file (".job"): an editor-placed copy of
// the scene's start special, a Shootable made of it, and one spline on
// which pickups are placed.
#include <cstdint>
#include <string>
#include <vector>

#include "jobfile.h"

namespace zotools {

struct JobKnot {
    float pos[3], in[3], out[3];
    int32_t data;
};
struct JobSpline {
    std::string name;
    std::vector<JobKnot> knots;
    float step = 0; // below 0.1: one point per knot
    float height = 0.5f;
};
// The spline editor's "Splines" block, with one generated point per knot.
void WriteJobSplines(JobStream &s, const std::vector<JobSpline> &splines);

std::vector<uint8_t> SampleLevelJob();

} // namespace zotools
