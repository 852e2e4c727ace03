#pragma once
// The HTML debug log's state: its file and its buffer.
#include "zofile.h"

constexpr int ZOHTML_BUFFER_SIZE = 4096;

struct ZoHtmlState {
    ZoFileHandle logFile = 0;
    char buffer[ZOHTML_BUFFER_SIZE] = {};
    char *writePos = buffer; // inside buffer, always leaving room for the terminator
};
extern ZoHtmlState ZoHtmlData;
void ZoHtmlModuleReset(); // the start state: no file, the buffer empty
