// Buttons: the content that makes a window selectable and pressable, with
// its actions, back and info inputs, tooltip and slider; menu sounds are
// played by name from the game's sound-effect table.
#include "gameapi/gamelib/audio.h"
#include "gameapi/gui/guimaker/guimaker.h"

namespace {

void Sound(const char *name) {
    Audio_PlaySfxByName(name, nullptr);
}

int StateIndex(const GUIWindow *w) {
    const int s = w->m_interactState;
    return s >= 0 && s < 4 ? s : 0;
}

// Whether the button's tree has settled: input waits while the top-level
// window is still opening or closing.
bool Settled(const GUIWindow *w) {
    while (w) {
        if (!w->m_state)
            return true;
        if (w->m_animDir != 0) {
            const bool ended =
                w->m_animDir > 0 ? !(w->m_animTimer < w->m_animTime) : !(w->m_animTimer > 0);
            if (ended)
                return true;
            if (!w->m_parent)
                return false;
        }
        w = w->m_parent;
    }
    return true;
}

} // namespace

void GUIButton::UpdateTooltip() {
    GUIWindow *w = m_window;
    if (!w)
        return;
    GUIQuery *q = w->GetQuery(GUIQK_TOOLTIP);
    if (q && q->m_handler)
        q->m_handler(w, reinterpret_cast<intptr_t *>(&m_tooltips[StateIndex(w)]),
                     w->GetSiblingIndex());
}

void GUIButton::Update(int focus, float) {
    if (!focus)
        m_wasSelected = 0;
}

void GUIButton::HandleInput() {
    GUIWindow *w = m_window;
    GUIMaker *m = g_guiMaker;
    if (!w || !m)
        return;
    m->m_tooltip = m_tooltips[StateIndex(w)];
    if (!m->IsInFocus(w))
        return;
    if (!m_wasSelected) {
        w->SetInteractState(1);
        w->FireEvent(GUIEV_SELECTED);
        m_wasSelected = 1;
    }
    if (!Settled(w))
        return;
    const GUIInput &in = m->m_input;
    if (in.Pressed(GUIIN_ACCEPT) != 0) {
        if (w->m_interactState == 1) {
            bool ran = false;
            for (int i = 0; i < 3; i++)
                if (GUIAction *a = m_actions[i]; a && a->m_handler) {
                    a->m_handler(w, m_params[i], a);
                    ran = true;
                }
            if (ran)
                Sound("SFX_MENUSELECT");
            else if (m_sliderStep > 0)
                Sound("SFX_MENUNOENTRY");
        } else {
            Sound("SFX_MENUNOENTRY");
            w->FireEvent(GUIEV_UNSELECTED);
        }
    }
    if (in.Pressed(GUIIN_BACK) != 0) {
        m->m_pendingBackout = w;
        if (GUIMaker::GetRootWindow(w)->m_backPage)
            Sound("SFX_MENUBACK");
    }
    if (in.Pressed(GUIIN_EXTRA) != 0)
        w->FireEvent(GUIEV_INFO);
    if (m_sliderStep >= 1 && w->m_interactState == 1) {
        const int d = in.Held(GUIIN_SHOULDER) != 0 ? 10 * m_sliderStep : m_sliderStep;
        const float h = in.Fired(GUIIN_HORIZONTAL);
        // Worked in full integers: a value near the 16-bit limits must not wrap.
        if (h > 0) {
            const int v = m_sliderValue + d;
            if (v <= m_sliderMax) {
                m_sliderValue = int16_t(v);
                Sound("SFX_MENUMOVE");
            } else {
                m_sliderValue = m_sliderMax;
            }
        } else if (h < 0) {
            const int v = m_sliderValue - d;
            if (v < m_sliderMin) {
                m_sliderValue = m_sliderMin;
            } else {
                m_sliderValue = int16_t(v);
                Sound("SFX_MENUMOVE");
            }
        }
    }
}
