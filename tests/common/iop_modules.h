#pragma once
// The sub-processor modules of the engine's start-up, written where its
// loader looks last ("host0:/usr/local/sce/iop/modules/"), so that a test
// that opens a pad finds them.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/machine.h"

namespace zotest {

inline const char *const kIopModules[] = {"SIO2MAN.IRX", "PADMAN.IRX", "MCMAN.IRX",
                                          "MCSERV.IRX",  "LIBSD.IRX",  "SDRDRV.IRX"};

inline void WriteIopModules() {
    const std::filesystem::path dir =
        std::filesystem::path(hw::Current()->hostfs.Root()) / "usr/local/sce/iop/modules";
    std::filesystem::create_directories(dir);
    for (const char *name : kIopModules)
        std::ofstream(dir / name, std::ios::binary);
}

} // namespace zotest
