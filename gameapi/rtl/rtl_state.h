#pragma once
// The lighting library's modules back to their program-start state: the
// lights and burnsets, the light editor and its colour picker.
#include "gameapi/support/framework.h"

void RtlStateReset();
extern const FrameworkServices RtlServices;
