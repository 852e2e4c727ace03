#pragma once
// Test and benchmark programs link every engine library and register them
// all, as the program does before the hardware start-up.
#include "ps2api.h"
#include "zoapi.h"
#include "zomath.h"
#include "zonet.h"
#include "zorndr.h"
#include "zosound.h"

namespace zotest {

inline void RegisterEngineServices() {
    ZoServicesRegister(&ZoCoreServices);
    ZoServicesRegister(&ZoMathServices);
    ZoServicesRegister(&ZoPs2Services);
    ZoServicesRegister(&ZoNetServices);
    ZoServicesRegister(&Zo3dServices);
    ZoServicesRegister(&ZoSound3Services);
}

} // namespace zotest
