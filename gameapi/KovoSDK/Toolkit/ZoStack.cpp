#include "gameapi/KovoSDK/Toolkit/ZoStack.h"

#include "zoerror.h"

// The reports name the stack's own source and lines, wherever it is used.
void ZoStackOverflow() {
    ZoErrorProlog("gameapi/KovoSDK/Toolkit/ZoStack", 19)("Stack Overflow");
}

void ZoStackUnderflow() {
    ZoErrorProlog("gameapi/KovoSDK/Toolkit/ZoStack", 25)("Stack Underflow");
}
