// Windows: the state machine (closed, opening, open, closing), the key
// animation, events and queries, the tree, hit tests and z-order. Children
// follow their parent's state; only top-level windows join the maker's
// open list.
#include "gameapi/gui/guimaker/guiwindow.h"

#include <cstring>

#include "gameapi/gui/guimaker/guimaker.h"
#include "zoplane.h"
#include "zotrig.h"

namespace {

GUIMaker *Maker() {
    return g_guiMaker;
}

// Only raises the flag: SetState does so when it starts an animation, and Animate again on each
// unfinished animated step.
void SetAnimating(const GUIWindow *w) {
    if (Maker() && !(w->m_windowFlags & GUIWF_NOBLOCKINPUT))
        Maker()->m_flags |= GUIF_ANIMATING;
}

bool BackingOut() {
    return Maker() && (Maker()->m_flags & GUIF_BACKINGOUT);
}

// Angles are in 65536ths of a turn. The shift gives 32768 steps to the turn and the mask wraps
// negative or large angles into the table.
float SinAngle(int a) {
    return ZoSinTable[(a >> 1) & 0x7FFF];
}
float CosAngle(int a) {
    // 0x4000 is a quarter turn, which makes the sine table serve for the cosine.
    return ZoSinTable[((a + 0x4000) >> 1) & 0x7FFF];
}

// t eased by the kind: accelerate 1 - cos(t 90), decelerate sin(t 90).
float Ease(int kind, float t) {
    // 16384 is a quarter turn, so t from 0 to 1 covers 90 degrees. At t 0.5 the angle is 45
    // degrees: accelerate gives about 0.29, decelerate about 0.71, the other kinds 0.5.
    const int a = int(t * 16384.0f);
    if (kind == GUIANIM_ACCELERATE)
        return 1.0f - CosAngle(a);
    if (kind == GUIANIM_DECELERATE)
        return SinAngle(a);
    return t;
}

} // namespace

// With *index 2 the first two hits lower it to 1 and 0, and the third hit answers true and leaves
// it at 0.
bool GUICountedOff(int *index) {
    if (*index == 0)
        return true;
    (*index)--;
    return false;
}

GUIWindow::GUIWindow() {
    m_type = GUITYPE_WINDOW;
}

// Parent, back page and m_state keep their defaults, so a copy starts closed and outside any tree.
// Style and icon pointers are copied without AddRef; Opened takes those references.
GUIWindow::GUIWindow(const GUIWindow &from) : GUINamed() {
    m_name = from.m_name;
    m_type = from.m_type;
    std::memcpy(m_styles, from.m_styles, sizeof m_styles);
    m_depends = from.m_depends;
    m_windowFlags = from.m_windowFlags;
    m_interactState = from.m_interactState;
    std::memcpy(m_pos, from.m_pos, sizeof m_pos);
    std::memcpy(m_size, from.m_size, sizeof m_size);
    m_zOrder = from.m_zOrder;
    m_alpha = from.m_alpha;
    std::memcpy(m_pivot, from.m_pivot, sizeof m_pivot);
    m_angle = from.m_angle;
    std::memcpy(m_angleKeys, from.m_angleKeys, sizeof m_angleKeys);
    std::memcpy(m_xKeys, from.m_xKeys, sizeof m_xKeys);
    std::memcpy(m_yKeys, from.m_yKeys, sizeof m_yKeys);
    std::memcpy(m_wKeys, from.m_wKeys, sizeof m_wKeys);
    std::memcpy(m_hKeys, from.m_hKeys, sizeof m_hKeys);
    std::memcpy(m_alphaKeys, from.m_alphaKeys, sizeof m_alphaKeys);
    m_animKind = from.m_animKind;
    m_animDir = from.m_animDir;
    m_animTime = from.m_animTime;
    m_animTimer = from.m_animTimer;
    m_timeoutTimer = from.m_timeoutTimer;
    m_timeout = from.m_timeout;
    m_icon = from.m_icon;
    m_prevIcon = from.m_prevIcon;
    m_iconFade = from.m_iconFade;
}

// The edit selection must not outlive the window it points at. GUIDelete ignores null, so a window
// without some kind of content needs no test here.
GUIWindow::~GUIWindow() {
    if (g_guiEditSelection == this)
        g_guiEditSelection = nullptr;
    GUIDelete(m_events);
    GUIDelete(m_list);
    GUIDelete(m_button);
    GUIDelete(m_text);
    m_events = nullptr;
    m_list = nullptr;
    m_button = nullptr;
    m_text = nullptr;
}

GUIWindow *GUIWindowList::First() const {
    return static_cast<GUIWindow *>(m_list.head);
}

// Keeps ascending order, with equals in order of arrival: 0.5 put into 0.2, 0.5, 0.9 lands just
// before 0.9. With nothing greater it goes to the tail; when the head is greater, its null prev
// makes InsertAfter insert at the head.
void GUIWindowList::InsertSorted(GUIWindow *w) {
    GUINamed *after = m_list.tail;
    for (GUINamed *o = m_list.head; o; o = o->next)
        if (static_cast<GUIWindow *>(o)->m_zOrder > w->m_zOrder) {
            after = o->prev;
            break;
        }
    m_list.InsertAfter(after, w);
}

// A bubble sort on the links. Each pass carries the lowest z-order met towards the tail: 1, 3, 2
// becomes 3, 1, 2 and then 3, 2, 1. After a swap o stays current and meets its new neighbour; the
// strict comparison leaves equals in their order.
void GUIWindowList::SortByZOrder() {
    ResolveAll();
    for (int pass = 0; pass < m_list.count; pass++) {
        GUINamed *o = m_list.head;
        while (o && o->next) {
            GUINamed *next = o->next;
            if (static_cast<GUIWindow *>(o)->m_zOrder < static_cast<GUIWindow *>(next)->m_zOrder) {
                m_list.Remove(o);
                m_list.InsertAfter(next, o);
            } else {
                o = next;
            }
        }
    }
}

int GUIWindow::Resolve() {
    m_children.ResolveAll();
    if (m_list)
        m_list->Resolve();
    return 1;
}

void GUIWindow::HandleInput() {
    if (m_button)
        m_button->HandleInput();
}

// The search ends at the first empty slot, which relies on SetQuery filling slots from the front.
// When a kind is bound twice, the earlier binding wins.
GUIQuery *GUIWindow::GetQuery(int kind) const {
    if (!m_events)
        return nullptr;
    for (int i = 0; i < 3 && m_events->m_queries[i]; i++)
        if (m_events->m_queryKinds[i] == kind)
            return m_events->m_queries[i];
    return nullptr;
}

// Unlike GetQuery, this passes over empty slots and runs each matching action, so one event can
// call up to three handlers.
int GUIWindow::FireEvent(int kind) {
    if (!m_events)
        return 0;
    int fired = 0;
    for (int i = 0; i < 3; i++) {
        GUIAction *a = m_events->m_eventActions[i];
        if (a && m_events->m_eventKinds[i] == kind && a->m_handler) {
            a->m_handler(this, m_events->m_eventParams[i], a);
            fired = 1;
        }
    }
    return fired;
}

// With a state query, its handler decides between enabled and disabled, and the request only
// contributes the selected half: a request of 3 with a nonzero result stores 1, a request of 0
// with a zero result stores 2. Callers pass the present state back in to refresh it.
void GUIWindow::SetInteractState(int state) {
    GUIQuery *q = GetQuery(GUIQK_STATE);
    if (!q || !q->m_handler) {
        m_interactState = state;
        return;
    }
    // Stays zero, meaning disabled, if the handler writes nothing.
    intptr_t result = 0;
    q->m_handler(this, &result, 0);
    const bool wantSelected = state == 1 || state == 3;
    m_interactState = result ? (wantSelected ? 1 : 0) : (wantSelected ? 3 : 2);
}

// Takes the references that Closed gives back. An icon supplied by a query is not counted, so both
// pointers are cleared instead. Backgrounds are counted once per style slot, and Closed walks the
// same four slots.
void GUIWindow::Opened() {
    if (GetQuery(GUIQK_ICON)) {
        m_icon = m_prevIcon = nullptr;
    } else if (m_icon) {
        m_icon->AddRef();
    }
    for (GUIStyle *s : m_styles)
        if (s && s->m_backgroundIcon)
            s->m_backgroundIcon->AddRef();
    FireEvent(GUIEV_ACTIVATE);
}

void GUIWindow::Closed() {
    if (GetQuery(GUIQK_ICON))
        m_icon = m_prevIcon = nullptr;
    if (m_icon) {
        m_icon->Release();
        // In the middle of an icon change two different icons are held, and both are released.
        if (m_prevIcon && m_prevIcon != m_icon)
            m_prevIcon->Release();
        m_iconFade = 0;
        // Equal pointers keep Animate from running an icon fade when the window opens again.
        m_prevIcon = m_icon;
    }
    for (GUIStyle *s : m_styles)
        if (s && s->m_backgroundIcon)
            s->m_backgroundIcon->Release();
    if (Maker()) {
        Maker()->RemoveFocus(this);
        Maker()->RemoveOpenWindow(this);
    }
    // Fired last, when the window has already lost the focus and left the open list.
    FireEvent(GUIEV_DEACTIVATE);
}

void GUIWindow::SetState(int state) {
    SetInteractState(m_interactState);
    bool opened = false, closing = false;
    if (state) {
        // Already open or opening: only the timeout starts again. A closed or closing window takes
        // the other branch and opens from timer 0.
        if (m_state && m_animDir >= 0) {
            m_timeoutTimer = 0;
        } else {
            m_state = int16_t(state);
            m_animTimer = 0;
            if (!m_parent && Maker())
                Maker()->AddOpenWindow(this);
            if (m_animKind) {
                SetAnimating(this);
                m_animDir = 1;
            }
            m_timeoutTimer = 0;
            opened = true;
        }
    } else if (m_animDir >= 0) {
        // An animated close only turns the direction round; Animate calls SetStateNow(0) once the
        // timer has run down. A child without an animation does nothing here and stays open until
        // its parent's SetStateNow reaches it.
        if (m_animKind) {
            SetAnimating(this);
            closing = m_state != 0;
            m_animDir = -1;
            m_animTimer = m_animTime;
        } else if (!m_parent) {
            // Closed at once: OnClosing goes before the OnDeActivate of the close.
            FireEvent(GUIEV_CLOSING);
            SetStateNow(0);
        }
    }
    for (GUIWindow *c = m_children.First(); c; c = c->Next())
        c->SetState(state);
    if (closing)
        FireEvent(GUIEV_CLOSING);
    if (opened)
        Opened();
    if (m_list)
        m_list->SetState(state);
}

// Skips the animation and also ends one that is running. Opened and Closed run only on a real
// change between closed and open, so repeated calls leave the reference counts alone. Children
// close before their parent's Closed runs.
void GUIWindow::SetStateNow(int state) {
    SetInteractState(m_interactState);
    bool closed = false;
    if (state) {
        m_animTimer = m_animTime;
        if (!m_state)
            Opened();
    } else {
        m_animTimer = 0;
        if (m_state) {
            m_state = 0;
            closed = true;
        }
    }
    m_state = int16_t(state);
    m_animDir = 0;
    m_timeoutTimer = 0;
    for (GUIWindow *c = m_children.First(); c; c = c->Next())
        c->SetStateNow(state);
    if (closed)
        Closed();
    if (m_list)
        m_list->SetStateNow(state);
}

// Key 0 is the open pose, keys 1 and 2 are the closed ones. With x 100 in key 0 and 0 in the
// other, t 0.25 gives 25. The jitter shrinks as t grows and is gone at t 1.
void GUIWindow::Interpolate(float t, int key, bool jitter) {
    m_pos[0] = m_xKeys[0] * t + m_xKeys[key] * (1 - t);
    m_pos[1] = m_yKeys[0] * t + m_yKeys[key] * (1 - t);
    m_size[0] = m_wKeys[0] * t + m_wKeys[key] * (1 - t);
    m_size[1] = m_hKeys[0] * t + m_hKeys[key] * (1 - t);
    m_alpha = m_alphaKeys[0] * t + m_alphaKeys[key] * (1 - t);
    m_angle = m_angleKeys[0] * t + m_angleKeys[key] * (1 - t);
    if (jitter) {
        m_pos[0] += ZoRandFloat() * (1 - t) * 40.0f;
        m_pos[1] += ZoRandFloat() * (1 - t) * 40.0f;
    }
}

void GUIWindow::Animate(float dt) {
    // Counted before dt can be zeroed below, so a window still waiting for another one can time
    // out.
    m_timeoutTimer += dt;
    if (m_timeout > 0 && m_timeoutTimer > m_timeout && m_animDir >= 0)
        SetState(0);
    // Holds the opening where it is until the window it depends on has finished its own.
    if (m_animDir > 0 && m_depends && !m_depends->IsOpenComplete())
        dt = 0;
    if (m_icon != m_prevIcon && m_icon && m_icon->m_image && m_icon->m_image->m_width > 0)
        m_iconFade = m_animTime <= 0 ? 1.0f : m_iconFade + dt / m_animTime;
    // The direction becomes the sign of the step: forwards when opening, backwards when closing,
    // zero when still.
    dt *= m_animDir;
    // This kind keeps the open pose and only runs the clock, so the window stays up while its
    // children play their closing animations. It does not fire GUIEV_OPENED.
    if (m_animKind == GUIANIM_CHILDREN) {
        m_animTimer += dt;
        if (m_animTimer <= 0) {
            m_animTimer = 0;
            SetStateNow(0);
        } else if (m_animTimer >= m_animTime) {
            m_animTimer = m_animTime;
        }
        Interpolate(1, 0, false);
        return;
    }
    if (m_animKind && m_animDir > 0) {
        m_animTimer += dt;
        if (m_animTimer >= m_animTime) {
            m_animTimer = m_animTime;
            // Cleared before the event, so the event fires once per opening. Control then falls
            // through to the last line, which sets the exact open pose.
            m_animDir = 0;
            FireEvent(GUIEV_OPENED);
        } else {
            SetAnimating(this);
            // A zero m_animTime has already finished in the branch above, so the division never
            // meets it.
            const float t = Ease(m_animKind, m_animTimer / m_animTime);
            // Going forward, windows open from key 1 and close to key 2. Backing out swaps the
            // two, so a page returns from the side it left by.
            Interpolate(t, BackingOut() ? 2 : 1, m_animKind == GUIANIM_JUDDER);
            return;
        }
    } else if (m_animKind && m_animDir < 0) {
        m_animTimer += dt;
        if (m_animTimer <= 0) {
            m_animTimer = 0;
            SetStateNow(0);
        } else {
            SetAnimating(this);
            const float t = Ease(m_animKind, m_animTimer / m_animTime);
            Interpolate(t, BackingOut() ? 1 : 2, false);
            return;
        }
    }
    Interpolate(1, 0, false);
}

void GUIWindow::Update(int focus, float dt) {
    SetInteractState(m_interactState);
    Animate(dt);
    GUIIcon *scrolled[2] = {m_icon, nullptr};
    // SetInteractState can store any number when there is no state query, hence the range test
    // before indexing.
    if (m_interactState >= 0 && m_interactState < 4 && m_styles[m_interactState])
        scrolled[1] = m_styles[m_interactState]->m_backgroundIcon;
    for (GUIIcon *icon : scrolled) {
        if (!icon || !icon->m_image || (icon->m_uvScroll[0] == 0 && icon->m_uvScroll[1] == 0))
            continue;
        for (int k = 0; k < 2; k++) {
            float &c = icon->m_coords[k];
            c += icon->m_uvScroll[k] * dt;
            // Keeps the offset between 0 and 2, for example 2.1 becomes 0.1. There is one wrap per
            // step, so a step has to stay below 2.
            if (c < 0)
                c += 2;
            else if (c > 2)
                c -= 2;
        }
    }
    if (focus)
        HandleInput();
    // A list takes over the updating in place of the plain child loop.
    if (m_list) {
        m_list->Update(focus, dt);
    } else {
        for (GUIWindow *c = m_children.First(); c; c = c->Next())
            if (c->m_state)
                c->Update(focus, dt);
    }
    if (m_button)
        m_button->Update(focus, dt);
}

// Needs each ancestor to be open as well. A window on its way out counts as complete, which frees
// any window waiting on it through m_depends.
bool GUIWindow::IsOpenComplete() const {
    for (const GUIWindow *w = this; w; w = w->m_parent) {
        if (!w->m_state)
            return false;
        if (w->m_animDir < 0)
            return true;
        if (w->m_animDir > 0 && w->m_animTimer < w->m_animTime)
            return false;
    }
    return true;
}

// The point given is where the pivot goes: x 100 with pivot 20 stores 80. Equal keys leave nothing
// to slide between. An opening stops here, but a close goes on, since Animate still has to finish
// it.
void GUIWindow::SetPosition(float x, float y) {
    const float px = x - m_pivot[0], py = y - m_pivot[1];
    m_pos[0] = px;
    m_pos[1] = py;
    for (int k = 0; k < 3; k++)
        m_xKeys[k] = px, m_yKeys[k] = py;
    if (m_animDir >= 0)
        m_animDir = 0;
}

// An animated window reuses the opening animation to slide from its present place to the new one,
// so GUIEV_OPENED fires again on arrival. Only the position keys change; size, alpha and angle run
// through their own keys again. Asking for the current target leaves a running slide alone.
void GUIWindow::MoveTo(float x, float y) {
    const float px = x - m_pivot[0], py = y - m_pivot[1];
    if (m_animKind) {
        if (px == m_xKeys[0] && py == m_yKeys[0])
            return;
        m_xKeys[2] = m_xKeys[0];
        m_yKeys[2] = m_yKeys[0];
        m_xKeys[1] = m_pos[0];
        m_yKeys[1] = m_pos[1];
        m_xKeys[0] = px;
        m_yKeys[0] = py;
        m_animDir = 1;
        m_animTimer = 0;
        return;
    }
    m_pos[0] = px;
    m_pos[1] = py;
    for (int k = 0; k < 3; k++)
        m_xKeys[k] = px, m_yKeys[k] = py;
}

int GUIWindow::GetSiblingIndex() const {
    if (!m_parent)
        return 0;
    int i = 0;
    for (GUIWindow *c = m_parent->m_children.First(); c && c != this; c = c->Next())
        i++;
    return i;
}

// Depth first, ignoring case, and the window itself counts as a match.
GUIWindow *GUIWindow::FindChild(const char *name) {
    if (m_name && name && ZoStrICmp(m_name, name) == 0)
        return this;
    for (GUIWindow *c = m_children.First(); c; c = c->Next())
        if (GUIWindow *f = c->FindChild(name))
            return f;
    return nullptr;
}

float GUIWindow::GetAbsoluteX() const {
    float x = 0;
    for (const GUIWindow *w = this; w; w = w->m_parent)
        x += w->m_pos[0];
    return x;
}

float GUIWindow::GetAbsoluteY() const {
    float y = 0;
    for (const GUIWindow *w = this; w; w = w->m_parent) {
        y += w->m_pos[1];
        if (w->m_parent && w->m_parent->m_list) {
            const GUIList *l = w->m_parent->m_list;
            // List rows are not laid out in m_pos, so the row offset is added here. Row 5 with
            // first visible 2, height 20 and space 4 lies 72 lower; rows scrolled off the top get
            // a negative offset.
            y += float(w->GetSiblingIndex() - l->m_firstVisible) * (w->m_size[1] + l->m_space);
        }
    }
    return y;
}

GUIWindow *GUIWindow::FindWindowAt(int *index, float x, float y) {
    // Children are tried even if the point is outside this window, since they may reach beyond it.
    // A child's hit comes back with *index at 0, so the count here accepts it at once.
    for (GUIWindow *c = m_children.First(); c; c = c->Next())
        if (GUIWindow *f = c->FindWindowAt(index, x - m_pos[0], y - m_pos[1]))
            if (GUICountedOff(index))
                return f;
    const bool inside =
        m_pos[0] < x && x < m_pos[0] + m_size[0] && m_pos[1] < y && y < m_pos[1] + m_size[1];
    return inside && GUICountedOff(index) ? this : nullptr;
}

GUIWindow *GUIWindow::FindWindowAtRotated(int *index, float x, float y) {
    for (GUIWindow *c = m_children.First(); c; c = c->Next())
        if (GUIWindow *f = c->FindWindowAtRotated(index, x - m_pos[0], y - m_pos[1]))
            if (GUICountedOff(index))
                return f;
    // The point in the window's own unrotated frame, about its pivot.
    const int a = int(m_angle * 65536.0f / 360.0f);
    const float s = SinAngle(a), c = CosAngle(a);
    const float dx = x - m_pos[0] - m_pivot[0], dy = y - m_pos[1] - m_pivot[1];
    // Turns the point back by the window's angle. At 90 degrees with pivot 0, the offset (-10, 30)
    // becomes (30, 10), which is inside a 40 by 20 window.
    const float lx = dx * c + dy * s + m_pivot[0], ly = -dx * s + dy * c + m_pivot[1];
    const bool inside = 0 < lx && lx < m_size[0] && 0 < ly && ly < m_size[1];
    return inside && GUICountedOff(index) ? this : nullptr;
}

// Needs a window and a maker, which SetQuery checks first. After a failed take m_events stays
// null, so the next call tries again.
GUIInteraction *GUIWindowEvents(GUIWindow *w) {
    if (!w->m_events) {
        GUIDatabank *bank = g_guiMaker->Bank(g_guiMaker->m_currentDatabank);
        w->m_events = GUINew<GUIInteraction>(&bank->m_pools[GUIPOOL_INTERACTION]);
    }
    return w->m_events;
}

void SetQuery(GUIWindow *window, char *name, int kind) {
    GUIInteraction *e = window && g_guiMaker ? GUIWindowEvents(window) : nullptr;
    if (!e)
        return;
    const int slot = GUIFreeSlot(e->m_queries);
    if (slot == 3) {
        ZO_ERROR("SetQuery : Too many queries in this window");
        return;
    }
    // Lower-cases the caller's own buffer, so name must be writable and not a literal.
    ZoStrLwr(name);
    GUIQuery *q = g_guiMaker->FindQuery(name);
    if (!q) {
        ZO_ERROR("SetQuery : failed to find query %s", name);
        return;
    }
    // Written only once the query is found, so a failed lookup leaves no gap in the slots.
    e->m_queries[slot] = q;
    e->m_queryKinds[slot] = kind;
}
