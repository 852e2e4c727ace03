// Pages and focus: pages queued to open at the end of the maker's update,
// the back links a backout walks, and the stack that confines interaction
// to one window tree.
#include "gameapi/gui/guimaker/guimaker.h"

void GUIMaker::SetNewPage(GUIWindow *page) {
    for (GUIWindow *&slot : m_pageQueue)
        if (!slot) {
            slot = page;
            return;
        }
    ZO_ERROR("SetNewPage: too many pages already set");
}

void GUIMaker::Backout(GUIWindow *w, int levels) {
    GUIWindow *root = GetRootWindow(w);
    if (!root)
        return;
    if (GUIWindow *back = root->m_backPage) {
        // Two to five levels go back that many pages; any other count one.
        if (levels >= 2 && levels <= 5)
            for (; levels >= 2; levels--) {
                GUIWindow *further = back->m_backPage;
                if (!further)
                    break;
                back = further;
            }
        m_flags |= GUIF_BACKINGOUT;
        root->SetState(0);
        SetNewPage(back);
    }
    // A page without a back page still hears the back input.
    root->FireEvent(GUIEV_BACKOUT);
}

void GUIMaker::SetFocus(GUIWindow *w) {
    if (!w) {
        for (int i = 0; i + 1 < GUI_MAX_FOCUS; i++)
            m_focusStack[i] = m_focusStack[i + 1];
        m_focusStack[GUI_MAX_FOCUS - 1] = nullptr;
        return;
    }
    if (m_focusStack[0] == w)
        return;
    for (int i = GUI_MAX_FOCUS - 1; i > 0; i--)
        m_focusStack[i] = m_focusStack[i - 1];
    m_focusStack[0] = w;
}

void GUIMaker::RemoveFocus(GUIWindow *w) {
    for (int i = GUI_MAX_FOCUS - 1; i >= 0; i--) {
        if (m_focusStack[i] != w)
            continue;
        for (int k = i; k + 1 < GUI_MAX_FOCUS; k++)
            m_focusStack[k] = m_focusStack[k + 1];
        m_focusStack[GUI_MAX_FOCUS - 1] = nullptr;
    }
}

bool GUIMaker::IsInFocus(const GUIWindow *w) const {
    const GUIWindow *focus = m_focusStack[0];
    if (!focus)
        return true;
    for (; w; w = w->m_parent)
        if (w == focus)
            return true;
    return false;
}
