#pragma once
// Error and log reporting. A report is two calls in one expression: a prolog
// records the source file's base name and line and returns the level's
// reporter, which is called at once with a printf-style message:
//     ZO_WARNING("bad size %d", n);
// ZoError stops the program (it returns only when a debugger resumes it).
#include <cstdint>

#define ZO_PRINTF(f, a) __attribute__((format(printf, f, a)))

typedef void (*ZoReporter)(const char *format, ...) ZO_PRINTF(1, 2);
typedef void (*ZoReporterTTY)(int channel, const char *format, ...) ZO_PRINTF(2, 3);
typedef void (*ZoReportHook)(const char *line);

ZoReporter ZoErrorProlog(const char *file, int line);
ZoReporter ZoWarningProlog(const char *file, int line);
ZoReporter ZoDebugMsgProlog(const char *file, int line);
ZoReporterTTY ZoDebugMsgTTYProlog(const char *file, int line);

void ZoError(const char *format, ...) ZO_PRINTF(1, 2);
void ZoWarning(const char *format, ...) ZO_PRINTF(1, 2);
void ZoDebugMsg(const char *format, ...) ZO_PRINTF(1, 2);
void ZoDebugMsgTTY(int channel, const char *format, ...) ZO_PRINTF(2, 3);

// Failed assertion: prints the whole file text, sets status bit 1 and traps.
void ZoAssert(const char *file, int line, const char *expression);

// The plain console print: the text as formatted, without a head or a line
// end of its own; cut at 511 characters.
void ZoConsolePrintf(const char *format, ...) ZO_PRINTF(1, 2);
// A progress line, shown in place of the last one on the host's terminal and
// nowhere else.
void ZoConsoleStatusf(const char *format, ...) ZO_PRINTF(1, 2);

void ZoTTYPrintf(int channel, const char *format, ...) ZO_PRINTF(2, 3); // text + line end, no head
void ZoTTYOutput(int channel, const char *format, ...) ZO_PRINTF(2, 3); // straight into the packet
void ZoTTYOpenChannels();
void ZoTTYChannelHandler(int event, int param, void *record);
void ZoDebugMsgSetFilter(const char *text); // null: no filter; at most 31 characters kept
void ZoDebugPoll(const char *text);         // does nothing

// Switches (see the reporting module for their meaning).
extern int &ZoDebugLogToFile;     // 0: debug messages go to the console; else appended to "zo2.err"
extern int &ZoDebugConsoleOutput; // 1: reports are printed; 0: composed and dropped
extern int &ZoDebugMsgDisabled;
extern int &ZoDebugMsgQuiet;
extern char (&ZoDebugMsgFilter)[32];
extern ZoReportHook &ZoErrorHook, &ZoWarningHook, &ZoDebugMsgHook; // receive each printed line
extern uint32_t &ZoErrorStatus; // 1: failed assertion, 2: fatal error

constexpr uint32_t ZOERROR_STATUS_ASSERT = 1;
constexpr uint32_t ZOERROR_STATUS_FATAL = 2;
constexpr int ZOTTY_CHANNELS = 10;

// The caller's position is the point of these macros.
#define ZO_ERROR ZoErrorProlog(__FILE__, __LINE__)
#define ZO_WARNING ZoWarningProlog(__FILE__, __LINE__)
#define ZO_DEBUGMSG ZoDebugMsgProlog(__FILE__, __LINE__)
#define ZO_DEBUGMSGTTY ZoDebugMsgTTYProlog(__FILE__, __LINE__)
