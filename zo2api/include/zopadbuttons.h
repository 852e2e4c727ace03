#pragma once
// The pad library's button bits, as the pad record's held, last, pressed and
// released words hold them (1 = down). Every reader of those words uses these.
#include <cstdint>

constexpr uint32_t ZOPAD_L2 = 0x1;
constexpr uint32_t ZOPAD_R2 = 0x2;
constexpr uint32_t ZOPAD_L1 = 0x4;
constexpr uint32_t ZOPAD_R1 = 0x8;
constexpr uint32_t ZOPAD_TRIANGLE = 0x10;
constexpr uint32_t ZOPAD_CIRCLE = 0x20;
constexpr uint32_t ZOPAD_CROSS = 0x40;
constexpr uint32_t ZOPAD_SQUARE = 0x80;
constexpr uint32_t ZOPAD_SELECT = 0x100;
constexpr uint32_t ZOPAD_L3 = 0x200;
constexpr uint32_t ZOPAD_R3 = 0x400;
constexpr uint32_t ZOPAD_START = 0x800;
constexpr uint32_t ZOPAD_UP = 0x1000;
constexpr uint32_t ZOPAD_RIGHT = 0x2000;
constexpr uint32_t ZOPAD_DOWN = 0x4000;
constexpr uint32_t ZOPAD_LEFT = 0x8000;
constexpr uint32_t ZOPAD_ALL_BUTTONS = 0xFFFF; // the sixteen above
