// Time bars. Sets live in a table of 16 entries (handle h is entry h + 1);
// each set keeps two accumulators per slot, one shown and one filling, and a
// flip swaps them. Nothing is timed before ZoTimeBarInit. Sets are carved
// from a caller's buffer (every part aligned to 4) or taken from the heap.
#include "zotimebar.h"

#include "zo3d_state.h"
#include "zoapi.h"
#include "zoerror.h"
#include "zomem.h"
#include "zoqfnt.h"
#include "zorndr2d.h"
#include "zotimebar_local.h"

#include <cstring>
#include <initializer_list>

// Measures how long numbered slots of work take and draws the results as bars. ZoTimeBarSlotStart
// stamps the clock, ZoTimeBarSlotStop adds the elapsed count to the slot's filling accumulator,
// and a flip turns that sum into the shown one, which the getters and drawers read. The set table,
// the enable switch and the drawers' counters share one record. While enabled is 0, start, stop,
// flip and set-time change nothing.
constinit ZoTimeBarState ZoTimeBarData{};
int &ZoTimeBarDisplay = ZoTimeBarData.display;
int &ZoTimeBarStyle = ZoTimeBarData.style;

void ZoTimeBarModuleReset() {
    Zo3dStateRenew(ZoTimeBarData);
}

namespace {

ZoTimeBarState &st = ZoTimeBarData;

const uint32_t kFirstColours[8] = {0x00007F7F, 0x7F00007F, 0x007F7F7F, 0x3F3F007F,
                                   0x007F007F, 0x0000007F, 0,          0};
const uint32_t kOtherColours[16] = {
    0x00000040, 0x22222240, 0x00004440, 0x00008840, 0x44000040, 0x88000040, 0x44004440, 0x88008840,
    0x00440040, 0x00880040, 0x00444440, 0x00888840, 0x44440040, 0x88880040, 0x44444440, 0x88888840};

// Takes size bytes (rounded up to 4) at the cursor, or from the heap.
void *Take(uint8_t **cursor, int size) {
    // A request of 30 takes 32 and one of 28 stays 28, so a cursor that began on a multiple of 4
    // stays on one.
    size = (size + 3) & ~3;
    if (!cursor)
        return ZO_MALLOC(size);
    void *p = *cursor;
    *cursor += size;
    return p;
}

// The set of a handle with its slot checked; null for a handle without a set.
ZoTimeBarSet *SlotSet(int handle, int slot) {
    ZoTimeBarSet *s = ZoTimeBarGetSet(handle);
    // A handle without a set passes silently, while a bad slot of a live set is reported. Callers
    // come here before they test the enable switch, so the report appears even while timing is
    // off.
    if (s && (slot < 0 || slot >= s->slotCount)) {
        ZO_ERROR("slot index out of range");
        return nullptr;
    }
    return s;
}

uint32_t &Shown(ZoTimeBarSet *s, int slot) {
    // flipBits[slot] is 0 or 1 and picks the shown accumulator; Filling takes the other one
    // through ^ 1. Each slot has its own bit, so slots of one set may flip at different times.
    return s->accum[s->flipBits[slot]][slot];
}

uint32_t &Filling(ZoTimeBarSet *s, int slot) {
    return s->accum[s->flipBits[slot] ^ 1][slot];
}

void FlipOne(ZoTimeBarSet *s, int slot) {
    // The swap comes first, so the clear hits the sum that was on show and the finished one
    // survives: shown 40 and filling 70 become shown 70 and filling 0.
    s->flipBits[slot] ^= 1;
    Filling(s, slot) = 0;
}

void CreateDefaultSets(uint8_t **cursor) {
    // The empty table makes the two creations land in entries 0 and 1, which gives them handles -1
    // and 0.
    std::memset(st.sets, 0, sizeof st.sets);
    ZoTimeBarSetCreate(cursor, 0, nullptr, 7);
    ZoTimeBarSetCreate(cursor, 0, nullptr, 16);
    st.enabled = 1;
}

} // namespace

ZoTimeBarSet *ZoTimeBarGetSet(int handle) {
    // Entry 0 belongs to handle -1, so the largest handle is ZOTIMEBAR_SETS - 2. A handle in range
    // may still yield null.
    if (handle < -1 || handle >= ZOTIMEBAR_SETS - 1)
        return nullptr;
    return st.sets[handle + 1];
}

int ZoTimeBarSetCreate(uint8_t **cursor, int, const uint32_t *colours, int slots) {
    int entry = 0;
    while (entry < ZOTIMEBAR_SETS && st.sets[entry])
        ++entry;
    if (entry >= ZOTIMEBAR_SETS) {
        ZO_ERROR("out of time bar set handles\n");
        return 0; // nothing is made for a set that could not be registered
    }
    const int handle = entry - 1;
    if (slots < 0)
        slots = 0;
    auto *s = static_cast<ZoTimeBarSet *>(Take(cursor, sizeof(ZoTimeBarSet)));
    s->owner = cursor ? 1 : 0;
    s->slotCount = slots;
    const int words = 4 * slots;
    // Every Take moves a caller's cursor, so the order here fixes the layout and the cursor ends
    // just past the set. The buffer must have room for all the parts.
    s->accum[0] = static_cast<uint32_t *>(Take(cursor, words));
    s->accum[1] = static_cast<uint32_t *>(Take(cursor, words));
    s->startStamps = static_cast<uint64_t *>(Take(cursor, 8 * slots));
    s->peaks = static_cast<uint32_t *>(Take(cursor, words));
    s->windowMax = static_cast<uint32_t *>(Take(cursor, words));
    s->colours = static_cast<uint32_t *>(Take(cursor, words));
    s->flipBits = static_cast<uint32_t *>(Take(cursor, words));
    s->labels = static_cast<const char **>(Take(cursor, int(sizeof(char *)) * slots));
    // The default sets wait for explicit flips; a set created later flips its slots as they are
    // drawn.
    s->autoFlip = handle > 0 ? 1 : 0;
    for (uint32_t *a : {s->accum[0], s->accum[1], s->peaks, s->windowMax, s->flipBits})
        std::memset(a, 0, words);
    std::memset(s->startStamps, 0, 8 * slots);
    std::memset(s->labels, 0, sizeof(char *) * slots);
    // Without a table the defaults serve; slots past the table's end are black.
    const uint32_t *table = colours ? colours : handle == -1 ? kFirstColours : kOtherColours;
    // A caller's table is read for the full slot count, so it must be at least that long. The
    // colours are copied and the table need not outlive the call.
    const int known = colours ? slots : handle == -1 ? 8 : 16;
    for (int i = 0; i < slots; ++i)
        s->colours[i] = i < known ? table[i] : 0;
    st.sets[entry] = s;
    return handle;
}

void ZoTimeBarInit() {
    CreateDefaultSets(nullptr);
}

void ZoTimeBarInitInBuffer(uint8_t **cursor, int) {
    CreateDefaultSets(cursor);
}

int ZoTimeBarAddSet(const uint32_t *colours) {
    return ZoTimeBarSetCreate(nullptr, 0, colours, 16);
}

int ZoTimeBarAddSet16(uint8_t **cursor, int, const uint32_t *colours) {
    return ZoTimeBarSetCreate(cursor, 0, colours, 16);
}

int ZoTimeBarAddSetAutoFlip(uint8_t **cursor, int, uint32_t autoFlip) {
    const int handle = ZoTimeBarSetCreate(cursor, 0, nullptr, 16);
    if (ZoTimeBarSet *s = ZoTimeBarGetSet(handle))
        s->autoFlip = autoFlip;
    return handle;
}

void ZoTimeBarSetDestroy(int handle) {
    ZoTimeBarSet *s = ZoTimeBarGetSet(handle);
    if (!s)
        return;
    // Emptying the entry stops further lookups from finding the set and frees its handle for the
    // next creation.
    st.sets[handle + 1] = nullptr;
    // owner is 1 for a set carved from a caller's buffer, and that memory must not reach ZO_FREE.
    if (s->owner)
        return;
    for (void *p : {static_cast<void *>(s->accum[0]), static_cast<void *>(s->accum[1]),
                    static_cast<void *>(s->startStamps), static_cast<void *>(s->peaks),
                    static_cast<void *>(s->windowMax), static_cast<void *>(s->colours),
                    static_cast<void *>(s->flipBits), static_cast<void *>(s->labels)})
        ZO_FREE(p);
    ZO_FREE(s);
}

void ZoTimeBarShutdown() {
    // Begins at -1 to cover entry 0; gaps need no test, as destroying an empty handle does
    // nothing.
    for (int h = -1; h < ZOTIMEBAR_SETS - 1; ++h)
        ZoTimeBarSetDestroy(h);
    ZoTimeBarModuleReset();
}

void ZoTimeBarSetDisplay(int on) {
    ZoTimeBarDisplay = on;
}

void ZoTimeBarSlotStart(int handle, int slot, const char *label) {
    ZoTimeBarSet *s = SlotSet(handle, slot);
    if (!st.enabled || !s)
        return;
    ZoTime now;
    ZoTimeGet(&now);
    s->startStamps[slot] = (uint64_t(uint32_t(now.high)) << 32) | now.low;
    // Only the pointer is kept, so the label's text must stay valid for as long as the set may be
    // drawn.
    s->labels[slot] = label;
}

uint32_t ZoTimeBarSlotStop(int handle, int slot) {
    ZoTimeBarSet *s = SlotSet(handle, slot);
    if (!st.enabled || !s)
        return 0;
    ZoTime now;
    ZoTimeGet(&now);
    // Unsigned wrap keeps the low halves enough across a carry: start 0xFFFFFFF0 and stop 0x10
    // give 0x20. The interval must stay below 2^32 counts.
    const uint32_t spent = now.low - uint32_t(s->startStamps[slot]);
    // Adding lets several start and stop pairs between two flips sum up; the running total is
    // returned.
    return Filling(s, slot) += spent;
}

void ZoTimeBarSlotFlip(int handle, int slot) {
    ZoTimeBarSet *s = SlotSet(handle, slot);
    if (!st.enabled || !s)
        return;
    // Slot 0 of handle -1 flips its whole set, so the times that ZoTimeBarDrawScale subtracts from
    // one another change over together.
    if (handle == -1 && slot == 0) {
        for (int i = 0; i < s->slotCount; ++i)
            FlipOne(s, i);
        return;
    }
    FlipOne(s, slot);
}

uint32_t ZoTimeBarGetSlotTime(int handle, int slot) {
    ZoTimeBarSet *s = SlotSet(handle, slot);
    return s ? Shown(s, slot) : 0;
}

int ZoTimeBarGetSlotLength(int handle, int slot) {
    // 10000 counts give 10000 * 6e-5 * 262.5 = 157.5, cut to 157.
    return int(float(ZoTimeBarGetSlotTime(handle, slot)) * 6e-5f * 262.5f);
}

void ZoTimeBarSetSlotTime(int handle, int slot, uint32_t value) {
    ZoTimeBarSet *s = SlotSet(handle, slot);
    // The value goes to the filling side: it shows after the next flip, and a stop before then
    // adds to it.
    if (st.enabled && s)
        Filling(s, slot) = value;
}

float ZoTimeBarSlotLines(int handle, int slot) {
    ZoTimeBarSet *s = ZoTimeBarGetSet(handle);
    // Tested here because ZoTimeBarGetSlotTime would report a bad slot as an error, while this
    // query just answers 0.
    if (!s || slot < 0 || slot >= s->slotCount)
        return 0.0f;
    return float(ZoTimeBarGetSlotLength(handle, slot));
}

// ---- Drawing ------------------------------------------------------------------

namespace {

constexpr float kW = 640.0f, kH = 224.0f;
constexpr int kWindow = 30;

// Peak and window maximum of a slot before it is drawn; its window maximum.
uint32_t Window(ZoTimeBarSet *s, int slot, int drawer) {
    const uint32_t shown = Shown(s, slot);
    if (shown > s->peaks[slot])
        s->peaks[slot] = shown;
    // The countdown is zero on one draw in 31, and the maximum then starts afresh from the current
    // time. The peak is not lowered here.
    if (st.countdown[drawer] == 0)
        s->windowMax[slot] = 0;
    if (shown > s->windowMax[slot])
        s->windowMax[slot] = shown;
    return s->windowMax[slot];
}

void WindowDone(int drawer) {
    // Runs once after the loop over the slots, so all slots of one drawing see the same countdown.
    // From its start value of 1 it is 0 on the second draw, then goes to 30.
    if (--st.countdown[drawer] < 0)
        st.countdown[drawer] = kWindow;
}

int Lines(uint32_t micros) {
    return int(float(micros) * 0.015734f);
}

// Text in reference sixteenths through the shared 2D stream.
struct TextModes {
    explicit TextModes(float scale) {
        ZoQFntPushMode(ZOQFNT_MODE_2D);
        ZoQFntPushCoordMode(1);
        ZoQFntSetRenderState(nullptr);
        ZoQFntSetColour(nullptr, 0xE0E0E0E0);
        ZoQFntSetScale(nullptr, scale, scale);
    }
    // Pops in the reverse order of the pushes, on whatever path the scope is left.
    ~TextModes() {
        ZoQFntPopCoordMode();
        ZoQFntPopMode();
    }
};

void AfterDraw(ZoTimeBarSet *s, int slot) {
    if (s->autoFlip && st.enabled)
        FlipOne(s, slot);
}

void DrawColumns(ZoTimeBarSet *s) {
    for (int i = 0; i < s->slotCount; i++) {
        const uint32_t wm = Window(s, i, 0);
        if (!wm)
            continue;
        const int c = i + 1;
        ZoRndr2DRect(int(16.0f * kW * 0.075f * float(c)), int(16.0f * kH * 0.05f),
                     int(16.0f * kW * 0.025f), int(16.0f * kH * (float(wm) * 6e-5f * 120.0f / kH)),
                     s->colours[i], nullptr);
        {
            TextModes text(1.0f);
            // In whole units column c begins at 48 * c and is 16 wide, so 48 * c + 8 is its
            // middle: 56 for the first column.
            const int tx = 16 * (3 * c * int(kW * 0.025f) + int(kW * 0.0125f));
            int v = Lines(wm);
            if (v > 9999)
                v = 9999;
            const int h = int(ZoQFntGetHeight(nullptr));
            const int base = int(ZoQFntGetBaseline(nullptr));
            const int y0 = 16 * int(kH * 0.05f);
            // Digits are printed one below another, at least three of them: 57 becomes 0, 5, 7,
            // while 1234 starts with div at 1000. The cap above keeps the leading digit a single
            // one.
            const int digits = v < 1000 ? 3 : 4;
            for (int d = 0, div = digits == 3 ? 100 : 1000; d < digits; d++, div /= 10)
                ZoQFntPrintf(nullptr, tx, y0 + (d + 1) * h, 2, "%d", v / div % 10);
            // Odd slots print their peak and label 320 sixteenths, or 20 units, higher, so wide
            // texts of neighbouring columns don't run into each other.
            const int lift = (i & 1) ? 320 : 0;
            if (s->peaks[i])
                ZoQFntPrintf(nullptr, tx, int(16.0f * kH) - 2 * h + base - lift, 2, "%d",
                             Lines(s->peaks[i]));
            if (s->labels[i])
                ZoQFntPrintf(nullptr, tx, int(16.0f * kH) - h + base - lift, 2, "%s", s->labels[i]);
        }
        AfterDraw(s, i);
    }
    WindowDone(0);
}

} // namespace

void ZoTimeBarDraw(int handle) {
    if (handle == -1) {
        // The display switch governs handle -1 alone; other sets are drawn whenever asked for.
        if (!ZoTimeBarDisplay)
            return;
        if (!ZoTimeBarStyle) {
            ZoTimeBarDrawScale();
            return;
        }
    }
    if (ZoTimeBarSet *s = ZoTimeBarGetSet(handle))
        DrawColumns(s);
}

void ZoTimeBarDrawRows(int handle) {
    if (handle == -1 && !ZoTimeBarDisplay)
        return;
    ZoTimeBarSet *s = ZoTimeBarGetSet(handle);
    if (!s)
        return;
    // The text scale must be set before the labels are measured, and it stays in force until the
    // rows are printed at that same size.
    TextModes text(0.85f);
    float widest = 0.0f;
    for (int i = 0; i < s->slotCount; i++)
        if (s->labels[i]) {
            const float w = ZoQFntStrWidth(nullptr, s->labels[i]);
            if (w > widest)
                widest = w;
        }
    // The widest label as a fraction of the screen width; the bars begin to its right, so they
    // line up whatever the labels are.
    const float L = widest / (16.0f * kW);
    const int h = int(ZoQFntGetHeight(nullptr));
    for (int i = 0; i < s->slotCount; i++) {
        const uint32_t wm = Window(s, i, 1);
        if (!wm)
            continue;
        const int c = i + 1;
        const int x = int(16.0f * kW * (0.025f + 0.02f + L));
        const int y = int(16.0f * kH * (0.15f + 0.05f * float(c)));
        const int bh = int(16.0f * kH * 0.025f);
        ZoRndr2DRect(x, y, int(16.0f * kW * (float(wm) * 6e-5f * 120.0f / kH)), bh, s->colours[i],
                     nullptr);
        const int ty = y + bh - int(0.25f * float(h));
        if (s->labels[i])
            ZoQFntPrintf(nullptr, int(16.0f * kW * 0.025f), ty, 0, "%s", s->labels[i]);
        ZoQFntPrintf(nullptr, x, ty, 0, "%i", Lines(wm));
        ZoQFntPrintf(nullptr, int(16.0f * kW * 0.975f), ty, 1, "%i", Lines(s->peaks[i]));
        AfterDraw(s, i);
    }
    WindowDone(1);
}

void ZoTimeBarDrawScale() {
    ZoTimeBarSet *s = ZoTimeBarGetSet(-1);
    if (!s || s->slotCount < 1)
        return;
    const float f = float(Shown(s, 0)) * 6e-5f;
    // The scale widens on the 31st draw in a row above 80% of its width and narrows likewise when
    // 80% of one frame less would do. At 3 frames, 1.6 to 2.4 changes nothing. It never goes below
    // 2, which also keeps the division for p valid.
    if (f > 0.8f * float(st.scaleFrames)) {
        if (++st.scaleUp >= 31)
            st.scaleFrames++;
    } else
        st.scaleUp = 0;
    if (f < 0.8f * float(st.scaleFrames - 1)) {
        if (++st.scaleDown >= 31 && st.scaleFrames >= 3)
            st.scaleFrames--;
    } else
        st.scaleDown = 0;
    // A reference, so the subtraction is stored: slot 0 keeps only what slots 2 to 5 don't account
    // for, and 10000 less 3000 and 1000 leaves 6000. f was taken before this and still measures
    // the whole. The parts must not exceed slot 0, as the values are unsigned.
    uint32_t &whole = Shown(s, 0);
    for (int k = 2; k <= 5 && k < s->slotCount; k++)
        whole -= Shown(s, k);
    ZoRndr2DRect(240, 176, 9760, 128, 0x7F7F7F7F, nullptr);
    // Units per frame: 300 at 2 frames, where 10000 counts make a bar of about 180 units. The bars
    // are laid end to end from x = 20.
    const int p = 600 / st.scaleFrames;
    int x = 320;
    for (int i = 0; i < s->slotCount; i++) {
        const uint32_t t = Shown(s, i);
        if (!t)
            continue;
        const int w = int(float(t) * 6e-5f * float(p) * 16.0f);
        ZoRndr2DRect(x, 192, w, 32, s->colours[i], nullptr);
        x += w;
    }
    for (int k = 0; k <= st.scaleFrames; k++)
        ZoRndr2DLine(320 + 16 * k * p, 160, 320 + 16 * k * p, 320, 0x7F, nullptr);
}

int ZoTimeBarScaleFrames() {
    return st.scaleFrames;
}
