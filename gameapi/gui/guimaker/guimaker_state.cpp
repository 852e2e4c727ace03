// The library's one reset: its modules' resets, in a fixed order.
#include "gameapi/gui/guimaker/guimaker_state.h"

#include "gameapi/gui/guimaker/guimaker.h"

void GuiMakerStateReset() {
    GUIMakerReset();
}

const FrameworkServices GuiMakerServices = {.library = FWLIB_GUIMAKER, .reset = GuiMakerStateReset};
