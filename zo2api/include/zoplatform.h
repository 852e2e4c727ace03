#pragma once
// The name of the platform the engine runs on, as file names carry it.
constexpr const char ZoPlatformName[] = "PS2";
