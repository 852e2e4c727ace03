// Window drawing: the draw-time queries, the window's entry on the maker's
// display stack, its background colour or icon with the cross-fade between
// icons, its border and events, and its text laid out line by line.
#include "gameapi/gui/guimaker/guimaker.h"
#include "zoplane.h"
#include "zoqfnt.h"

namespace {

constexpr int kLineMax = 511; // the text primitive's limit

// Gives the handler the address of a field for its answer; without a query or handler the field
// keeps its last value. The -1 takes the place of the sibling index that GUIText::Draw passes.
void Ask(GUIWindow *w, int kind, void *value) {
    GUIQuery *q = w->GetQuery(kind);
    if (q && q->m_handler)
        q->m_handler(w, static_cast<intptr_t *>(value), -1);
}

// Only the low eight bits of alpha count: 256 would come out as 0, so callers keep the value
// within 0 to 255.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0xFFFFFFu) | (alpha & 0xFFu) << 24;
}

GUIStyle *CurrentStyle(const GUIWindow *w) {
    const int s = w->m_interactState;
    return s >= 0 && s < 4 ? w->m_styles[s] : nullptr;
}

void ReleaseImage(GUIIcon *icon) {
    if (icon && icon->m_image)
        icon->m_image->Release();
}

} // namespace

// Runs the queries first, because the display pushed below, the background and the text all read
// the fields they fill. Children are drawn before the Pop, so their positions, alpha and angle
// build on this window's entry.
void GUIWindow::Draw() {
    static_assert(sizeof(intptr_t) == sizeof(float), "queries answer one 32-bit word");
    Ask(this, GUIQK_X, &m_pos[0]);
    Ask(this, GUIQK_Y, &m_pos[1]);
    Ask(this, GUIQK_WIDTH, &m_size[0]);
    Ask(this, GUIQK_HEIGHT, &m_size[1]);
    Ask(this, GUIQK_ANGLE, &m_angle);
    Ask(this, GUIQK_ALPHA, &m_alpha);
    Ask(this, GUIQK_STYLE, &m_styles[0]);
    GUIQuery *iconQuery = GetQuery(GUIQK_ICON);
    if (iconQuery && iconQuery->m_handler && m_animDir >= 0) {
        // The handler overwrites m_icon, so both icons are kept first. In a window fading from A
        // to B, old is A and m_prevIcon becomes B; an answer of C then releases A's image and
        // starts a fade from B to C.
        GUIIcon *old = m_prevIcon;
        m_prevIcon = m_icon;
        iconQuery->m_handler(this, reinterpret_cast<intptr_t *>(&m_icon), -1);
        if (m_icon == m_prevIcon) {
            // Nothing changed: without putting the outgoing icon back, a running fade would be cut
            // short.
            m_prevIcon = old;
        } else if (m_icon == old) {
            m_iconFade = 0; // back to the icon that was fading out: the roles swap
        } else {
            if (m_icon && m_icon->m_image)
                m_icon->m_image->AddRef();
            if (old && old != m_prevIcon)
                ReleaseImage(old);
            m_iconFade = 0;
        }
        // Once the fade has passed 1 the outgoing image is released and both pointers meet, which
        // is how DrawSelf knows to draw a single icon.
        if (m_iconFade > 1) {
            ReleaseImage(m_prevIcon);
            m_iconFade = 1.0f;
            m_prevIcon = m_icon;
        }
    }
    if (m_list) {
        m_list->Draw();
        return;
    }
    GUIMaker *m = g_guiMaker;
    if (!m || !GUIPushWindowDisplay(m, this, true))
        return;
    DrawSelf();
    for (GUIWindow *c = m_children.First(); c; c = c->Next())
        if (c->m_state)
            c->Draw();
    m->m_displayStack.Pop();
}

// Position and angle add to the entry on top and alpha multiplies, so 0.5 within 0.5 gives 0.25;
// width and height are the window's own. With ownAngle false the window's rotation is left out.
// Draw pops only after a true result.
bool GUIPushWindowDisplay(GUIMaker *m, const GUIWindow *w, bool ownAngle) {
    if (m->m_displayStack.count == 0) {
        m->m_displayStack.Top(); // reports the empty stack
        return false;
    }
    const GUIDisplay t = m->m_displayStack.Top();
    GUIDisplay d;
    d.x = t.x + w->m_pos[0];
    d.y = t.y + w->m_pos[1];
    d.width = w->m_size[0];
    d.height = w->m_size[1];
    d.alpha = t.alpha * w->m_alpha;
    d.scale = t.scale;
    d.angle = ownAngle ? t.angle + w->m_angle : t.angle;
    return m->m_displayStack.Push(d);
}

// A handler that answers GUIEV_DRAWOVERRIDE with true replaces everything here, the text and
// GUIEV_DRAW included; Draw still goes on to the children.
void GUIWindow::DrawSelf() {
    GUIMaker *m = g_guiMaker;
    if (!m || FireEvent(GUIEV_DRAWOVERRIDE))
        return;
    GUIStyle *s = CurrentStyle(this);
    const float w = m_size[0], h = m_size[1], px = m_pivot[0], py = m_pivot[1];
    if (s && (s->m_backgroundColour >> 24)) {
        uint32_t q = s->m_backgroundColour;
        if (this == g_guiEditSelection && (m->m_flags & GUIF_EDITING))
            q = uint32_t(ZoRandMinStd(&GuiMaker.editSeed));
        // The outgoing icon goes underneath: with a background alpha of 200 and m_iconFade at 0.25
        // it is drawn at 150 and the new one over it at 50. If the new icon is solid, the old one
        // stays at 200.
        if (m_prevIcon && m_prevIcon != m_icon) {
            const uint32_t a = q >> 24;
            uint32_t oldColour = q;
            if (!(m_icon && m_icon->m_solid))
                oldColour = WithAlpha(q, uint32_t(float(a) * (1.0f - m_iconFade)));
            q = WithAlpha(q, uint32_t(float(a) * m_iconFade));
            m_prevIcon->Draw(oldColour, 0, 0, w, h, 0, px, py);
        }
        if (GUIIcon *icon = m_icon ? m_icon : s->m_backgroundIcon)
            icon->Draw(q, 0, 0, w, h, 0, px, py);
        else
            m->DrawSprite(q, m->m_rectMaterial, 0, 0, w, h, 0, 0, 0, 0, 0, px, py);
    } else if (m->m_flags & GUIF_EDITMODE) {
        m->DrawSprite(0, m->m_rectMaterial, 0, 0, w, h, 0, 0, 0, 0, 0, px, py);
    }
    if (s && s->m_borderColour && m_angle == 0)
        m->DrawRectOutline(s->m_borderColour, m->m_rectMaterial, -1, -1, w + 2, h + 1);
    FireEvent(GUIEV_DRAW);
    if (m_button)
        m_button->UpdateTooltip();
    if (m_text)
        m_text->Draw();
}

void GUIText::Draw() {
    GUIWindow *owner = m_window;
    GUIMaker *m = g_guiMaker;
    if (!owner || !m)
        return;
    GUIQuery *q = owner->GetQuery(GUIQK_TEXT);
    if (q && q->m_handler)
        q->m_handler(owner, reinterpret_cast<intptr_t *>(&m_string), owner->GetSiblingIndex());
    GUIStyle *s = CurrentStyle(owner);
    if (!m_string || !s || !s->m_font || !s->m_font->m_qfnt)
        return;
    ZoQFnt *font = s->m_font->m_qfnt;
    ZoQFntPushCoordMode(3);
    ZoQFntSetRenderState(font);
    m->SetStyleFontScale(s, float(s->m_fontSize[0]), float(s->m_fontSize[1]));
    const float g = ZoQFntGetHeight(font), b = ZoQFntGetBaseline(font);
    ZoQFntPopCoordMode();
    const float gh = g * 16.0f * m->m_scaleY, bh = b * 16.0f * m->m_scaleY;
    const float lineStep = g * m->m_virtualDisplay.height * 0.5f;
    const float W = owner->m_size[0], H = owner->m_size[1];
    const uint32_t fontAlpha = s->m_fontColour >> 24;
    int breaks = 0;
    // A break is two characters, a backslash and an n, not a newline character. Two breaks make
    // three lines, and the copy loop below has to split by the same test.
    for (const ZoWChar *c = m_string; *c; c++)
        if (c[0] == '\\' && c[1] == 'n')
            breaks++;
    const float D = float(breaks) * lineStep * 0.5f;
    float *out = owner->m_interactState == 1 ? &GUIMaker::GetRootWindow(owner)->m_selectedTextWidth
                                             : nullptr;
    // Each line is copied out: the text may be constant text a query gave.
    ZoWChar line[kLineMax + 1];
    const ZoWChar *at = m_string;
    for (int k = 0; k <= breaks; k++) {
        int n = 0;
        // at[1] is read only when at[0] is not the terminator. Characters beyond kLineMax are
        // dropped while at still advances, so the next line starts in the right place.
        while (at[0] && !(at[0] == '\\' && at[1] == 'n')) {
            if (n < kLineMax)
                line[n++] = *at;
            at++;
        }
        line[n] = 0;
        if (at[0])
            at += 2;
        float x, width;
        int code;
        switch (m_align) {
        case 3:
            x = m_margin[0], code = 0, width = W - 2 * m_margin[0];
            break;
        case 4:
            x = W - m_margin[0], code = 1, width = W - 2 * m_margin[0];
            break;
        case 5:
            x = m_margin[0], code = 0, width = 2 * W;
            // The margin itself is the scroll position: drawing changes it and the next frame goes
            // on from there, restarting at W once it is below -W.
            m_margin[0] -= 1.0f;
            if (m_margin[0] < -W)
                m_margin[0] = W;
            break;
        default:
            x = W * 0.5f, code = 2, width = W - 2 * m_margin[0];
            break;
        }
        uint32_t colour = s->m_fontColour;
        float y, height = H - 2 * m_margin[1];
        switch (m_valign) {
        case 0:
            y = m_margin[1] + (gh - bh) * 0.5f;
            break;
        case 2:
            y = H - m_margin[1] - bh - (gh - bh) * 0.5f;
            break;
        case 5: {
            // The vertical scroll also lives in its margin, and the text fades over one text
            // height at either end: with gh 20, a margin of -5 and a font alpha of 255, a is 255 *
            // 15 / 20, stored as 191.
            y = m_margin[1];
            height = H;
            float a = float(fontAlpha);
            if (m_margin[1] < 0)
                a = float(fontAlpha) * (gh + m_margin[1]) / gh;
            else if (m_margin[1] > H - gh)
                a = float(fontAlpha) * (H - m_margin[1]) / gh;
            colour = WithAlpha(colour, a <= 0 ? 0u : a >= 255 ? 255u : uint32_t(a));
            m_margin[1] -= 0.5f;
            if (m_margin[1] < -gh)
                m_margin[1] = H;
            break;
        }
        default:
            // D centres the block of lines: with two breaks and a lineStep of 20, the three lines
            // are offset by 20, 0 and -20.
            y = (H - gh) * 0.5f + (D - float(k) * lineStep) + m_margin[1];
            break;
        }
        m->DrawText(code, colour, line, s, out, x, y, width, height);
    }
}
