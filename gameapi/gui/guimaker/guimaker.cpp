// The GUI maker: made once from the big buffer, it keeps the open
// top-level windows in descending z-order, turns pad 0 into six inputs,
// updates the open windows last to first (a window may leave the list in
// its own update) and carries out the requests queued during the update:
// backouts, pages and deletions.
#include "gameapi/gui/guimaker/guimaker.h"

#include <cstring>

#include "gameapi/gui/guimaker/guiedit.h"
#include "ps2video.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zostrtab.h"
#include "zothread.h"

// Runs the interface from one shared state: Create builds the maker in the big buffer and records
// it there, and GUIMakerReset wipes the record. A frame is an Update, which reads input, runs the
// open windows and then serves the queues, and a Draw, which walks the same open list from a fresh
// display stack. Windows given to GiveDeathSentence are destroyed at the end of Update by
// DeleteWindow, which has ForgetWindow clear the pointers to them before GUIDelete. Passes that
// close many windows work on a copy of the lists, linked into the state so that ForgetWindow can
// reach it.
GUIMakerState GuiMaker;
// These are references to fields of GuiMaker, not copies, so a reset of the state shows through
// them at once.
GUIMaker *&g_guiMaker = GuiMaker.maker;
GUIBigBufferPool &g_bigBufferPool = GuiMaker.bigBuffer;
GUIWindow *&g_guiEditSelection = GuiMaker.editSelection;

// The scratch text's pointer is itself a field of GuiMaker, so it has to be freed before the
// assignment wipes it.
void GUIMakerReset() {
    GUIEditReset();
    GUIMakerFreeSourceScratch();
    GuiMaker = GUIMakerState{};
}

// The result is a reference, so a write such as the one in Update lands in the game's own flag
// when one is attached.
int32_t &GUIEditorActive() {
    return GuiMaker.editorActive ? *GuiMaker.editorActive : GuiMaker.ownEditorActive;
}

// Without a language attached by the game, an index of 0 is replaced by 1 before it is returned.
int32_t &GUILanguage() {
    if (!GuiMaker.language && !GuiMaker.ownLanguage)
        GuiMaker.ownLanguage = 1;
    return GuiMaker.language ? *GuiMaker.language : GuiMaker.ownLanguage;
}

// Also puts the repeat times back to their defaults, so custom values do not outlast a frame in
// which input is blocked or the editor is active.
void GUIInput::Reset() {
    repeatDelay = 0.3f;
    repeatInterval = 0.1f;
    held = pressed = fired = released = 0;
    for (int i = 0; i < GUIIN_COUNT; i++)
        value[i] = holdTime[i] = 0;
}

// Takes one frame's value for input i and derives the edge and repeat bits from it. The caller
// clears fired and released beforehand, because this method only sets them.
void GUIInput::SetButton(int i, float v, float dt) {
    const uint32_t bit = 1u << i;
    if (v != 0) {
        if (!(held & bit))
            pressed |= bit;
        else
            pressed &= ~bit;
        held |= bit;
        value[i] = v;
        // With a delay of 0.3, an interval of 0.1 and frames of 0.1, the input fires at hold time
        // 0, then at 0.4, where the time is set back to 0.3. Adding dt makes it 0.4 again, so from
        // there it fires once per 0.1.
        float &t = holdTime[i];
        // A little slack: frame times summed in floats fall just short.
        if (t >= repeatDelay + repeatInterval - 1e-5f) {
            t = repeatDelay;
            fired |= bit;
        } else if (t == 0) {
            fired |= bit;
        }
        // The time grows after the tests, so that the first frame of a hold still sees 0 and
        // fires.
        t += dt;
    } else {
        if (held & bit)
            released |= bit;
        held &= ~bit;
        value[i] = 0;
        holdTime[i] = 0;
    }
}

namespace {

// The 512 by 256 fallback keeps the sizes above zero when the video mode is not set yet;
// SetVirtualSize divides by them.
void InitDisplay(GUIDisplay *d) {
    d->x = d->y = 0;
    d->alpha = d->scale = 1;
    d->angle = 0;
    d->width = float(ZoVideo.width > 0 ? ZoVideo.width : 512);
    d->height = float(ZoVideo.height > 0 ? ZoVideo.height : 256);
}

// A negative alphaRef leaves the reference value that ZoMtlCreate gave. The result may be null,
// which Draw checks before it commits the materials.
ZoMtl *MakeMaterial(int alphaMode, int alphaRef) {
    ZoMtl *m = ZoMtlCreate(1);
    if (!m)
        return nullptr;
    m->colour[0] = m->colour[1] = m->colour[2] = 0.5f;
    m->alpha = 1.0f;
    uint64_t a = m->attr;
    a = ZoMtlSet(a, ZOMTL_A_ALPHA, uint32_t(alphaMode));
    a = ZoMtlSet(a, ZOMTL_A_KEPT, 2); // program variant
    a = ZoMtlSet(a, ZOMTL_A_DEPTH, 3);
    if (alphaRef >= 0)
        a = ZoMtlSet(a, ZOMTL_A_AREF, uint32_t(alphaRef));
    m->attr = a;
    return m;
}

// Stick shaping: a dead zone of 120 steps, the rest scaled to about +-1.
// The pad record keeps its axes centred on 0 (the raw byte less 128).
float Stick(int centred) {
    // An axis at 127 gives 7 / 8 = 0.875 and one at -128 gives -8 / 8 = -1; 120 and below in size
    // give 0, which lets the direction buttons take over in ProcessInput.
    int v = centred;
    if (v > 0)
        v = v < 120 ? 0 : v - 120;
    else if (v < 0)
        v = v > -120 ? 0 : v + 120;
    return float(v) / 8.0f;
}

} // namespace

GUIMaker::GUIMaker() {
    ZO_DEBUGMSG("GUIMaker::GUIMaker() begin...");
    // GUIF_ANIMATING starts set, so input is blocked in the first Update, which then clears the
    // flag.
    m_flags = GUIF_VISIBLE | GUIF_ANIMATING | GUIF_WASANIMATING | GUIF_GRIDALPHA;
    m_language = 1;
    InitDisplay(&m_screenDisplay);
    InitDisplay(&m_virtualDisplay);
    m_displayStack.Push(m_virtualDisplay);
    // Needs the screen display filled in first, since the scales are taken from its size.
    SetVirtualSize(int16_t(m_virtualDisplay.width), int16_t(m_virtualDisplay.height));
    m_outlineMaterial = MakeMaterial(ZOMTL_ALPHAOFF, -1);
    m_rectMaterial = MakeMaterial(ZOMTL_ALPHAMOD, 0);
    ZO_DEBUGMSG("GUIMaker::GUIMaker() ends.");
    m_listItemIndex = -1;
    SetLanguage(GUILanguage());
}

// A second call keeps the existing maker and goes on to set the databanks and the built-in
// registry. If the big buffer has no room, it returns with g_guiMaker still null.
void GUIMaker::Create(int numDatabanks) {
    if (!g_guiMaker) {
        void *block = GUIBigAlloc(&g_bigBufferPool, sizeof(GUIMaker));
        if (!block)
            return;
        g_guiMaker = new (block) GUIMaker();
    }
    g_guiMaker->m_currentDatabank = 0;
    g_guiMaker->SetNumDatabanks(numDatabanks);
    g_guiMaker->AddBuiltInActions();
    g_guiMaker->AddBuiltInQueries();
}

// Both sizes must be nonzero, as they are divisors. A 512 wide screen with a virtual width of 640
// gives m_scaleX = 0.8. Draw pushes m_virtualDisplay afresh, so a new size reaches the windows
// with the next drawing.
void GUIMaker::SetVirtualSize(int16_t width, int16_t height) {
    m_virtualDisplay.width = width;
    m_virtualDisplay.height = height;
    m_scaleX = m_screenDisplay.width / float(width);
    m_scaleY = m_screenDisplay.height / float(height);
    m_invVirtualWidth = 1.0f / float(width);
    m_invVirtualHeight = 1.0f / float(height);
}

void GUIMaker::Update(float dt) {
    if (m_flags & GUIF_EXITED)
        return;
    if (m_flags & GUIF_STARTEDITOR) {
        // Dropping GUIF_VISIBLE makes Draw return early once the editor takes over.
        m_flags &= ~(GUIF_STARTEDITOR | GUIF_VISIBLE);
        GUIEditorActive() = 1;
    }
    if (!(m_flags & GUIF_ANIMATING))
        m_flags &= ~GUIF_BACKINGOUT;
    if (GUIEditorActive())
        m_input.Reset();
    else
        ProcessInput(dt);
    // Last frame's animating state moves to GUIF_WASANIMATING and GUIF_ANIMATING starts clear, so
    // it stays set only if something raises it again. This must follow ProcessInput, which still
    // needs the old flag to decide whether input is blocked.
    m_flags = (m_flags & ~(GUIF_WASANIMATING | GUIF_ANIMATING)) |
              (m_flags & GUIF_ANIMATING ? GUIF_WASANIMATING : 0);
    // An update may take several windows off the list. With A, B and C open, if C's update closes
    // both B and C, the count drops to 1 and i = 1 is skipped by the range test.
    for (int i = m_numOpenWindows - 1; i >= 0; i--)
        if (i < m_numOpenWindows && m_openWindows[i])
            m_openWindows[i]->Update(1, dt);
    if (m_pendingBackout) {
        Backout(m_pendingBackout, 0);
        m_pendingBackout = nullptr;
    }
    // Placed before the pages and deletions: ClearAll empties both queues, so requests queued in
    // the same frame are dropped with the windows they name.
    if (m_flags & GUIF_CLEARALL)
        ClearAll();
    for (GUIWindow *&page : m_pageQueue)
        if (GUIWindow *w = page) {
            // The slot is emptied before SetState, so a page queued into it during that call is
            // not wiped afterwards.
            page = nullptr;
            w->SetState(1);
        }
    // Deleting one window can take another out of this list. With A, B, C doomed, if deleting C
    // also deletes A, ForgetWindow shifts the list to B, null, null; DeleteWindow ignores the null
    // at i = 1 and B follows at i = 0.
    for (int i = m_numDoomed - 1; i >= 0; i--) {
        GUIWindow *w = m_doomed[i];
        m_doomed[i] = nullptr;
        DeleteWindow(w);
    }
    m_numDoomed = 0;
}

void GUIMaker::ProcessInput(float dt) {
    if (GUIEditorActive() || IsInputBlocked()) {
        if (IsInputBlocked() && m_input.pressed)
            ZO_DEBUGMSG("GUI input blocked by animating window!");
        // Returning here leaves m_acceptMaskOverride alone, so an override set while input is
        // blocked waits for the first frame that reads the pad.
        m_input.Reset();
        return;
    }
    m_input.fired = m_input.released = 0;
    uint32_t accept = ZOPAD_CROSS;
    // The override replaces the cross button for a single read and then lapses.
    if (m_acceptMaskOverride) {
        accept = m_acceptMaskOverride;
        m_acceptMaskOverride = 0;
    }
    const ZoPad *pad = GuiMaker.pads ? GuiMaker.pads[0] : nullptr;
    const uint32_t held = pad ? pad->buttons : 0, pressed = pad ? pad->pressed : 0;
    // Accept is fed from the pad's press edge rather than its held state, so keeping the button
    // down does not repeat it. Back differs: circle counts while held and can repeat, triangle
    // cannot.
    m_input.SetButton(GUIIN_ACCEPT, pressed & accept ? 1.0f : 0.0f, dt);
    m_input.SetButton(GUIIN_BACK, (pressed & ZOPAD_TRIANGLE) || (held & ZOPAD_CIRCLE) ? 1.0f : 0.0f,
                      dt);
    m_input.SetButton(GUIIN_EXTRA, pressed & ZOPAD_SQUARE ? 1.0f : 0.0f, dt);
    m_input.SetButton(GUIIN_SHOULDER,
                      held & (ZOPAD_L1 | ZOPAD_L2 | ZOPAD_R1 | ZOPAD_R2) ? 1.0f : 0.0f, dt);
    // The stick goes first and the direction buttons serve only when it rests in its dead zone.
    // Left wins over right if both are down, and up over down below.
    float h = pad ? Stick(pad->leftX) : 0;
    if (h == 0)
        h = held & ZOPAD_LEFT ? -1.0f : held & ZOPAD_RIGHT ? 1.0f : 0.0f;
    m_input.SetButton(GUIIN_HORIZONTAL, h, dt);
    float v = pad ? Stick(pad->leftY) : 0;
    if (v == 0)
        v = held & ZOPAD_UP ? -1.0f : held & ZOPAD_DOWN ? 1.0f : 0.0f;
    m_input.SetButton(GUIIN_VERTICAL, v, dt);
}

void GUIMaker::Draw() {
    if (!(m_flags & GUIF_VISIBLE) || (m_flags & GUIF_EXITED))
        return;
    // The two materials are committed at the first drawing, when the
    // renderer is up: the maker may be made before it.
    if (!GuiMaker.materialsCommitted) {
        GuiMaker.materialsCommitted = 1;
        for (ZoMtl *m : {m_outlineMaterial, m_rectMaterial})
            if (m)
                ZoMtlUpdate(m);
    }
    if (m_flags & GUIF_BACKDROP)
        DrawBackdrop();
    m_scratchIndex = 0;
    // Starting from the virtual display alone keeps anything left on the stack by earlier drawing
    // from shifting this frame's windows.
    m_displayStack.Empty();
    m_displayStack.Push(m_virtualDisplay);
    for (int i = 0; i < m_numOpenWindows; i++)
        m_openWindows[i]->Draw();
}

ZoWChar *GUIMaker::ScratchText() {
    // The buffers form a ring of GUI_SCRATCH entries: the 43rd call in a frame hands out the first
    // one again, so a returned text must not be kept for long.
    return m_scratchText[m_scratchIndex++ % GUI_SCRATCH];
}

bool GUIMaker::IsWindowOpen(const char *name) const {
    for (int i = m_numOpenWindows - 1; i >= 0; i--)
        if (m_openWindows[i]->m_name && ZoStrICmp(m_openWindows[i]->m_name, name) == 0)
            return true;
    return false;
}

void GUIMaker::AddOpenWindow(GUIWindow *w) {
    if (m_numOpenWindows >= GUI_MAX_OPEN) {
        ZO_DEBUGMSG("TOO MANY GUI WINDOWS!!!!");
        return;
    }
    // The window goes before the first one with a lower z-order, hence after its equals: with 30,
    // 20, 10 open, a new 20 lands at index 2. The scan goes on after the place is found, because w
    // may already stand further down and must not enter twice.
    int at = m_numOpenWindows;
    for (int i = 0; i < m_numOpenWindows; i++) {
        if (m_openWindows[i] == w)
            return;
        if (at == m_numOpenWindows && m_openWindows[i]->m_zOrder < w->m_zOrder)
            at = i;
    }
    for (int i = m_numOpenWindows; i > at; i--)
        m_openWindows[i] = m_openWindows[i - 1];
    m_openWindows[at] = w;
    m_numOpenWindows++;
}

void GUIMaker::RemoveOpenWindow(GUIWindow *w) {
    for (int i = 0; i < m_numOpenWindows; i++)
        if (m_openWindows[i] == w) {
            // Closing the gap by shifting keeps the z-order; the freed last slot is nulled.
            for (int k = i; k + 1 < m_numOpenWindows; k++)
                m_openWindows[k] = m_openWindows[k + 1];
            m_openWindows[--m_numOpenWindows] = nullptr;
            return;
        }
}

// Only queues the window; Update deletes it later, so code still using it in this frame can
// finish. A repeated sentence is ignored, which prevents a second deletion, and one beyond
// GUI_MAX_DOOMED is refused, leaving the window alive.
void GUIMaker::GiveDeathSentence(GUIWindow *w) {
    if (!w)
        return;
    for (int i = 0; i < m_numDoomed; i++)
        if (m_doomed[i] == w)
            return;
    if (m_numDoomed >= GUI_MAX_DOOMED) {
        ZO_DEBUGMSG("Too many sentenced GUI windows: %s refused", w->m_name ? w->m_name : "");
        return;
    }
    // Kept in descending z-order like the open list. Update walks it from the end, so the lowest
    // z-order is deleted first.
    int at = m_numDoomed;
    for (int i = 0; i < m_numDoomed; i++)
        if (m_doomed[i]->m_zOrder < w->m_zOrder) {
            at = i;
            break;
        }
    for (int i = m_numDoomed; i > at; i--)
        m_doomed[i] = m_doomed[i - 1];
    m_doomed[at] = w;
    m_numDoomed++;
}

void GUIMaker::DeleteWindow(GUIWindow *w) {
    if (!w)
        return;
    RemoveOpenWindow(w);
    // Has to run while w is still whole, since it reads w's children.
    ForgetWindow(w); // the focus too
    for (int b = 0; b < m_numDatabanks; b++) {
        GUIWindowList &list = m_databanks[b].m_windows;
        if (list.m_list.Holds(w)) {
            list.m_list.Remove(w);
            break;
        }
    }
    // Holds guards the removal, as a window may name a parent whose child list does not contain
    // it.
    if (w->m_parent && w->m_parent->m_children.m_list.Holds(w))
        w->m_parent->m_children.m_list.Remove(w);
    GUIDelete(w);
}

namespace {

// The databank whose window pool a window came from; -1 for none.
int BankOfPool(const GUIMaker *m, const GUIPool *pool) {
    for (int b = 0; b < m->m_numDatabanks; b++)
        if (pool == &m->m_databanks[b].m_pools[GUIPOOL_WINDOW])
            return b;
    return -1;
}

// A part the source lacks counts as success and leaves the target as it is. The copy's m_window
// must be redirected, or it would go on naming the source window.
template <class T> bool CloneInto(T *&to, const T *from, GUIPool *pool, GUIWindow *owner) {
    if (!from)
        return true;
    to = GUINew<T>(pool, *from);
    if (!to)
        return false;
    to->m_window = owner;
    return true;
}

} // namespace

// Copies the window, its parts and, by recursion, its children. The new tree is not entered here
// in a databank's list or the open list; that is left to the caller.
GUIWindow *GUIMaker::CloneWindow(GUIWindow *w) {
    if (!w)
        return nullptr;
    if (w->m_type != GUITYPE_WINDOW) {
        ZO_WARNING("Unable to clone this type...");
        return nullptr;
    }
    // A clone is taken from its source's databank: while a dataset load on
    // the background thread is suspended, the current databank is the one
    // being read, and the main thread must not take memory from it.
    int bank = BankOfPool(this, w->m_pool);
    if (bank < 0)
        bank = m_currentDatabank;
    if (m_databanks[bank].m_loading && GuiMaker.backgroundLoad && !bgOnThread) {
        ZO_WARNING("Unable to clone %s: its databank is loading", w->m_name ? w->m_name : "");
        return nullptr;
    }
    GUIPool *pools = m_databanks[bank].m_pools;
    GUIWindow *c = GUINew<GUIWindow>(&pools[GUIPOOL_WINDOW], *w);
    if (!c)
        return nullptr;
    // The chain stops at the first part that finds no memory, and ok then skips the remaining
    // steps down to the cleanup.
    bool ok = CloneInto(c->m_list, w->m_list, &pools[GUIPOOL_LIST], c) &&
              CloneInto(c->m_text, w->m_text, &pools[GUIPOOL_TEXT], c) &&
              CloneInto(c->m_button, w->m_button, &pools[GUIPOOL_BUTTON], c);
    if (ok && w->m_events) {
        c->m_events = GUINew<GUIInteraction>(&pools[GUIPOOL_INTERACTION], *w->m_events);
        ok = c->m_events != nullptr;
    }
    for (GUIWindow *child = w->m_children.First(); ok && child; child = child->Next()) {
        GUIWindow *cc = CloneWindow(child);
        if (!cc) {
            ok = false;
            break;
        }
        cc->m_parent = c;
        c->m_children.Append(cc);
    }
    if (!ok) {
        // A half-built clone is taken down again, so the caller gets a complete tree or null.
        DeleteWindow(c);
        return nullptr;
    }
    return c;
}

// The banks are cleared first; the lists that could still point at their windows are then zeroed
// whole instead of being unpicked one window at a time.
void GUIMaker::ClearAll() {
    for (int b = 0; b < m_numDatabanks; b++)
        ClearDatabank(b);
    m_flags &= ~GUIF_CLEARALL;
    m_displayStack.Empty();
    std::memset(m_pageQueue, 0, sizeof m_pageQueue);
    std::memset(m_openWindows, 0, sizeof m_openWindows);
    m_numOpenWindows = 0;
    std::memset(m_focusStack, 0, sizeof m_focusStack);
    std::memset(m_doomed, 0, sizeof m_doomed);
    m_numDoomed = 0;
    ZoStringTableReset();
}

GUIWindow *GUIMaker::GetRootWindow(GUIWindow *w) {
    while (w && w->m_parent)
        w = w->m_parent;
    return w;
}

// The lowest-numbered bank wins when a name occurs twice. Banks still loading are skipped unless
// asked for, since their windows may not be fully read yet.
GUIWindow *GUIMaker::FindWindow(const char *name, bool includeLoading) const {
    for (int b = 0; b < m_numDatabanks; b++) {
        if (m_databanks[b].m_loading && !includeLoading)
            continue;
        if (GUINamed *o = m_databanks[b].m_windows.Find(name))
            return static_cast<GUIWindow *>(o);
    }
    return nullptr;
}

// Asks FindChild of the windows in each bank's list and, unlike FindWindow, does not skip banks
// that are loading.
GUIWindow *GUIMaker::FindWindowDeep(const char *name) const {
    for (int b = 0; b < m_numDatabanks; b++)
        for (GUIWindow *w = m_databanks[b].m_windows.First(); w; w = w->Next())
            if (GUIWindow *f = w->FindChild(name))
                return f;
    return nullptr;
}

// The generated finders search the banks in order, loading ones included, and return the first
// match or null.
#define GUI_FINDER(Fn, T, list)                                                                    \
    T *GUIMaker::Fn(const char *name) const {                                                      \
        for (int b = 0; b < m_numDatabanks; b++)                                                   \
            if (GUINamed *o = m_databanks[b].list.Find(name))                                      \
                return static_cast<T *>(o);                                                        \
        return nullptr;                                                                            \
    }
GUI_FINDER(FindFont, GUIFont, m_fonts)
GUI_FINDER(FindImage, GUIImage, m_images)
GUI_FINDER(FindMovie, GUIMovie, m_movies)
GUI_FINDER(FindIcon, GUIIcon, m_icons)
GUI_FINDER(FindStyle, GUIStyle, m_styles)
#undef GUI_FINDER

bool GUIMaker::SetWindowState(const char *name, int state) {
    // Passing false means a window in a bank that is still loading counts as not found.
    GUIWindow *w = FindWindow(name, false);
    if (!w) {
        ZO_DEBUGMSG("WARNING: Failed to find window '%s'", name ? name : "");
        return false;
    }
    w->SetState(state);
    return true;
}

namespace {

// The array must hold GUI_MAX_OPEN + GUI_MAX_DOOMED entries. A window both open and sentenced is
// copied twice.
int CopyClosing(const GUIMaker *m, GUIWindow **out) {
    int n = 0;
    for (int i = 0; i < m->m_numOpenWindows; i++)
        out[n++] = m->m_openWindows[i];
    for (int i = 0; i < m->m_numDoomed; i++)
        out[n++] = m->m_doomed[i];
    return n;
}

// Closing one window can delete another of the copy (a dynamic list's
// entries, Forget below): the copy is closed with those left out.
template <class F> void CloseCopy(GUIWindow **copy, int n, F close) {
    // The pass lives on the stack and is linked in front of any pass already running, so nested
    // closings are all reachable. It must be unlinked before returning.
    GUIClosingPass pass{copy, n, GuiMaker.closing};
    GuiMaker.closing = &pass;
    for (int i = 0; i < n; i++)
        if (copy[i])
            close(copy[i]);
    GuiMaker.closing = pass.outer;
}

} // namespace

// Works on a copy because SetState may change the open list during the walk. A null keep closes
// them all.
void GUIMaker::DeactivateAllExcept(GUIWindow *keep) {
    GUIWindow *copy[GUI_MAX_OPEN + GUI_MAX_DOOMED];
    CloseCopy(copy, CopyClosing(this, copy), [&](GUIWindow *w) {
        if (w != keep)
            w->SetState(0);
    });
}

void GUIMaker::DeactivateAllExceptNow(GUIWindow *keep) {
    GUIWindow *copy[GUI_MAX_OPEN + GUI_MAX_DOOMED];
    CloseCopy(copy, CopyClosing(this, copy), [&](GUIWindow *w) {
        if (w != keep)
            w->SetStateNow(0);
    });
    // Cleared after the closings, so pages queued earlier or by the closings themselves do not
    // open in the next Update.
    std::memset(m_pageQueue, 0, sizeof m_pageQueue);
}

namespace {

// Every pointer a window of the tree under from keeps to gone is cleared.
void Forget(GUIWindow *from, const GUIWindow *gone) {
    if (!from || from == gone)
        return;
    if (from->m_depends == gone)
        from->m_depends = nullptr;
    if (from->m_backPage == gone)
        from->m_backPage = nullptr;
    if (GUIList *l = from->m_list) {
        if (l->m_template == gone)
            l->m_template = nullptr;
        if (l->m_upArrow == gone)
            l->m_upArrow = nullptr;
        if (l->m_downArrow == gone)
            l->m_downArrow = nullptr;
        // A template is reached through the list rather than the child tree, so it needs its own
        // descent. If it was the deleted window, it is null by now and the call returns at once.
        Forget(l->m_template, gone);
    }
    for (GUIWindow *c = from->m_children.First(); c; c = c->Next())
        Forget(c, gone);
}

} // namespace

// Nothing keeps a window once its block may serve another: a window deleted
// before its sentence runs (a dynamic list's entry) leaves the sentenced
// ones, and its children and the windows that name it forget it.
void GUIMaker::ForgetWindow(GUIWindow *w) {
    RemoveFocus(w);
    // One match is enough, since GiveDeathSentence admits no duplicates.
    for (int i = 0; i < m_numDoomed; i++)
        if (m_doomed[i] == w) {
            for (int k = i; k + 1 < m_numDoomed; k++)
                m_doomed[k] = m_doomed[k + 1];
            m_doomed[--m_numDoomed] = nullptr;
            break;
        }
    for (GUIWindow *&page : m_pageQueue)
        if (page == w)
            page = nullptr;
    if (m_pendingBackout == w)
        m_pendingBackout = nullptr;
    // Covers outer passes as well, and does not stop at the first match because a copy can hold
    // the same window twice. The entry is nulled, not removed, so CloseCopy's index stays valid.
    for (GUIClosingPass *p = GuiMaker.closing; p; p = p->outer)
        for (int i = 0; i < p->count; i++)
            if (p->windows[i] == w)
                p->windows[i] = nullptr;
    // A child that outlives w would otherwise have DeleteWindow or GetRootWindow follow a dead
    // parent pointer.
    for (GUIWindow *c = w->m_children.First(); c; c = c->Next())
        c->m_parent = nullptr;
    for (int b = 0; b < m_numDatabanks; b++)
        for (GUIWindow *r = m_databanks[b].m_windows.First(); r; r = r->Next())
            Forget(r, w);
}
