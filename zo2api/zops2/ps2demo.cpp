// The demo-disc launcher interface, as the console provides it.
#include "ps2demo.h"

#include "platform/api.h"

void ZoDemoStart(int argc, char **argv, uint16_t *const values[ZODEMO_PARAMS]) {
    hw::launcher::Start(argc, argv, values);
}

void ZoDemoEnd(int reason) {
    hw::launcher::End(reason);
}

void ZoDemoExit(int status) {
    hw::Exit(status);
}
