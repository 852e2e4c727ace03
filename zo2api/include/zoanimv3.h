#pragma once
// V3 animation decoding: uniformly spaced samples, quantised and packed four
// to a row (code 6: 8-bit bases and 6-bit fractions in 4 bytes; code 7: 16-bit
// bases and 12-bit fractions in 8 bytes; code 8: four constant-table indices),
// and constants (codes 16 and up). Loaders refuse other codes below 16 and
// packed channels in a group the node's presence byte leaves out, so every
// decoder steps over a packed channel by its own row width; code 6 and 7
// channels own one scale and offset pair each, code 8 channels none.
#include <cstdint>

#include "zoanim.h"

struct ZoAnimBuffer;
struct VuMtx;

// Row widths of the packed codes 0 to 8.
constexpr uint8_t ZOANIMV3_ROW_WIDTH[9] = {3, 4, 4, 3, 4, 3, 4, 8, 4};

// Set while the cut-scene player jumps an instance to its end.
extern uint8_t &ZoAnimEndJumpFlag;

// Nodes first to first + count - 1 (never past the data's last) into the
// buffer's values and flag bytes at 0-based time. Channels per node below 9
// decode nothing.
void ZoAnimV3DecodeSet(const ZoAnimV3 *data, ZoAnimBuffer *buffer, int count, int first,
                       float time);
// Blends them into what the buffer holds by weight; root (x, y, -z of node
// 0's translation) when first is 0 and root is given.
void ZoAnimV3DecodeBlend(const ZoAnimV3 *data, ZoAnimBuffer *buffer, int count, int first,
                         float *root, float time, float weight);
// One node's channels into out (one float per channel); with a channel list
// (ascending signed bytes, ended by one naming no later channel) only those.
void ZoAnimV3EvalNodeChannels(const ZoAnimV3 *data, float *out, int node, const int8_t *list,
                              float time);
// A code-7 channel's value at sample k of the row, fraction frac.
float ZoAnimV3Decode16(const uint8_t *row, int k, int stride, const float *pair, float frac);
// The node's matrix at 1-based time.
void ZoAnimV3NodeMatrix(const ZoAnimV3 *data, int node, VuMtx *out, float time);
// The node's channels at 1-based time in the default buffer's values (null
// when they do not fit there).
float *ZoAnimV3EvalNode(const ZoAnimV3 *data, int node, const int8_t *list, float time);
// A scene object's matrix from old-format or V3 data (identity for a node
// the data does not hold).
void ZoAnimNodeMatrix(const void *anim, int node, VuMtx *out, float time);
// Whether the data's tables, rows, pairs and constants lie in [lo, hi).
bool ZoAnimV3Check(const ZoAnimV3 *data, const void *lo, const void *hi);
