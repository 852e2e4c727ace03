#pragma once
// Writer of trigger files: a 16-byte header, the 52-byte trigger table,
// the volume lists, the volumes' data and the names. Every pointer word is
// the chosen base plus its target's offset, as the loader expects.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

struct TriggerVolumeDesc {
    int32_t kind = 1; // 1 sphere, 2 box, 3 cylinder
    std::vector<float> data;
};

struct TriggerDesc {
    std::string name;
    int32_t kind = 1; // 0 immediate, 1 volume, 2 hit count
    int16_t threshold = 0;
    uint8_t enable = 255;
    uint32_t flags = 0;
    float radius = 0;
    std::array<float, 3> boxMin{-1e6f, -1e6f, -1e6f}, boxMax{1e6f, 1e6f, 1e6f};
    int16_t instance = -1; // -1: a world trigger
    std::vector<TriggerVolumeDesc> volumes;
};

struct TriggerFileDesc {
    int32_t version = 1;
    uint32_t base = 0x00100000;
    bool table = true; // false: a table pointer of 0
    std::vector<TriggerDesc> triggers;
};

std::vector<uint8_t> WriteTriggerFile(const TriggerFileDesc &file);

TriggerVolumeDesc TriggerSphere(float x, float y, float z, float radius);
TriggerVolumeDesc TriggerCylinder(float x, float y, float z, float height, float radius);
// An axis-aligned box: the matrix moves the centre to the origin.
TriggerVolumeDesc TriggerBox(std::array<float, 3> min, std::array<float, 3> max);

// Offsets of a written file's parts, for tests that corrupt them.
constexpr uint32_t kTriggerHeader = 16, kTriggerRecord = 52;

} // namespace zotools
