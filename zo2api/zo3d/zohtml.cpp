// HTML debug log. One writer for the program: a 4096-byte buffer written out
// once the position passes 3072, so one piece of text normally fits in the
// 1024 bytes behind the threshold. Every piece is formatted with a bound on
// the space left and cut there, so a long name (a scene's, in the display-list
// dump) is truncated instead of running past the buffer; a heading's caller
// text leaves room for the heading's closing tags.
#include "zohtml.h"

#include <cstdarg>
#include <cstdio>

#include "zo3d_state.h"
#include "zohtml_local.h"
#include "zomemfile.h"

constinit ZoHtmlState ZoHtmlData{};

namespace {

constexpr int kBufferSize = ZOHTML_BUFFER_SIZE;
constexpr int kThreshold = 3072;
const char kHeadingEnd[] = "</font></table>\n";

ZoHtmlState &st = ZoHtmlData;

// The position always leaves room for the terminator.
void WriteOut() {
    *st.writePos = 0;
    ZoFileWriteString(st.logFile, st.buffer);
    st.writePos = st.buffer;
}

// Formats at the write position into at most the space left less reserve
// (the terminator always fits) and moves the position past the text.
void Format(int reserve, const char *format, va_list args) {
    const int room = static_cast<int>(st.buffer + kBufferSize - st.writePos) - reserve;
    if (room <= 1)
        return;
    int n;
    if (!format || !*format)
        n = std::snprintf(st.writePos, room, "unknown");
    else
        n = std::vsnprintf(st.writePos, room, format, args);
    if (n < 0)
        n = 0;
    else if (n >= room)
        n = room - 1;
    st.writePos += n;
}

bool PastThreshold() {
    return st.writePos > st.buffer + kThreshold;
}

void Heading(const char *colour, const char *size, const char *format, va_list args) {
    ZoHtmlLogPrintf("<table width=100%c bgcolor=#%s><tr><td><font face=arial size=%s> ", '%',
                    colour, size);
    Format(static_cast<int>(sizeof kHeadingEnd) - 1, format, args);
    ZoHtmlLogPrintf("%s", kHeadingEnd);
}

} // namespace

void ZoHtmlModuleReset() {
    Zo3dStateRenew(st);
}

void ZoHtmlLogSetFile(ZoFileHandle handle) {
    st.logFile = handle;
    st.writePos = st.buffer;
}

void ZoHtmlLogPrintf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    Format(0, format, args);
    va_end(args);
    if (PastThreshold())
        WriteOut();
}

void ZoHtmlLogHeading1(const char *format, ...) {
    va_list args;
    va_start(args, format);
    Heading("CFCFE5", "+3", format, args);
    va_end(args);
}

void ZoHtmlLogHeading2(const char *format, ...) {
    va_list args;
    va_start(args, format);
    Heading("DFDFE5", "+2", format, args);
    va_end(args);
}

void ZoHtmlLogHeading3(const char *format, ...) {
    va_list args;
    va_start(args, format);
    Heading("FFDFE5", "+0", format, args);
    va_end(args);
}

void ZoHtmlLogRedBar() {
    ZoHtmlLogPrintf("<table   width=100%c height=20 bgcolor=#FF0000><tr><td><font face=arial "
                    "size=+2></font></table>",
                    '%');
}

void ZoHtmlLogFlush(int force) {
    if (force || PastThreshold())
        WriteOut();
}

void ZoHtmlLogClose() {
    WriteOut();
    st.logFile = 0;
}
