#pragma once
// Test and benchmark programs link every engine library and register them
// all, as the program does before the hardware start-up.
#include "ps2api.h"
#include "zoapi.h"
#include "zogamelib.h"
#include "zomath.h"
#include "zonet.h"
#include "zorndr.h"
#include "zosound.h"

namespace zotest {

inline void RegisterEngineServices() {
    const ZoServices *all[] = {&ZoCoreServices,  &ZoNetServices, &ZoMathServices,
                               &ZoPs2Services,   &Zo3dServices,  &ZoGameLibServices,
                               &ZoSound3Services};
    for (const ZoServices *s : all)
        ZoServicesRegister(s);
}

} // namespace zotest
