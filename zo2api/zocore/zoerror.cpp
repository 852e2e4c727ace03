// Error and log reporting. Prologs record one shared position (base name and
// line) that the reporter called next prints. Errors and warnings go to the
// console only; debug messages go to the console or, with the log switch on,
// are appended to "zo2.err", which the first report of any level creates or
// empties. Debug messages run inside the lock hooks, so the background thread
// may report too; errors and warnings take no lock.
#include "zoerror.h"
#include "zoerror_local.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/api.h"
#include "zofile.h"
#include "zothread.h"

ZoErrorState zoerror;
int &ZoDebugLogToFile = zoerror.debugLogToFile;
int &ZoDebugConsoleOutput = zoerror.debugConsoleOutput;
int &ZoDebugMsgDisabled = zoerror.debugMsgDisabled;
int &ZoDebugMsgQuiet = zoerror.debugMsgQuiet;
char (&ZoDebugMsgFilter)[32] = zoerror.debugMsgFilter;
ZoReportHook &ZoErrorHook = zoerror.errorHook;
ZoReportHook &ZoWarningHook = zoerror.warningHook;
ZoReportHook &ZoDebugMsgHook = zoerror.debugMsgHook;
uint32_t &ZoErrorStatus = zoerror.errorStatus;

void ZoErrorStateReset() {
    // Rebuilt in place: the record is too big for a temporary on a console
    // thread's stack.
    std::destroy_at(&zoerror);
    std::construct_at(&zoerror);
}

namespace {

constexpr int kErrorMsgSize = 4096;
constexpr int kErrorLineSize = 256;
constexpr int kWarningMsgSize = 1024;
constexpr int kWarningLineSize = 256;
constexpr int kDebugMsgSize = 1024;
constexpr int kDebugLineSize = 1024;
constexpr int kTTYPrintfSize = 1024;
constexpr int kConsolePrintSize = 512;
constexpr int kTTYAreaSize = ZoErrorState::kTTYAreaSize;
constexpr int kTTYPacketHead = 12;
constexpr int kTTYProtocolBase = 0x210;
constexpr const char *kLogName = "zo2.err";

using TTYChannel = ZoErrorState::TTYChannel;

const char *BaseName(const char *file) {
    if (!file)
        return "";
    const char *slash = std::strrchr(file, '/');
    if (slash)
        return slash + 1;
    const char *back = std::strrchr(file, '\\');
    return back ? back + 1 : file;
}

template <class Reporter> Reporter Record(const char *file, int line, Reporter reporter) {
    zoerror.reportLine = line;
    zoerror.reportFile = BaseName(file);
    return reporter;
}

// vsnprintf never writes past size; a longer text is cut at the limit.
void Format(char *out, int size, const char *format, va_list args) {
    std::vsnprintf(out, size, format ? format : "", args);
}

// head + message + "\n" into out, cut at size with the line end kept.
void Compose(char *out, int size, const char *head, const char *msg) {
    int n = std::snprintf(out, size - 1, "%s%s", head, msg);
    if (n < 0)
        n = 0;
    if (n > size - 2)
        n = size - 2;
    out[n] = '\n';
    out[n + 1] = 0;
}

// Opening and closing the log can itself report (the file layer's debug
// messages); those count as writing the log and are dropped.
void FirstReport() {
    if (zoerror.started)
        return;
    zoerror.started = 1;
    const char *file = zoerror.reportFile;
    int line = zoerror.reportLine;
    int old = zoerror.logReentry;
    zoerror.logReentry = 1;
    ZoFileHandle h = ZoFileOpen(kLogName, ZOFILE_MODE_WRITE);
    if (h)
        ZoFileClose(h);
    zoerror.logReentry = old;
    zoerror.reportFile = file; // the file layer's own prologs ran meanwhile
    zoerror.reportLine = line;
    ZoTTYOpenChannels();
}

void AppendToLog(const char *line) {
    ZoFileHandle h = ZoFileOpen(kLogName, ZOFILE_MODE_APPEND);
    if (!h)
        h = ZoFileOpen(kLogName, ZOFILE_MODE_WRITE);
    else
        ZoFileSeek(h, 0, ZOFILE_SEEK_END);
    if (h) {
        ZoFileWrite(h, line, static_cast<int>(std::strlen(line)));
        ZoFileClose(h);
    }
}

void PrintLine(const char *line, ZoReportHook hook) {
    hw::ConsolePrint(line);
    if (hook)
        hook(line);
}

void ReportV(const char *headFormat, int msgSize, int lineSize, ZoReportHook hook,
             const char *format, va_list args) {
    FirstReport();
    char msg[kErrorMsgSize];
    Format(msg, msgSize, format, args);
    char head[300];
    std::snprintf(head, sizeof head, headFormat, zoerror.reportFile, zoerror.reportLine);
    char line[kErrorLineSize];
    Compose(line, lineSize, head, msg);
    if (ZoDebugConsoleOutput)
        PrintLine(line, hook);
}

// The two debug levels after their own drop tests; line is composed already.
// Any channel number is the TTY level's: ZoTTYOutput maps bad ones to 0.
void DebugOut(const char *line, bool tty, int ttyChannel) {
    if (ZoDebugLogToFile) {
        zoerror.logReentry = 1;
        AppendToLog(line);
        zoerror.logReentry = 0;
    } else if (ZoDebugConsoleOutput) {
        if (!tty)
            PrintLine(line, ZoDebugMsgHook);
        else
            ZoTTYOutput(ttyChannel, "%s", line);
    }
}

bool DebugDropped() {
    return ZoDebugMsgDisabled || ZoDebugMsgQuiet || zoerror.logReentry;
}

// Both debug levels once past their drop tests: counted, composed and sent
// inside the lock hooks.
void DebugReportV(const char *headFormat, int &counter, bool tty, int ttyChannel,
                  const char *format, va_list args) {
    ZoLockHook();
    FirstReport();
    char msg[kDebugMsgSize];
    Format(msg, sizeof msg, format, args);
    char head[300];
    std::snprintf(head, sizeof head, headFormat, ++counter, zoerror.reportFile, zoerror.reportLine);
    char line[kDebugLineSize];
    Compose(line, sizeof line, head, msg);
    DebugOut(line, tty, ttyChannel);
    ZoUnlockHook();
}

} // namespace

ZoReporter ZoErrorProlog(const char *file, int line) {
    return Record(file, line, ZoError);
}
ZoReporter ZoWarningProlog(const char *file, int line) {
    return Record(file, line, ZoWarning);
}
ZoReporter ZoDebugMsgProlog(const char *file, int line) {
    return Record(file, line, ZoDebugMsg);
}

ZoReporterTTY ZoDebugMsgTTYProlog(const char *file, int line) {
    return Record(file, line, ZoDebugMsgTTY);
}

void ZoError(const char *format, ...) {
    va_list args;
    va_start(args, format);
    ReportV("ZoError - %s(%d) : ", kErrorMsgSize, kErrorLineSize, ZoErrorHook, format, args);
    va_end(args);
    ZoErrorStatus |= ZOERROR_STATUS_FATAL;
    hw::Breakpoint();
}

void ZoWarning(const char *format, ...) {
    va_list args;
    va_start(args, format);
    ReportV("ZoWarning - %s(%d) : ", kWarningMsgSize, kWarningLineSize, ZoWarningHook, format,
            args);
    va_end(args);
}

void ZoDebugMsg(const char *format, ...) {
    if (DebugDropped())
        return;
    if (ZoDebugMsgFilter[0] && !std::strstr(zoerror.reportFile, ZoDebugMsgFilter))
        return;
    va_list args;
    va_start(args, format);
    DebugReportV("%05d ZoDebugMsg - %s(%d) : ", zoerror.debugCount, false, 0, format, args);
    va_end(args);
}

void ZoDebugMsgTTY(int channel, const char *format, ...) {
    if (DebugDropped())
        return;
    va_list args;
    va_start(args, format);
    DebugReportV("%05d ZoDebugMsgTTY - %s(%d) : ", zoerror.debugTTYCount, true, channel, format,
                 args);
    va_end(args);
}

void ZoAssert(const char *file, int line, const char *expression) {
    char text[kErrorMsgSize];
    std::snprintf(text, sizeof text, "ZoAssert - %s(%d) : assert(%s) failed!", file ? file : "",
                  line, expression ? expression : "");
    hw::ConsolePrint(text);
    ZoErrorStatus |= ZOERROR_STATUS_ASSERT;
    hw::Breakpoint();
}

void ZoConsolePrintf(const char *format, ...) {
    char text[kConsolePrintSize];
    va_list args;
    va_start(args, format);
    Format(text, sizeof text, format, args);
    va_end(args);
    hw::ConsolePrint(text);
}

void ZoConsoleStatusf(const char *format, ...) {
    char text[kConsolePrintSize];
    va_list args;
    va_start(args, format);
    Format(text, sizeof text, format, args);
    va_end(args);
    hw::ConsoleStatus(text);
}

void ZoTTYPrintf(int channel, const char *format, ...) {
    ZoLockHook();
    FirstReport();
    char text[kTTYPrintfSize];
    va_list args;
    va_start(args, format);
    Format(text, sizeof text - 1, format, args);
    va_end(args);
    std::strcat(text, "\n");
    if (ZoDebugConsoleOutput)
        ZoTTYOutput(channel, "%s", text);
    ZoUnlockHook();
}

void ZoTTYOutput(int channel, const char *format, ...) {
    if (static_cast<unsigned>(channel) >= ZOTTY_CHANNELS)
        channel = 0;
    TTYChannel &ch = zoerror.channels[channel];
    // The packet lies in the engine's own static data, which no DMA-side cache
    // shadows here, so it is written directly.
    char *text = reinterpret_cast<char *>(ch.sendArea + kTTYPacketHead);
    va_list args;
    va_start(args, format);
    Format(text, kTTYAreaSize - kTTYPacketHead, format, args);
    va_end(args);
    int len = static_cast<int>(std::strlen(text));
    uint16_t total = static_cast<uint16_t>(kTTYPacketHead + len + 1);
    uint16_t protocol = static_cast<uint16_t>(kTTYProtocolBase + channel);
    std::memcpy(ch.sendArea + 0, &total, 2);
    std::memset(ch.sendArea + 2, 0, 2);
    std::memcpy(ch.sendArea + 4, &protocol, 2);
    ch.sendArea[6] = 'E';
    ch.sendArea[7] = 'H';
    std::memset(ch.sendArea + 8, 0, 4);
    ch.sendPos = ch.sendArea;
    ch.remaining = total;
    if (ch.socket >= 0) {
        if (hw::dbgchan::RequestSend(ch.socket, 'H') >= 0) {
            while (static_cast<volatile int &>(ch.remaining) >= 0)
                ; // the channel service runs the handler until the packet is gone
        }
        return;
    }
    if (channel == 0)
        hw::KernelPrint(text);
}

void ZoTTYChannelHandler(int event, int param, void *record) {
    TTYChannel &ch = *static_cast<TTYChannel *>(record);
    switch (event) {
    case hw::DebugChannels::kDataArrived:
        hw::dbgchan::Receive(ch.socket, ch.recvArea, param < kTTYAreaSize ? param : kTTYAreaSize);
        break;
    case hw::DebugChannels::kReceiveDone:
        break;
    case hw::DebugChannels::kReadyToSend: {
        int sent = hw::dbgchan::Send(ch.socket, ch.sendPos, ch.remaining);
        if (sent < 0) {
            ch.remaining = -1;
        } else {
            ch.sendPos += sent;
            ch.remaining -= sent;
        }
        break;
    }
    default:
        ch.remaining = -1;
        break;
    }
}

void ZoTTYOpenChannels() {
    hw::ConsolePrint("\n");
    for (int n = 0; n < ZOTTY_CHANNELS; n++) {
        zoerror.channels[n].remaining = -1;
        zoerror.channels[n].socket =
            hw::dbgchan::Open(kTTYProtocolBase + n, ZoTTYChannelHandler, &zoerror.channels[n]);
    }
}

void ZoDebugMsgSetFilter(const char *text) {
    std::memset(ZoDebugMsgFilter, 0, sizeof ZoDebugMsgFilter);
    if (text)
        std::strncpy(ZoDebugMsgFilter, text, sizeof ZoDebugMsgFilter - 1);
}

void ZoDebugPoll(const char *) {}
