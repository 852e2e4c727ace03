#pragma once
// HTML debug log: one buffered writer of printf-style text, coloured headings
// and a separator bar into a file the caller opens and closes. Text is kept
// until more than 3072 bytes are pending; one piece of text beyond what the
// 4096-byte buffer still holds is cut short.
#include "zoerror.h"
#include "zofile.h"

void ZoHtmlLogSetFile(ZoFileHandle handle); // 0: writes go to the file layer as handle 0
void ZoHtmlLogPrintf(const char *format, ...) ZO_PRINTF(1, 2); // null or empty: "unknown"
void ZoHtmlLogHeading1(const char *format, ...) ZO_PRINTF(1, 2);
void ZoHtmlLogHeading2(const char *format, ...) ZO_PRINTF(1, 2);
void ZoHtmlLogHeading3(const char *format, ...) ZO_PRINTF(1, 2);
void ZoHtmlLogRedBar();
void ZoHtmlLogFlush(int force); // 0: only past the threshold
void ZoHtmlLogClose();          // writes out and forgets the handle; the file stays open
