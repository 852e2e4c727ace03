// The interface's console layer: the video-memory check and the faded draw.
#include "gui_ps2.h"

#include "gameapi/gui/guimaker/guimaker.h"
#include "gameapi/gui/guimaker/guinamed.h"
#include "ps2dma.h"
#include "ps2packet.h"
#include "zoerror.h"
#include "zogobj.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zorndr_vu1.h"
#include "zospecial.h"

namespace {
// Counted in floats this is number 11, the fourth of the matrix's third row, so the x, y and z
// parts of the rows are untouched.
constexpr int FADE_BYTE_ALIGN = 44; // the renderer's fade byte in a burst matrix
constexpr uint32_t FADE_COLOUR_ADDR = 0x13;
} // namespace

// The texel total runs over all databanks together, and only images add to it; fonts and movies
// are made current but not counted.
void GuiPs2CheckVram(GUIMaker *gui) {
    ZoRndrStream *s = ZoRndrMainStream;
    if (!gui || !s)
        return;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    int64_t total = 0;
    for (int b = 0; b < gui->m_numDatabanks; b++) {
        GUIDatabank *d = gui->Bank(b);
        // Fonts have no reference test, unlike the images and movies below: a font with a material
        // is always made current.
        for (GUINamed *n = d->m_fonts.m_list.head; n; n = n->next) {
            auto *f = static_cast<GUIFont *>(n);
            if (f->m_qfnt && f->m_qfnt->mtl)
                ZoRndrStreamSetMaterial(s, f->m_qfnt->mtl);
        }
        for (GUINamed *n = d->m_images.m_list.head; n; n = n->next) {
            auto *i = static_cast<GUIImage *>(n);
            if (!i->m_refCount || !i->m_material)
                continue;
            ZoRndrStreamSetMaterial(s, i->m_material);
            // A 512 by 512 image adds 262144 texels. Four of them reach the limit of 1048576
            // exactly and give no warning, since the test below asks for more.
            total += int64_t(i->m_width * i->m_height);
        }
        for (GUINamed *n = d->m_movies.m_list.head; n; n = n->next) {
            auto *m = static_cast<GUIMovie *>(n);
            if (m->m_refCount && m->m_fmvMtl && m->m_fmvMtl->material)
                ZoRndrStreamSetMaterial(s, m->m_fmvMtl->material);
        }
    }
    ZoRndrPacketCursor = static_cast<uint8_t *>(ZoDmaTagOpenNext(s->tail, nullptr));
    if (total > GUIPS2_VRAM_TEXELS)
        ZO_DEBUGMSG("Overloaded VRAM...");
}

uint8_t GuiPs2FadeByte(float alpha) {
    const float a = alpha * 127.0f;
    // The range is tested before the conversion because a float outside a byte's range has no
    // defined result. An alpha of 0.5 gives 63.5 and so 63; a negative alpha gives 0.
    return a > 127.0f ? 127 : a > 0.0f ? uint8_t(a) : 0;
}

void GuiPs2FadeColour(ZoRndrStream *stream, const VuMtx *matrix, int) {
    // Without room nothing is written and the stream's tail stays where it was.
    if (!ZoRndrPacketRoom(stream->tail, 32))
        return;
    const uint8_t fade = reinterpret_cast<const uint8_t *>(matrix)[FADE_BYTE_ALIGN];
    float *p = static_cast<float *>(ZoDmaTagOpenCnt(stream->tail));
    // One V4-32 unpack carries exactly the four floats written below; the count here and the close
    // at p + 4 have to agree.
    ZoDmaOpenTag->vif[1] = ZoVifUnpack(ZOVIF_V4_32, 1, FADE_COLOUR_ADDR);
    p[0] = p[1] = p[2] = 1.0f;
    // The factor is 1/128, so the highest byte, 127, gives 0.9921875 and not quite 1.
    p[3] = float(fade) * 0.0078125f;
    stream->tail = static_cast<uint32_t *>(ZoDmaTagClose(p + 4));
}

int GuiPs2DrawSpecialFaded(const ZoHSpecial *special, VuMtx *matrix, float alpha) {
    if (!special || !matrix)
        return 0;
    ZoGobj *g = ZoSpecialGetObject(special);
    if (!g)
        return 0;
    // The byte has to be in the matrix before the draw, because GuiPs2FadeColour reads it back
    // from there. The caller's own matrix is changed.
    reinterpret_cast<uint8_t *>(matrix)[FADE_BYTE_ALIGN] = GuiPs2FadeByte(alpha);
    ZoRndrSpecialUseFadeProgram(special);
    return ZoRndrBurstObjDrawOnce(g, matrix, GuiPs2FadeColour);
}
