// The registry of named actions and queries, with the built-ins. Scripts
// name them; the reader looks each name up once and falls back to "Dummy".
// Parameters that stand for windows are checked against the loaded trees
// before use: a script may give any word or number in their place.
#include <cstdio>
#include <cstring>

#include "gameapi/gui/guimaker/guimaker.h"

namespace {

// Gives GUI scripts their vocabulary: two tables of names and handlers become actions and queries
// allocated from the first databank's pools, and a lookup by name returns one of them or falls
// back on the dummy entry. An action gets the acting window and a parameter; a query writes its
// answer through an out pointer. Parameters naming windows or lists are first searched for in the
// loaded trees, and unknown ones are refused. The on-screen keyboard's handlers share the key
// table and edit strings that GUISetKeyboardChars() prepares. A databank must exist before the
// built-ins are added, or nothing gets registered.
GUIMaker *M() {
    return g_guiMaker;
}

// Compares addresses only and never reads through p, so p may hold any value. Covers root, its
// following siblings and all their descendants; a list's template is tested separately through the
// list that holds it.
bool InTree(GUIWindow *root, const void *p) {
    for (GUIWindow *w = root; w; w = w->Next()) {
        if (w == p || (w->m_list && w->m_list->m_template == p))
            return true;
        if (InTree(w->m_children.First(), p))
            return true;
    }
    return false;
}

// Whether p is a window of a databank or an open (possibly cloned) one.
GUIWindow *AsWindow(intptr_t p) {
    GUIMaker *m = M();
    if (!p || !m)
        return nullptr;
    const void *v = reinterpret_cast<const void *>(p);
    for (int b = 0; b < m->m_numDatabanks; b++)
        if (InTree(m->Bank(b)->m_windows.First(), v))
            return reinterpret_cast<GUIWindow *>(p);
    // The open window is compared by itself and the walk starts at its children, because a walk
    // from the window would go on to its siblings as well.
    for (int i = 0; i < m->m_numOpenWindows; i++)
        if (m->m_openWindows[i] == v || InTree(m->m_openWindows[i]->m_children.First(), v))
            return reinterpret_cast<GUIWindow *>(p);
    return nullptr;
}

// Returns the pointer held by the tree; p is used for comparison only.
GUIList *ListOf(GUIWindow *root, intptr_t p) {
    for (GUIWindow *w = root; w; w = w->Next()) {
        if (w->m_list && reinterpret_cast<intptr_t>(w->m_list) == p)
            return w->m_list;
        if (GUIList *l = ListOf(w->m_children.First(), p))
            return l;
    }
    return nullptr;
}

// Searches the databanks only, whereas AsWindow() also accepts open windows.
GUIList *AsList(intptr_t p) {
    GUIMaker *m = M();
    if (!p || !m)
        return nullptr;
    for (int b = 0; b < m->m_numDatabanks; b++)
        if (GUIList *l = ListOf(m->Bank(b)->m_windows.First(), p))
            return l;
    return nullptr;
}

// A list with a dynamic query takes its length from m_dynamicCount and not from its child windows,
// so the scroll limits must use this instead of Count().
int ListItems(const GUIList *l) {
    return l->m_dynamicQuery ? l->m_dynamicCount : l->Count();
}

void ActDummy(GUIWindow *, intptr_t, GUIAction *) {
    ZO_DEBUGMSG("WARNING: Requested GUIAction not found");
}

// The target is checked before anything changes, so a bad parameter leaves the current page open.
void ChangePage(GUIWindow *w, intptr_t param, bool back, const char *name) {
    GUIWindow *p = AsWindow(param);
    if (!p) {
        ZO_DEBUGMSG("%s doesn't recognise parameter", name);
        return;
    }
    if (!w)
        return;
    // The acting window may sit deep inside the page; it is the page's root that gets closed.
    GUIWindow *r = GUIMaker::GetRootWindow(w);
    r->SetState(0);
    // Without a way back the link is cleared, as one from an earlier visit could still be there.
    p->m_backPage = back ? r : nullptr;
    M()->SetNewPage(p);
}

void GUI_ChangePage(GUIWindow *w, intptr_t p, GUIAction *) {
    ChangePage(w, p, true, "GUI_ChangePage");
}
void GUI_ChangePageNoBack(GUIWindow *w, intptr_t p, GUIAction *) {
    ChangePage(w, p, false, "GUI_ChangePageNoBack");
}
// Leaves the present page open and the new page's back link as it was.
void GUI_AddPage(GUIWindow *, intptr_t param, GUIAction *) {
    GUIWindow *p = AsWindow(param);
    if (!p) {
        ZO_DEBUGMSG("GUI_AddPage doesn't recognise parameter");
        return;
    }
    M()->SetNewPage(p);
}

// The parameter is optional: when it names no known window, the acting window's own page is
// closed.
void ActClosePage(GUIWindow *w, intptr_t param, GUIAction *) {
    if (GUIWindow *p = AsWindow(param))
        p->SetState(0);
    else if (w)
        GUIMaker::GetRootWindow(w)->SetState(0);
}

void ActGiveDeathSentence(GUIWindow *w, intptr_t, GUIAction *) {
    M()->GiveDeathSentence(w);
}
// Only raises a flag; nothing is closed while the handler runs.
void ActExitGUI(GUIWindow *, intptr_t, GUIAction *) {
    M()->m_flags |= GUIF_EXITED;
}
void ActStartEditor(GUIWindow *, intptr_t, GUIAction *) {
    M()->m_flags |= GUIF_STARTEDITOR;
}
// The parameter is a plain number here, so it is not looked up as a window.
void ActBackout(GUIWindow *w, intptr_t p, GUIAction *) {
    M()->Backout(w, int(p));
}

// The scroll actions work on the list content of the acting window (or,
// for ScrollToMe, of its parent); a window without one is left alone.
void ActScrollToBottom(GUIWindow *w, intptr_t, GUIAction *) {
    if (GUIList *l = w ? w->m_list : nullptr) {
        // Twelve items with five visible scroll to 7. Three items give -2, which becomes 0.
        const int first = ListItems(l) - l->m_visibleCount;
        l->m_firstVisible = first > 0 ? first : 0;
    }
}
void ActScrollToTop(GUIWindow *w, intptr_t, GUIAction *) {
    if (GUIList *l = w ? w->m_list : nullptr)
        l->m_firstVisible = 0;
}
void ActScrollToMe(GUIWindow *w, intptr_t, GUIAction *) {
    GUIList *l = w && w->m_parent ? w->m_parent->m_list : nullptr;
    if (!l)
        return;
    // Puts the window in the middle of the view: item 6 with five visible gives 6 - 2 = 4.
    int first = w->GetSiblingIndex() - l->m_visibleCount / 2;
    const int last = ListItems(l) - l->m_visibleCount;
    // The upper limit is applied before the lower one, because last is negative for a list shorter
    // than its view and the result must still end at 0. With twelve items and five visible, item
    // 11 gives 9 and is held at 7.
    if (first > last)
        first = last;
    l->m_firstVisible = first > 0 ? first : 0;
}
// Works on the list of the window named by the parameter, not on the acting one. After the last
// item, or with nothing selected, it takes the first; the count test above that step makes sure
// there is one.
void ActCycle(GUIWindow *, intptr_t param, GUIAction *) {
    GUIWindow *p = AsWindow(param);
    GUIList *l = p ? p->m_list : nullptr;
    if (!l || l->Count() == 0)
        return;
    GUIWindow *sel = l->GetSelectedWindow();
    GUIWindow *next = sel ? sel->Next() : nullptr;
    l->Select(next ? next : l->Child(0));
}

// Going past the maximum returns to the minimum, without stopping at the maximum: with 0 to 10 in
// steps of 4 the values are 0, 4, 8 and 0 again.
void ActCycleSlider(GUIWindow *w, intptr_t, GUIAction *) {
    if (GUIButton *b = w ? w->m_button : nullptr) {
        b->m_sliderValue = int16_t(b->m_sliderValue + b->m_sliderStep);
        if (b->m_sliderValue > b->m_sliderMax)
            b->m_sliderValue = b->m_sliderMin;
    }
}

void ActSetFocus(GUIWindow *w, intptr_t param, GUIAction *) {
    if (GUIWindow *p = AsWindow(param)) {
        M()->SetFocus(p);
        return;
    }
    // Without a valid target the focus is given up, but only if the acting window or one of its
    // ancestors holds it; a window elsewhere cannot take it away.
    for (GUIWindow *a = w; a; a = a->m_parent)
        if (a == M()->GetFocus()) {
            M()->SetFocus(nullptr); // pops
            return;
        }
}

void ActHighlightTop(GUIWindow *w, intptr_t, GUIAction *) {
    if (w && w->m_list)
        w->m_list->Select(w->m_list->Child(0));
}
void ActHighlightBottom(GUIWindow *w, intptr_t, GUIAction *) {
    if (w && w->m_list)
        w->m_list->Select(w->m_list->Child(w->m_list->Count() - 1));
}

// The window's place among its siblings is the index into the key table, so the key windows must
// stand in table order with no other siblings before them.
void ActKeyPressed(GUIWindow *w, intptr_t, GUIAction *) {
    if (!w)
        return;
    const int i = w->GetSiblingIndex();
    if (i < 0 || i >= GuiMaker.numKeys)
        return;
    const ZoWChar *key = GuiMaker.keys[i];
    const int len = ZoWStrLen(GuiMaker.editString);
    // The whole string is compared, so a key with just the letter O still types that letter.
    if (key[0] == 'O' && key[1] == 'K' && key[2] == 0) {
        // Typing changes only editString; this copy is what makes the text final, and it is made
        // before the page is left.
        ZoWStrCpy(GuiMaker.finalString, GuiMaker.editString);
        M()->Backout(w, 0);
    } else if (key[0] == '<') {
        if (len > 0)
            GuiMaker.editString[len - 1] = 0;
    } else if (len < GUI_EDIT_MAX) {
        // len is at most GUI_EDIT_MAX - 1 here, so the terminator goes no further than index
        // GUI_EDIT_MAX. At full length, further keys are ignored.
        GuiMaker.editString[len] = key[0];
        GuiMaker.editString[len + 1] = 0;
    }
}

void ActKeyClearString(GUIWindow *, intptr_t, GUIAction *) {
    GuiMaker.editString[0] = GuiMaker.finalString[0] = 0;
}

// Moves the acting window to the pivot point of the named one. ActAttract() is the reverse and
// brings the named window to the acting one.
void ActSetTarget(GUIWindow *w, intptr_t param, GUIAction *) {
    GUIWindow *p = AsWindow(param);
    if (w && p)
        w->MoveTo(p->GetAbsoluteX() + p->m_pivot[0], p->GetAbsoluteY() + p->m_pivot[1]);
}

void ActAttract(GUIWindow *w, intptr_t param, GUIAction *) {
    GUIWindow *p = AsWindow(param);
    if (w && p)
        p->MoveTo(w->GetAbsoluteX() + w->m_pivot[0], w->GetAbsoluteY() + w->m_pivot[1]);
}

void ActSelectLanguage(GUIWindow *w, intptr_t, GUIAction *) {
    // Maps the item's position in the menu to a language number, so reordering the menu means
    // reordering this table: the third item, index 2, selects 4. Any position outside the table
    // selects 1, and the 9 below must match the table's length.
    static const int kBySibling[] = {1, 2, 4, 3, 5, 7, 10, 11, 0};
    const int i = w ? w->GetSiblingIndex() : 0;
    GUILanguage() = i >= 0 && i < 9 ? kBySibling[i] : 1;
}

// The parameter names a list here, and the acting window makes itself that list's arrow.
void ActAttachUpArrow(GUIWindow *w, intptr_t p, GUIAction *) {
    if (GUIList *l = AsList(p))
        l->m_upArrow = w;
}
void ActAttachDownArrow(GUIWindow *w, intptr_t p, GUIAction *) {
    if (GUIList *l = AsList(p))
        l->m_downArrow = w;
}

// Leaves the output untouched, so whoever runs a query must set a default beforehand. QGetKey()
// and QGetListNum() do the same for an index out of range.
void QDummy(GUIWindow *, intptr_t *, int32_t) {}
void QGetNumKeyboardChars(GUIWindow *, intptr_t *out, int32_t) {
    *out = GuiMaker.numKeys;
}
void QGetKey(GUIWindow *, intptr_t *out, int32_t arg) {
    if (arg >= 0 && arg < GuiMaker.numKeys)
        *out = reinterpret_cast<intptr_t>(GuiMaker.keys[arg]);
}
// Gives the address of the live buffer and not a copy, so the text behind it changes with each key
// pressed.
void QGetKeyEditString(GUIWindow *, intptr_t *out, int32_t) {
    *out = reinterpret_cast<intptr_t>(GuiMaker.editString);
}
void QGetKeyFinalString(GUIWindow *, intptr_t *out, int32_t) {
    *out = reinterpret_cast<intptr_t>(GuiMaker.finalString);
}
void QGetTooltip(GUIWindow *, intptr_t *out, int32_t) {
    *out = reinterpret_cast<intptr_t>(M()->m_tooltip);
}
// Numbers list rows from one: index 0 gives the string "1" and index 19 gives "20". A missing
// window counts as index 0.
void QGetListNum(GUIWindow *w, intptr_t *out, int32_t) {
    const int i = w ? w->GetSiblingIndex() : 0;
    if (i >= 0 && i < 20) // the number table ends at 20
        *out = reinterpret_cast<intptr_t>(GuiMaker.numbers[i + 1]);
}
// The sliders described are the parent's button content.
void QCanSliderMoveLeft(GUIWindow *w, intptr_t *out, int32_t) {
    const GUIButton *b = w && w->m_parent ? w->m_parent->m_button : nullptr;
    *out = b && b->m_sliderMin < b->m_sliderValue ? 1 : 0;
}
void QCanSliderMoveRight(GUIWindow *w, intptr_t *out, int32_t) {
    const GUIButton *b = w && w->m_parent ? w->m_parent->m_button : nullptr;
    *out = b && b->m_sliderValue < b->m_sliderMax ? 1 : 0;
}
void QGetParentState(GUIWindow *w, intptr_t *out, int32_t) {
    // Having no parent gives 1, as do parent states 0 and 1; other states give 0.
    const GUIWindow *parent = w ? w->m_parent : nullptr;
    *out = !parent || parent->m_interactState == 0 || parent->m_interactState == 1 ? 1 : 0;
}

} // namespace

// The entry comes from the first databank's pool. With no databank, or when the allocation fails,
// the name simply stays unregistered and later lookups get the fallback.
void GUIMaker::AddAction(GUIActionList *list, const char *name, GUIActionFn handler) {
    ZO_DEBUGMSG("Allocating GUIAction \"%s\"", name);
    if (m_numDatabanks < 1)
        return;
    GUIAction *a = GUINew<GUIAction>(&m_databanks[0].m_pools[GUIPOOL_ACTION]);
    if (!a)
        return;
    a->SetName(name);
    a->m_handler = handler;
    list->Append(a);
}

void GUIMaker::AddQuery(GUIQueryList *list, const char *name, GUIQueryFn handler) {
    ZO_DEBUGMSG("Allocating GUIQuery \"%s\"", name);
    if (m_numDatabanks < 1)
        return;
    GUIQuery *q = GUINew<GUIQuery>(&m_databanks[0].m_pools[GUIPOOL_QUERY]);
    if (!q)
        return;
    q->SetName(name);
    q->m_handler = handler;
    list->Append(q);
}

GUIAction *GUIMaker::FindAction(const char *name) const {
    // The cast holds as long as only GUIAction objects are appended to this list.
    if (GUINamed *a = m_actions.Find(name))
        return static_cast<GUIAction *>(a);
    ZO_DEBUGMSG("WARNING: Failed to find action '%s'", name ? name : "");
    // The entry is registered as "Dummy", so the fallback relies on Find() ignoring case. It gives
    // null if the built-ins were never added.
    return static_cast<GUIAction *>(m_actions.Find("dummy"));
}

GUIQuery *GUIMaker::FindQuery(const char *name) const {
    if (GUINamed *q = m_queries.Find(name))
        return static_cast<GUIQuery *>(q);
    ZO_DEBUGMSG("WARNING: Failed to find query '%s'", name ? name : "");
    return static_cast<GUIQuery *>(m_queries.Find("dummy"));
}

// Needs a databank to allocate from. "GotoPage" and "ChangePage" are two names for one handler.
void GUIMaker::AddBuiltInActions() {
    static const struct {
        const char *name;
        GUIActionFn fn;
    } kActions[] = {{"Dummy", ActDummy},
                    {"GotoPage", GUI_ChangePage},
                    {"ChangePage", GUI_ChangePage},
                    {"ChangePageNoBack", GUI_ChangePageNoBack},
                    {"AddPage", GUI_AddPage},
                    {"ClosePage", ActClosePage},
                    {"GiveDeathSentence", ActGiveDeathSentence},
                    {"ExitGUI", ActExitGUI},
                    {"StartEditor", ActStartEditor},
                    {"Backout", ActBackout},
                    {"ScrollToBottom", ActScrollToBottom},
                    {"ScrollToTop", ActScrollToTop},
                    {"ScrollToMe", ActScrollToMe},
                    {"Cycle", ActCycle},
                    {"CycleSlider", ActCycleSlider},
                    {"SetFocus", ActSetFocus},
                    {"HighlightTop", ActHighlightTop},
                    {"HighlightBottom", ActHighlightBottom},
                    {"KeyPressed", ActKeyPressed},
                    {"KeyClearString", ActKeyClearString},
                    {"SetTarget", ActSetTarget},
                    {"SelectLanguage", ActSelectLanguage},
                    {"Attract", ActAttract},
                    {"AttachUpArrow", ActAttachUpArrow},
                    {"AttachDownArrow", ActAttachDownArrow}};
    // Has to be changed together with the table, so an entry lost or added by accident stops the
    // build.
    static_assert(sizeof kActions / sizeof kActions[0] == 25);
    for (const auto &a : kActions)
        AddAction(&m_actions, a.name, a.fn);
}

// Also writes the number strings that QGetListNum() hands out by address.
void GUIMaker::AddBuiltInQueries() {
    static const struct {
        const char *name;
        GUIQueryFn fn;
    } kQueries[] = {{"Dummy", QDummy},
                    {"GetNumKeyboardChars", QGetNumKeyboardChars},
                    {"GetKey", QGetKey},
                    {"GetKeyEditString", QGetKeyEditString},
                    {"GetKeyFinalString", QGetKeyFinalString},
                    {"GetTooltip", QGetTooltip},
                    {"GetListNum", QGetListNum},
                    {"CanSliderMoveLeft", QCanSliderMoveLeft},
                    {"CanSliderMoveRight", QCanSliderMoveRight},
                    {"GetParentState", QGetParentState}};
    static_assert(sizeof kQueries / sizeof kQueries[0] == 10);
    for (const auto &q : kQueries)
        AddQuery(&m_queries, q.name, q.fn);
    // Both ends are included, giving 21 strings; the query uses 1 to 20.
    for (int i = 0; i <= 20; i++) {
        // Twelve bytes hold any 32-bit integer with its sign and terminator.
        char digits[12];
        std::snprintf(digits, sizeof digits, "%d", i);
        ZoAscToWStr(GuiMaker.numbers[i], digits);
    }
}

// Builds one key per character, '@' standing for the OK key: "AB<@" gives the keys A, B, <, OK and
// a count of 4. Text typed earlier is cleared, the final string included.
void GUISetKeyboardChars(const ZoWChar *chars) {
    GuiMaker.editString[0] = GuiMaker.finalString[0] = 0;
    // Cleared first, so null leaves a keyboard without keys and not the previous one.
    GuiMaker.numKeys = 0;
    if (!chars)
        return;
    int n = ZoWStrLen(chars);
    // Characters beyond the table's size are dropped, which can include an OK key placed at the
    // end.
    if (n > GUI_KEYS)
        n = GUI_KEYS;
    for (int k = 0; k < n; k++) {
        ZoWChar *key = GuiMaker.keys[k];
        if (chars[k] == '@') {
            // The longest key text: each table entry needs room for two characters and the
            // terminator.
            key[0] = 'O', key[1] = 'K', key[2] = 0;
        } else {
            key[0] = chars[k], key[1] = 0, key[2] = 0;
        }
    }
    GuiMaker.numKeys = n;
}
