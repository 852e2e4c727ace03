// Lookups over every databank that the finders by name do not cover: styles
// by index, windows under a point, state changes that set a back page and
// the flash.
#include "gameapi/gui/guimaker/guimaker.h"

GUIStyle *GUIMaker::GetStyleByIndex(int n) const {
    if (n < 0)
        return nullptr;
    for (int b = 0; b < m_numDatabanks; b++)
        for (GUINamed *o = m_databanks[b].m_styles.m_list.head; o; o = o->next)
            if (n-- == 0)
                return static_cast<GUIStyle *>(o);
    return nullptr;
}

int GUIMaker::GetNumStyles() const {
    int n = 0;
    for (int b = 0; b < m_numDatabanks; b++)
        n += m_databanks[b].m_styles.m_list.count;
    return n;
}

GUIWindow *GUIMaker::FindWindowAt(int n, float x, float y) const {
    int index = n;
    for (int b = 0; b < m_numDatabanks; b++)
        for (GUIWindow *w = m_databanks[b].m_windows.First(); w; w = w->Next())
            if (w->m_state)
                if (GUIWindow *hit = w->FindWindowAtRotated(&index, x, y))
                    return hit;
    return nullptr;
}

bool GUIMaker::SetWindowStateWithBack(const char *name, const char *backName, int state) {
    GUIWindow *w = FindWindow(name, false);
    if (!w) {
        ZO_DEBUGMSG("WARNING: Failed to find window '%s'", name ? name : "");
        return false;
    }
    if (backName)
        w->m_backPage = FindWindow(backName, true);
    w->SetState(state);
    return true;
}

void GUIMaker::FlashWindow() {
    SetWindowState("flash", 1);
}
