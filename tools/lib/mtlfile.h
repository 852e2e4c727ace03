#pragma once
// Compact material records: 84 bytes {3 colour floats, alpha, 5 parameter
// words, texture id (-1 none), sort level, LOD bias and shift deltas, U/V
// animation kinds, effect type, draw kind, U and V offset and speed, bits
// 32-63 of the attribute word, the second attribute word, 3 spare words};
// the second version adds a context word and a spare word (92 bytes).
#include <cstdint>
#include <vector>

namespace zotools {

struct MtlRecord {
    float colour[3] = {1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
    uint32_t p[5] = {};
    int32_t texture = -1;
    int16_t sortLevel = 32767;
    int16_t lodBiasDelta = 0;
    int8_t lodShiftDelta = 0;
    uint8_t uvAnim = 0, effectType = 0, drawKind = 0;
    float uv[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // U, V offsets; U, V speeds
    uint32_t attrBits = 0, attr2Bits = 0;
    int32_t context = 0; // version 2 only
};

std::vector<uint8_t> MtlFile(const MtlRecord &record, int version);

} // namespace zotools
