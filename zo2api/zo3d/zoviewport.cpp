// The viewport's screen window.
#include "zoviewport.h"

ZoScreenWindow ZoViewportWindow = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};

void ZoViewportSetWindow(const ZoScreenWindow &window) {
    ZoViewportWindow = window;
}

void ZoViewportResetWindow() {
    ZoViewportWindow = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}
