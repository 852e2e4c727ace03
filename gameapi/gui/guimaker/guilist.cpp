// Lists: the content that turns a window's children into a menu with one
// selected entry, moved by the directional inputs, scrolled smoothly and
// laid out in a row, column or grid; a dynamic list keeps as many clones of
// its template as its query reports.
#include "gameapi/gamelib/audio.h"
#include "gameapi/gui/guimaker/guimaker.h"

namespace {

// Keeps the selection, scroll position and clones of a list window in step. Update selects a first
// entry when there is none, lets FillDynamic match the children to the query's count, reads the
// input if the list has focus, and updates the open children. Select carries out a change of
// selection and also sets m_firstVisible and the arrows; Draw then eases m_scroll towards that
// entry. Paging and scrolling rest on the columns, rows and visible count that Resolve works out,
// so it has to run first.
GUIWindow *Prev(const GUIWindow *w) {
    return static_cast<GUIWindow *>(w->prev);
}

GUIWindow *Last(const GUIWindow *owner) {
    return static_cast<GUIWindow *>(owner->m_children.m_list.tail);
}

// A clone goes with the clones of its children.
void DeleteTree(GUIMaker *m, GUIWindow *w) {
    // The loop relies on DeleteWindow taking the window off its parent's list; that is what ends
    // it.
    while (GUIWindow *c = Last(w))
        DeleteTree(m, c);
    m->DeleteWindow(w);
}

} // namespace

int GUIList::Count() const {
    return m_window ? m_window->m_children.m_list.count : 0;
}

GUIWindow *GUIList::Child(int i) const {
    if (!m_window || i < 0)
        return nullptr;
    GUIWindow *c = m_window->m_children.First();
    for (; c && i > 0; i--)
        c = c->Next();
    return c;
}

// Without GUILIST_SKIPDEAD every entry counts as live; with it only interact states 0 and 1 do.
bool GUIList::Live(const GUIWindow *w) const {
    return !(m_listFlags & GUILIST_SKIPDEAD) || w->m_interactState == 0 || w->m_interactState == 1;
}

void GUIList::Resolve() {
    m_visibleCount = 0;
    GUIWindow *e = m_template ? m_template : (m_window ? m_window->m_children.First() : nullptr);
    if (!e)
        return;
    // An entry of no size counts as one column or row, not as infinitely many.
    const float cw = e->m_size[0] + m_space, ch = e->m_size[1] + m_space;
    // The 0.1 makes up for the space not needed after the last entry: three entries of 96 with a
    // space of 4 fill 296, and 296 / 100 + 0.1 still gives 3.
    const int columns = cw > 0 ? int(m_window->m_size[0] / cw + 0.1f) : 1;
    const int rows = ch > 0 ? int(m_window->m_size[1] / ch + 0.1f) : 1;
    // At least 1, so that a page step is not 0, and at most what an int16_t holds.
    m_columns = int16_t(columns < 1 ? 1 : columns > 0x7FFF ? 0x7FFF : columns);
    m_rows = int16_t(rows < 1 ? 1 : rows > 0x7FFF ? 0x7FFF : rows);
    m_visibleCount = int16_t(int(m_columns) * m_rows > 0x7FFF ? 0x7FFF : m_columns * m_rows);
}

// Step() entries on from, counting only live ones, forwards or back.
GUIWindow *GUIList::StepLive(GUIWindow *from, bool forward) const {
    if (!from || !m_window)
        return nullptr;
    // With a step of 1 and entry 1 dead, the walk from 0 ends at 2. Past the end, a list without
    // GUILIST_LOOP gives null.
    int s = Step();
    bool seen = false;
    int ends = 0;
    for (GUIWindow *e = from;;) {
        e = forward ? e->Next() : Prev(e);
        if (!e) {
            if (!(m_listFlags & GUILIST_LOOP))
                return nullptr;
            // Ends the walk in a looping list with no live entry: from the third pass over an end,
            // a dead one is accepted.
            if (++ends >= 3)
                seen = true;
            e = forward ? m_window->m_children.First() : Last(m_window);
        }
        s--;
        if (Live(e))
            seen = true;
        if (s <= 0 && seen)
            return e;
    }
}

GUIWindow *GUIList::NextLive(GUIWindow *from) const {
    return StepLive(from, true);
}

GUIWindow *GUIList::PrevLive(GUIWindow *from) const {
    return StepLive(from, false);
}

GUIWindow *GUIList::GetSelectedWindow() const {
    return m_selected < 0 ? nullptr : Child(m_selected);
}

GUIWindow *GUIList::FindWindowAt(int *index, float x, float y) {
    GUIWindow *w = m_window;
    if (!w)
        return nullptr;
    const bool horizontal = (m_listFlags & GUILIST_HORIZONTAL) != 0;
    float ox = w->m_pos[0], oy = w->m_pos[1];
    // Entries are tried before the list itself. The running offset lays them end to end, since
    // their own positions do not include their place in the list.
    for (GUIWindow *e = w->m_children.First(); e; e = e->Next()) {
        if (GUIWindow *f = e->FindWindowAt(index, x - ox, y - oy))
            if (GUICountedOff(index))
                return f;
        if (horizontal)
            ox += e->m_size[0] + m_space;
        else
            oy += e->m_size[1] + m_space;
    }
    const bool inside = w->m_pos[0] < x && x < w->m_pos[0] + w->m_size[0] && w->m_pos[1] < y &&
                        y < w->m_pos[1] + w->m_size[1];
    return inside && GUICountedOff(index) ? w : nullptr;
}

void GUIList::Select(GUIWindow *entry) {
    if (!m_window)
        return;
    GUIWindow *target = entry;
    if (entry) {
        // The entry may not take state 1; a list that skips dead entries then passes the selection
        // on to the next live one.
        entry->SetInteractState(1);
        if (entry->m_interactState != 1 && (m_listFlags & GUILIST_SKIPDEAD))
            target = NextLive(entry);
        m_selected = int16_t(target ? target->GetSiblingIndex() : 0);
    }
    // With a null entry every child goes to state 0 and m_selected keeps its value.
    for (GUIWindow *c = m_window->m_children.First(); c; c = c->Next())
        if (c != target)
            c->SetInteractState(0);
    if (m_selected < 0)
        return;
    if (m_listFlags & GUILIST_PAGESCROLL) {
        m_firstVisible = m_selected;
    } else {
        // The view moves just far enough: with 4 visible from 2, selecting 6 gives 6 - 4 + 1 = 3,
        // and selecting 1 gives 1.
        if (m_selected < m_firstVisible)
            m_firstVisible = m_selected;
        if (m_selected >= m_firstVisible + m_visibleCount)
            m_firstVisible = m_selected - m_visibleCount + 1;
    }
    GUIWindow *selected = GetSelectedWindow();
    if (m_downArrow) {
        // The arrow shows when a live entry other than the selected one follows the last visible
        // one. If the page is not full, the search starts from the selected entry.
        const int at = m_firstVisible + m_visibleCount - 1;
        GUIWindow *l = at <= 0 ? Child(0) : Child(at);
        GUIWindow *n = NextLive(l ? l : selected);
        m_downArrow->m_alphaKeys[0] = n && n != selected ? 1.0f : 0.0f;
    }
    if (m_upArrow) {
        GUIWindow *f = m_firstVisible <= 0 ? Child(0) : Child(m_firstVisible);
        GUIWindow *p = PrevLive(f ? f : selected);
        m_upArrow->m_alphaKeys[0] = p && p != selected ? 1.0f : 0.0f;
    }
}

void GUIList::SelectIndex(int index) {
    // Stored before the range test, so an index given before the entries exist is kept, and
    // SetState can select it once FillDynamic has made them.
    m_selected = int16_t(index);
    if (Count() < index)
        return;
    Select(index < 1 ? Child(0) : Child(index));
}

void GUIList::HandleInput() {
    GUIMaker *m = g_guiMaker;
    GUIWindow *w = m_window;
    if (!m || !w || !m->IsInFocus(w))
        return;
    GUIWindow *k = GetSelectedWindow();
    if (k)
        m->m_listItemIndex = k->GetSiblingIndex();
    const bool horizontal = (m_listFlags & GUILIST_HORIZONTAL) != 0;
    const int primary = horizontal ? GUIIN_HORIZONTAL : GUIIN_VERTICAL;
    const int secondary = horizontal ? GUIIN_VERTICAL : GUIIN_HORIZONTAL;
    // In a grid the other axis moves by a whole line: in a horizontal list of 4 columns and 2
    // rows, down goes from entry 1 to 5. A jump of 1 would only repeat the main axis.
    int jump = horizontal ? (m_rows >= 2 ? m_columns : 0) : (m_columns >= 2 ? m_rows : 0);
    if (jump == 1)
        jump = 0;
    GUIWindow *n = nullptr;
    const float p = m->m_input.Fired(primary);
    if (p > 0)
        n = NextLive(k);
    else if (p < 0)
        n = PrevLive(k);
    const float s = m->m_input.Fired(secondary);
    // Comes after the main axis and overrides it. Stepping off either end leaves n as it was.
    if (s != 0 && jump && k) {
        GUIWindow *e = k;
        for (int i = 0; e && i < jump; i++)
            e = s > 0 ? e->Next() : Prev(e);
        if (e)
            n = e;
    }
    if (n && n != k) {
        if (n->m_button)
            Audio_PlaySfxByName("SFX_MENUMOVE", nullptr);
        Select(n);
    }
}

void GUIList::Update(int focus, float dt) {
    GUIWindow *w = m_window;
    if (!w)
        return;
    w->Animate(dt);
    // An empty list passes null, keeps its negative index and tries again at the next update.
    if (m_selected < 0)
        Select(w->m_children.First());
    if (w->m_state)
        FillDynamic();
    if (focus)
        HandleInput();
    // Closed children are counted too, because m_selected is an index among all of them.
    int i = 0;
    for (GUIWindow *c = w->m_children.First(); c; i++) {
        // Read before the update, in case c is gone afterwards.
        GUIWindow *next = c->Next();
        if (c->m_state)
            c->Update(c->m_button ? i == m_selected : focus, dt);
        c = next;
    }
}

void GUIList::SetState(int state) {
    if (!state)
        return;
    // The clones must exist before the selected index can be looked up.
    FillDynamic();
    GUIWindow *e = GetSelectedWindow();
    if (!e)
        e = Child(0);
    if (!e) {
        Select(nullptr);
        return;
    }
    if (e->m_button)
        e->m_button->m_wasSelected = 0;
    Select(e);
}

void GUIList::SetStateNow(int state) {
    if (state) {
        FillDynamic();
        return;
    }
    ClearDynamic();
    if (GUIWindow *e = GetSelectedWindow())
        if (e->m_button)
            e->m_button->m_wasSelected = 0;
}

void GUIList::FillDynamic() {
    GUIMaker *m = g_guiMaker;
    GUIWindow *w = m_window;
    if (!m_dynamicQuery || !m_dynamicQuery->m_handler || !w || !m)
        return;
    // A handler that writes nothing leaves 0, which removes every entry.
    m_dynamicCount = 0;
    m_dynamicQuery->m_handler(w, reinterpret_cast<intptr_t *>(&m_dynamicCount), 0);
    const int want = m_dynamicCount;
    if (want < Count()) {
        // Surplus entries go from the tail, closed before they are deleted: with 5 entries and 3
        // reported, the last two go and the selection returns to the first.
        while (Count() > want && Count() > 0) {
            GUIWindow *c = Last(w);
            c->SetStateNow(0);
            DeleteTree(m, c);
        }
        for (GUIWindow *c = w->m_children.First(); c; c = c->Next())
            c->SetInteractState(1);
        m_selected = 0;
        Select(w->m_children.First());
    }
    if (want > Count()) {
        ZO_DEBUGMSG("Allocating %d GUIWindows...", want - Count());
        // Without a template nothing is added. If cloning fails the list stays short, and the next
        // Update of an open list tries again.
        while (m_template && Count() < want) {
            GUIWindow *c = m->CloneWindow(m_template);
            if (!c)
                break;
            w->m_children.Append(c);
            c->m_parent = w;
            c->SetState(1);
        }
        if (Count() < want)
            ZO_DEBUGMSG("Dynamic list only able to create %d/%d windows", Count(), want);
    }
}

void GUIList::ClearDynamic() {
    GUIMaker *m = g_guiMaker;
    GUIWindow *w = m_window;
    // Every child of a list with a query is treated as a clone; a list without one is left alone.
    // m_selected is kept for the next opening.
    if (!m_dynamicQuery || !w || !m)
        return;
    int removed = 0;
    while (GUIWindow *c = Last(w)) {
        c->SetStateNow(0);
        DeleteTree(m, c);
        removed++;
    }
    if (removed)
        ZO_DEBUGMSG("%s: Deleting %d dynamic entries", w->m_name ? w->m_name : "UNNAMED", removed);
}

void GUIList::Draw() {
    GUIMaker *m = g_guiMaker;
    GUIWindow *w = m_window;
    if (!m || !w || !GUIPushWindowDisplay(m, w, false))
        return;
    GUIDisplay &top = m->m_displayStack.entries[m->m_displayStack.count - 1];
    // Drawn before the scroll shifts the display, so the list's own content stays put while its
    // entries move.
    w->DrawSelf();
    const bool horizontal = (m_listFlags & GUILIST_HORIZONTAL) != 0;
    // These repeat the shifts made to top, but counted from the list's own corner, for the tests
    // against its size.
    float dx = 0, dy = 0;
    if (GUIWindow *s = GetSelectedWindow()) {
        const float size = horizontal ? s->m_size[0] : s->m_size[1];
        // Each drawing covers 40 percent of the remaining distance: from 0 towards 100 it goes 40,
        // 64, 78.4.
        m_scroll += (float(m_firstVisible) * size - m_scroll) * 0.4f;
        if (horizontal) {
            top.x -= m_scroll;
            dx = -m_scroll;
        } else {
            top.y -= m_scroll;
            dy = -m_scroll;
        }
    }
    for (GUIWindow *e = w->m_children.First(); e; e = e->Next()) {
        if (e->m_state) {
            bool visible = true;
            if (m_listFlags & GUILIST_CONSTRAINX) {
                if (dx + e->m_pos[0] < 0)
                    visible = false;
                // An entry that would cross the right edge starts a new row. In a width of 300,
                // with entries of 90 and a space of 10, the fourth would end at 390 and goes back
                // to the left.
                if (dx + e->m_pos[0] + e->m_size[0] > w->m_size[0]) {
                    top.x -= dx;
                    top.y += e->m_size[1] + m_space;
                    dy += e->m_size[1] + m_space;
                    dx = 0;
                }
            }
            // Tested after the wrap, which changes dy. Entries outside the height are hidden, not
            // wrapped.
            if ((m_listFlags & GUILIST_CONSTRAINY) &&
                (dy + e->m_pos[1] < 0 || dy + e->m_pos[1] + e->m_size[1] > w->m_size[1]))
                visible = false;
            if (visible) {
                e->Draw();
                if (horizontal)
                    top.x += m_space, dx += m_space;
                else
                    top.y += m_space, dy += m_space;
            }
        }
        // Closed and hidden entries still take up their size, so the ones after them keep their
        // place.
        if (horizontal)
            top.x += e->m_size[0], dx += e->m_size[0];
        else
            top.y += e->m_size[1], dy += e->m_size[1];
    }
    m->m_displayStack.Pop();
}

// A paging list steps by a page's length along its own direction, any other by one entry.
int GUIList::Step() const {
    if (!(m_listFlags & GUILIST_PAGESCROLL))
        return 1;
    return m_listFlags & GUILIST_HORIZONTAL ? m_columns : m_rows;
}
