// Marker materials, made once by each editor's init, and the info box
// frame its draw puts its lines in.
#include "gameapi/edtools/edmarker.h"

#include "zomtl.h"
#include "zoqfnt.h"
#include "zorndr2d.h"

// Makes the editors' marker materials and draws the frame and title of their info box. The
// materials are built once and handed out through the caller's array; the box functions keep
// nothing and take position and material anew at each call.
void edmarkerMaterials(ZoMtl **out, int count, bool noAlpha) {
    for (int i = 0; i < count; i++) {
        ZoMtl *m = ZoMtlCreate(1);
        out[i] = m;
        // The null is already in the slot, and the remaining materials are still tried.
        if (!m)
            continue;
        m->colour[0] = m->colour[1] = m->colour[2] = 0.5f;
        m->alpha = 1.0f;
        if (noAlpha)
            m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, 0);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_KEPT, 2);
        // Three materials get modes 0, 0 and 3; a single one gets 3.
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, i == count - 1 ? 3 : 0);
        ZoMtlUpdate(m);
    }
}

void edmarkerInfoBox(int x, int top, int w, int h, ZoMtl *box) {
    // For x 100, top 200, w 50 and h 40 the outline runs from 84 to 166 and down to 248.
    const int left = x - 16, right = x + w + 16, bottom = top + h + 8;
    ZoRndr2DRect(x, top, w, h, 0x80808080u, box);
    ZoRndr2DRect(left, top - 192, w + 32, 192, 0x80000000u, box);
    ZoRndr2DLine(left, top, left, bottom, 0x80000000u, box);
    ZoRndr2DLine(right, top, right, bottom, 0x80000000u, box);
    ZoRndr2DLine(left, bottom, right, bottom, 0x80000000u, box);
}

void edmarkerInfoTitle(ZoQFnt *font, int x, int top) {
    ZoQFntSetColour(font, 0xE0E0E0E0u);
    ZoQFntPrintf(font, x + 160, top - 40, 0, "Info Box");
    ZoQFntSetColour(font, 0x80000000u);
}
