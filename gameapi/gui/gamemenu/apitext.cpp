// All work on the stack: line buffers and glyph buffers, no allocation.
#include "apitext.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "apimenu.h"
#include "zomtl.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zostring.h"

namespace {

// Turns UTF-8 menu text into positioned glyph runs. The wrapping printer measures a bounded copy,
// picks one of three ways to split it and hands each line to the single-line printer, which cuts
// it at colour codes and draws the runs from left to right. Both take their font from one
// module-wide state, so the shadow printers work by swapping the current font around an ordinary
// call. A font has to be set or loaded first, because that also raises the enabled flag both
// printers test. Nothing is printed while the menu code is measuring.
constexpr int kLineBuffers = APITEXT_MAX_LINES + 1; // the last takes what is left
constexpr int kMaxRuns = 8;
constexpr int kLineMax = APITEXT_LINE_BYTES - 1;
constexpr int kFormatBytes = 2048;
constexpr uint16_t kWhiteSquare = 0x25A1;

// Components run to 128, the scale of the halved call colours, so a table entry can go to Pack()
// unchanged.
const uint8_t kCodeColours[10][3] = {{128, 128, 128}, {128, 0, 0},   {0, 128, 0},   {0, 0, 128},
                                     {0, 128, 128},   {128, 0, 128}, {128, 128, 0}, {128, 96, 0},
                                     {0, 0, 0},       {0, 0, 0}};

struct State {
    ZoQFnt *defaultFont = nullptr;
    // Null means that the default font is used.
    ZoQFnt *current = nullptr;
    int enabled = 0;
    ZoQFnt *shadow = nullptr;
    ZoQFnt *variants[3] = {};
    float defaultWrap = 1.5f;
    // Set while apitextPrint() prints its second and later lines. The line printer then leaves
    // render state and starting colour as the line before left them.
    int continuation = 0;
    // Made by the first box drawn and reused by later ones.
    ZoMtl *panel = nullptr;
    ApiTextHook hook = nullptr;
};
State st;

// Red lands in the lowest byte and alpha in the highest: (128, 0, 0, 128) gives 0x80000080. Each
// component is masked, so 256 becomes 0.
uint32_t Pack(int r, int g, int b, int a) {
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16 |
           uint32_t(a & 0xFF) << 24;
}

// Byte positions inside a UTF-8 character move back to its first byte.
int CharStart(const char *t, int p) {
    // Continuation bytes have 10 as their top two bits. For the two bytes C3 A9, a position on A9
    // moves back to C3.
    while (p > 0 && (static_cast<uint8_t>(t[p]) & 0xC0) == 0x80)
        p--;
    return p;
}

// Decides whether a line may end at p. A space before !, ?, ; or : does not count, which keeps
// such a mark with its word, and in a row of dots only the last one counts.
bool IsBreak(const char *t, int n, int p) {
    if (p < 0 || p >= n)
        return false;
    char c = t[p], next = p + 1 < n ? t[p + 1] : 0;
    // strchr also finds the terminator, so a space that ends the text needs the second test to
    // count as a break.
    if (c == ' ')
        return !std::strchr("!?;:", next) || !next;
    if (c == '.')
        return next != '.';
    return c == ',' || c == '-';
}

// Not inside a colour code.
int Unsplit(const char *t, int p) {
    // A position just after '~' moves back onto it, so the code's second character is not parted
    // from it.
    if (p > 0 && t[p - 1] == '~')
        p--;
    return p;
}

// Tries p and the 20 bytes after it, and gives n when the search reaches the end. With no break in
// reach it cuts inside the word, and the result may then lie slightly before p.
int ForwardBreak(const char *t, int n, int p) {
    p = CharStart(t, p);
    for (int i = 0; i <= 20; i++) {
        int q = p + i;
        if (q >= n)
            return n;
        if (IsBreak(t, n, q))
            return q;
    }
    return Unsplit(t, p);
}

// Searches outwards up to 10 bytes each way; at equal distance the later break wins. IsBreak()
// refuses positions outside the text, so p - i may go negative.
int NearBreak(const char *t, int n, int p) {
    p = CharStart(t, p);
    if (IsBreak(t, n, p))
        return p;
    for (int i = 1; i <= 10; i++) {
        if (IsBreak(t, n, p + i))
            return p + i;
        if (IsBreak(t, n, p - i))
            return p - i;
    }
    return Unsplit(t, p);
}

// These characters stay at the end of the line they break, whereas a space is dropped.
bool EndsOn(char c) {
    return c == ',' || c == '-' || c == '.';
}

// Works on a terminated copy of at most 511 bytes. Colour codes add no width because the glyph
// conversion skips them. The glyph numbers come from apitextFont(), so f has to be that same font.
float Width(ZoQFnt *f, const char *text, int len) {
    char line[APITEXT_LINE_BYTES];
    if (len > kLineMax)
        len = kLineMax;
    std::memcpy(line, text, static_cast<size_t>(len));
    line[len] = 0;
    uint16_t glyphs[APITEXT_LINE_BYTES];
    apitextToGlyphs(line, glyphs, APITEXT_LINE_BYTES);
    return ZoQFntStrWidthW(f, glyphs);
}

// AddLine() does not check for a free buffer; each splitter stops in time by sending the remaining
// text to the last one.
struct Lines {
    char text[kLineBuffers][APITEXT_LINE_BYTES];
    int count = 0;
};

// Adds [from, to) without trailing spaces; the last buffer takes the rest.
void AddLine(Lines &l, const char *t, int from, int to) {
    while (to > from && t[to - 1] == ' ')
        to--;
    int len = to - from;
    if (len > kLineMax)
        len = kLineMax;
    // An empty range still makes a line, so two typed breaks in a row leave a blank one.
    if (len < 0)
        len = 0;
    std::memcpy(l.text[l.count], t + from, static_cast<size_t>(len));
    l.text[l.count][len] = 0;
    l.count++;
}

int SkipSpaces(const char *t, int n, int p) {
    while (p < n && t[p] == ' ')
        p++;
    return p;
}

// Splits only at typed breaks and never looks at widths; apitextPrint() squeezes lines that turn
// out too wide.
void Forced(Lines &l, const char *t, int n) {
    int start = 0;
    for (int p = 0; p + 1 < n && l.count < kLineBuffers - 1; p++)
        if (t[p] == '\\' && t[p + 1] == 'n') {
            start = SkipSpaces(t, n, start);
            AddLine(l, t, start, p);
            start = p + 2;
            // Together with the loop's own step this passes both characters of the break.
            p++;
        }
    // More breaks than buffers: the rest goes into the last, breaks as spaces.
    start = SkipSpaces(t, n, start);
    char rest[APITEXT_LINE_BYTES];
    int len = 0;
    for (int p = start; p < n && len < kLineMax; p++) {
        if (t[p] == '\\' && p + 1 < n && t[p + 1] == 'n') {
            rest[len++] = ' ';
            p++;
        } else {
            rest[len++] = t[p];
        }
    }
    // Runs even when nothing is left, so a text ending in a break gets an empty last line.
    AddLine(l, rest, 0, len);
}

// Puts as much on each line as stays narrower than wrap. The font's scale must be set beforehand,
// since the widths decide the breaks.
void Greedy(Lines &l, ZoQFnt *f, const char *t, int n, float wrap) {
    int start = SkipSpaces(t, n, 0);
    while (start < n) {
        if (l.count == kLineBuffers - 1 || Width(f, t + start, n - start) < wrap) {
            AddLine(l, t, start, n);
            return;
        }
        int end = -1;
        for (int from = start + 1;;) {
            int o = ForwardBreak(t, n, from);
            int e = o < n && EndsOn(t[o]) ? o + 1 : o;
            if (o >= n || e <= start)
                break;
            if (end >= 0 && Width(f, t + start, e - start) >= wrap)
                break;
            end = e; // the first opportunity is taken even when too wide
            from = o + 1;
        }
        // No break was found before the end of the text, so the rest becomes one line, whatever
        // its width.
        if (end < 0)
            end = n;
        AddLine(l, t, start, end);
        start = SkipSpaces(t, n, end);
    }
}

// Shares out characters, not widths. "the quick brown fox" has 19 characters; with one break the
// target is 19 * 1 / 2 = 9, the space after "quick", which gives "the quick" and "brown fox".
void Balanced(Lines &l, const char *t, int n, int breaks) {
    int chars = 0;
    for (int p = 0; p < n; p++)
        if ((static_cast<uint8_t>(t[p]) & 0xC0) != 0x80)
            chars++;
    int lines = breaks + 1;
    if (lines > kLineBuffers)
        lines = kLineBuffers;
    int start = 0;
    for (int k = 1; k <= lines; k++) {
        while (start < n && (t[start] == ' ' || EndsOn(t[start])))
            start++;
        if (k == lines) {
            AddLine(l, t, start, n);
            return;
        }
        // The k-th share of the characters, as a byte position.
        int target = chars * k / (breaks + 1), p = 0;
        // A character is counted when the byte after p starts a new one, so p stops just behind
        // the last counted character. At the last byte this reads the terminator, which counts as
        // a start.
        for (int c = 0; p < n && c < target; p++)
            if ((static_cast<uint8_t>(t[p + 1]) & 0xC0) != 0x80)
                c++;
        int b = NearBreak(t, n, p);
        // The nearest break may lie at or before the line's start, which would leave the line
        // empty.
        if (b <= start)
            b = start + 1 < n ? start + 1 : n;
        int end = b < n && EndsOn(t[b]) ? b + 1 : b;
        AddLine(l, t, start, end);
        start = end;
    }
}

void PrintWith(ZoQFnt *font,
               void (*print)(const char *, int, int, int, int, int, float, float, float, float,
                             float),
               const char *text, int align, int r, int g, int b, int alpha, float x, float y,
               float z, float w, float h) {
    ZoQFnt *saved = st.current;
    st.current = font;
    print(text, align, r, g, b, alpha, x, y, z, w, h);
    st.current = saved;
}

} // namespace

// Only forgets the pointers and releases nothing, so fonts that are to be destroyed need
// apitextFreeFonts() first.
void apitextReset() {
    st = State{};
}

void apitextSetPrintHook(ApiTextHook hook) {
    st.hook = hook;
}

ZoQFnt *apitextFont() {
    return st.current ? st.current : st.defaultFont;
}

void apitextSetDefaultFont(ZoQFnt *font) {
    st.defaultFont = font;
    st.enabled = 1;
}

// Null goes back to the default font.
void apitextSetFont(ZoQFnt *font) {
    st.current = font;
    st.enabled = 1;
}

ZoQFnt *apitextLoadFont(const char *name, int, uint8_t **top, uint8_t *end, int) {
    // The variants (shadow and the others) are switched off in this game.
    uint8_t *limit = end;
    // The loader gets the address of a copy, so nothing it writes there reaches the caller's end
    // pointer.
    ZoQFnt *f = ZoQFntLoad(name, 4, 0, top, &limit);
    // A failed load leaves no default font and turns printing off, even when a current font is
    // set.
    st.defaultFont = f;
    st.enabled = f ? 1 : 0;
    return f;
}

// The default font is destroyed whoever supplied it, so apitextSetDefaultFont() hands over
// ownership.
void apitextFreeFonts() {
    if (st.shadow)
        ZoQFntDestroy(st.shadow);
    for (ZoQFnt *&v : st.variants)
        if (v) {
            ZoQFntDestroy(v);
            v = nullptr;
        }
    if (st.defaultFont)
        ZoQFntDestroy(st.defaultFont);
    st.shadow = st.defaultFont = nullptr;
    st.enabled = 0;
}

// The printers do not set the coordinate mode or the space width themselves, so this has to run
// before text is measured or drawn.
void apitextBegin() {
    ZoQFntSetCoordMode(3);
    ZoQFntSetRenderState(st.defaultFont);
    ZoQFntSetSpaceWidth(12.0f);
}

// capacity includes the terminator, the returned count does not. Null text gives 0 and an empty,
// terminated buffer.
int apitextToGlyphs(const char *text, uint16_t *glyphs, int capacity) {
    ZoQFnt *f = apitextFont();
    int n = 0;
    if (!glyphs || capacity < 1)
        return 0;
    while (text && *text && n < capacity - 1) {
        if (*text == '~') {
            text++;
            // A '~' that ends the text has no second byte to skip.
            if (*text)
                text++;
            continue;
        }
        ZoWChar code = 0;
        text = ZoUTF8Decode(&code, text);
        // A character the font lacks shows as a white square, or as '?' if that is missing too, so
        // it still takes up a place in the line.
        uint16_t g = ZoQFntGetGlyph(f, code);
        if (g == ZOQFNT_NO_GLYPH)
            g = ZoQFntGetGlyph(f, kWhiteSquare);
        if (g == ZOQFNT_NO_GLYPH)
            g = ZoQFntGetGlyph(f, '?');
        glyphs[n++] = g;
    }
    glyphs[n] = 0;
    return n;
}

void apitextPrintLine(const char *text, int align, int r, int g, int b, int alpha, float x, float y,
                      float z, float width, float height) {
    ZoQFnt *f = apitextFont();
    // Only the anchor point is tested against the range -2 to 2, not the extent of the line.
    if (!st.enabled || !f || !text || !*text || apimenuMeasuring() || x < -2.0f || x > 2.0f ||
        y < -2.0f || y > 2.0f)
        return;
    // Paired with the pop at the end, so the loop below must be left by break and not by return.
    ZoQFntPushMode(2);
    char line[APITEXT_LINE_BYTES];
    std::snprintf(line, sizeof line, "%s", text);
    if (!st.continuation)
        ZoQFntSetRenderState(f);
    ZoQFntSetScale(f, width, height);
    uint16_t glyphs[APITEXT_LINE_BYTES];
    apitextToGlyphs(line, glyphs, APITEXT_LINE_BYTES);
    float w = ZoQFntStrWidthW(f, glyphs), h = ZoQFntGetHeight(f);
    // With y = 0.5 and h = 0.1 the line is placed at 0.5 for bit 1, at 0.4 for bit 4 and at 0.45
    // when centred.
    float py = y - h / 2;
    if (align & 4)
        py -= h / 2;
    else if (align & 1)
        py += h / 2;
    float px = align & 2 ? x : align & 8 ? x - w : x - w / 2;
    // The hook sees the text with its colour codes still in it, and the call's colour before
    // halving.
    if (st.hook)
        st.hook(line, px, py, Pack(r, g, b, alpha));
    // Runs between colour codes.
    bool black = r == 0 && g == 0 && b == 0;
    // Callers give colours up to 255 and the font gets half, 255 becoming 127. Alpha is already on
    // the 128 scale and is passed on whole.
    uint32_t callColour = Pack(r / 2, g / 2, b / 2, alpha);
    uint32_t colour = callColour;
    int codes = 0;
    const char *p = line;
    for (int run = 0; run < kMaxRuns && *p; run++) {
        const char *end = p;
        while (*end && *end != '~')
            end++;
        char part[APITEXT_LINE_BYTES];
        std::memcpy(part, p, static_cast<size_t>(end - p));
        part[end - p] = 0;
        // Empty when the line starts with a code or two codes follow each other.
        if (part[0]) {
            uint16_t pg[APITEXT_LINE_BYTES];
            apitextToGlyphs(part, pg, APITEXT_LINE_BYTES);
            // The first run of a continued line sets no colour, so a colour code from an earlier
            // line carries on across the wrap.
            if (!(run == 0 && st.continuation) || codes > 0)
                ZoQFntSetColour(f, colour);
            ZoQFntSetPos(f, px, py, z);
            ZoQFntPrintGlyphs(f, pg);
            px += ZoQFntStrWidthW(f, pg);
        }
        if (!*end)
            break;
        // A code: "~d" a table colour, "~~" the call's.
        if (++codes >= kMaxRuns)
            break;
        char c = end[1];
        // A call in black stays black through its codes.
        if (c >= '0' && c <= '9' && !black)
            colour = Pack(kCodeColours[c - '0'][0], kCodeColours[c - '0'][1],
                          kCodeColours[c - '0'][2], alpha);
        else if (black)
            colour = Pack(0, 0, 0, alpha);
        else
            colour = callColour;
        // A lone '~' at the end is passed by one byte, so p stops on the terminator and not beyond
        // it.
        p = end[1] ? end + 2 : end + 1;
    }
    ZoQFntPopMode();
}

// On the early returns box is left as it was, so a caller should look at the result before using
// it.
int apitextPrint(const char *text, int align, int r, int g, int b, int maxLines, ApiTextBox *box,
                 int measureOnly, int alpha, float x, float y, float z, float width, float height,
                 float, float wrap) {
    ZoQFnt *f = apitextFont();
    if (!st.enabled || !f || !text)
        return -1;
    if (!*text || apimenuMeasuring())
        return 0;
    char t[kFormatBytes];
    std::snprintf(t, sizeof t, "%s", text);
    int n = static_cast<int>(std::strlen(t));
    ZoQFntPushMode(2);
    // Comes before the measuring below, as the breaks depend on widths at the caller's scale.
    ZoQFntSetScale(f, width, height);
    float W = Width(f, t, n > kLineMax ? kLineMax : n);
    if (n > kLineMax) {
        // Wider than one line buffer: measure it in pieces.
        W = 0;
        for (int p = 0; p < n; p += kLineMax)
            W += Width(f, t + p, n - p < kLineMax ? n - p : kLineMax);
    }
    float h = ZoQFntGetHeight(f);
    if (wrap <= 0.0f)
        wrap = st.defaultWrap;
    int forced = 0;
    for (int p = 0; p + 1 < n; p++)
        if (t[p] == '\\' && t[p + 1] == 'n')
            forced++;
    // Lines are kept to about nine tenths of wrap on average, as words do not divide evenly. With
    // wrap 1.5, a width of 2.8 first gives 1 break; 2.8 / 2 = 1.4 exceeds 1.35, so it becomes 2.
    int breaks = static_cast<int>(W / wrap);
    if (W / static_cast<float>(breaks + 1) > 0.9f * wrap)
        breaks++;
    if (maxLines > APITEXT_MAX_LINES)
        maxLines = APITEXT_MAX_LINES;
    bool cut = false;
    // Zero or a negative maxLines sets no limit.
    if (maxLines > 0 && breaks + 1 > maxLines) {
        breaks = maxLines - 1;
        // Greedy() knows no line limit, so a cut text goes to Balanced() even when aligned left or
        // right.
        cut = true;
    }
    Lines lines;
    // Typed breaks take precedence over both the wrap width and maxLines.
    if (forced > 0)
        Forced(lines, t, n);
    else if (breaks == 0)
        AddLine(lines, t, 0, n);
    else if ((align & (2 | 8)) && !cut)
        Greedy(lines, f, t, n, wrap);
    else
        Balanced(lines, t, n, breaks);
    float widest = 0;
    for (int i = 0; i < lines.count; i++) {
        float w = Width(f, lines.text[i], static_cast<int>(std::strlen(lines.text[i])));
        if (w > widest)
            widest = w;
    }
    float xScale = width;
    // One factor for the whole text keeps its lines alike: width 1 with a widest line of 1.8 and
    // wrap 1.5 prints at 0.83. The height is unchanged.
    if (widest > wrap) {
        xScale = width * wrap / widest;
        widest = wrap;
    }
    if (box) {
        // The caller's anchor, not a corner worked out from the alignment. The height is stored
        // negated: three lines of 0.1 give -0.3.
        box->x = x;
        box->y = y;
        box->width = widest;
        box->height = -static_cast<float>(lines.count) * h;
    }
    // Popped before printing, because the line printer pushes the mode for itself.
    ZoQFntPopMode();
    if (!measureOnly) {
        float last = static_cast<float>(lines.count - 1);
        // Anchor of the first line. For three lines of 0.1 at y = 0 it is 0 for bit 1, -0.2 for
        // bit 4 and -0.1 when centred; the line printer adds its own shift within the line.
        float top = align & 1 ? y : align & 4 ? y - last * h : y - last * h / 2;
        for (int k = 0; k < lines.count; k++) {
            apitextPrintLine(lines.text[k], align, r, g, b, alpha, x,
                             top + static_cast<float>(k) * h, z, xScale, height);
            st.continuation = 1;
        }
        // Without this the next text printed would start in this one's last colour.
        st.continuation = 0;
    }
    return lines.count;
}

void apitextPrintLineShadow(const char *text, int align, int r, int g, int b, int alpha, float x,
                            float y, float z, float width, float height) {
    if (st.shadow)
        PrintWith(st.shadow, apitextPrintLine, text, align, r, g, b, alpha, x, y, z, width, height);
}

int apitextPrintShadow(const char *text, int align, int r, int g, int b, int maxLines,
                       ApiTextBox *box, int measureOnly, int alpha, float x, float y, float z,
                       float width, float height, float depth, float wrap) {
    if (!st.shadow)
        return 0;
    ZoQFnt *saved = st.current;
    st.current = st.shadow;
    int n = apitextPrint(text, align, r, g, b, maxLines, box, measureOnly, alpha, x, y, z, width,
                         height, depth, wrap);
    st.current = saved;
    return n;
}

void apitextPrintLineOpaque(const char *text, int align, int r, int g, int b, float x, float y,
                            float z, float width, float height) {
    apitextPrintLine(text, align, r, g, b, 128, x, y, z, width, height);
}

int apitextPrintOpaque(const char *text, int align, int r, int g, int b, int maxLines, float x,
                       float y, float z, float width, float height, float depth, float wrap) {
    return apitextPrint(text, align, r, g, b, maxLines, nullptr, 0, 128, x, y, z, width, height,
                        depth, wrap);
}

// Prints a single line starting at the centre, without wrapping; the line printer keeps only its
// first 511 bytes.
void apitextPrintf(const char *format, ...) {
    char text[kFormatBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args); // bounded by the buffer
    va_end(args);
    apitextPrintLine(text, 2, 255, 255, 255, 128, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
}

// x and y give the centre of the box. kind is only checked for being negative and does not change
// the look.
void apitextDrawBox(int kind, float x, float y, float width, float height) {
    if (kind < 0) {
        ZO_ERROR("type > -1");
        return;
    }
    if (!st.panel) {
        st.panel = ZoMtlCreate(1);
        // The pointer stays null after a failure, so the next call tries again.
        if (!st.panel)
            return;
        ZoMtlUpdate(st.panel);
    }
    ZoRndrBeginSceneTarget(-1);
    // Maps -1..1 to 10240 by 3584 units. A width of 1 at x = 0 gives w = 5120 and px = 5120 - 2560
    // = 2560.
    int w = static_cast<int>(width * 5120.0f), h = static_cast<int>(height * 1792.0f);
    int px = static_cast<int>((x + 1.0f) * 5120.0f) - w / 2;
    int py = static_cast<int>((y + 1.0f) * 1792.0f) - h / 2;
    ZoRndr2DRect(px, py, w, h, Pack(128, 128, 128, 128), st.panel);
    // Edge strips fade from nothing outside to whole inside.
    const uint8_t left[16] = {128, 128, 128, 0, 128, 128, 128, 128,
                              128, 128, 128, 0, 128, 128, 128, 128};
    const uint8_t right[16] = {128, 128, 128, 128, 128, 128, 128, 0,
                               128, 128, 128, 128, 128, 128, 128, 0};
    const uint8_t top[16] = {128, 128, 128, 0,   128, 128, 128, 0,
                             128, 128, 128, 128, 128, 128, 128, 128};
    const uint8_t bottom[16] = {128, 128, 128, 128, 128, 128, 128, 128,
                                128, 128, 128, 0,   128, 128, 128, 0};
    // The side strips lie wholly outside the rectangle; the top and bottom ones, 30 high, reach 23
    // and 15 units into it.
    ZoRndr2DQuadTextured(px - 60, py, 60, h, left, st.panel, 0, 0, 1, 1);
    ZoRndr2DQuadTextured(px + w, py, 60, h, right, st.panel, 0, 0, 1, 1);
    ZoRndr2DQuadTextured(px, py - 7, w, 30, top, st.panel, 0, 0, 1, 1);
    ZoRndr2DQuadTextured(px, py + h - 15, w, 30, bottom, st.panel, 0, 0, 1, 1);
    ZoRndrEndScene();
}
