// Named objects: names and texts live in the big buffer and are never
// freed one by one; fonts and images load their engine data into the
// databank's buffer when their dataset is initialised.
#include "gameapi/gui/guimaker/guinamed.h"

#include <cstring>

#include "gameapi/gui/guimaker/guimaker.h"
#include "zomtl.h"
#include "zoqfnt.h"
#include "zotex.h"

// Takes fonts and images from a file name to loaded engine data and lets icons draw with them. A
// list pass calls Initialise on its objects in list order; fonts and images load at the address in
// the shared top cell and move it on for the next one. An icon can resolve only after its image
// has been initialised, because it divides by the size read there. Drawing then depends on the
// image's texture flag, so unloading a texture silences its icons until it is loaded again.
void GUINamed::SetName(const char *name) {
    if (!name)
        return;
    const uint32_t n = uint32_t(std::strlen(name)) + 1;
    char *text = static_cast<char *>(GUIBigAlloc(&g_bigBufferPool, n));
    if (!text) {
        m_name = nullptr;
        if (g_bigBufferPool.top)
            ZO_ERROR("Out of room in GUI internal text buffer! Allocate more or shorten some "
                     "strings");
        return;
    }
    std::memcpy(text, name, n);
    m_name = text;
}

// A name that does not fit is cut, and the last byte is zeroed because strncpy leaves a full
// buffer unterminated: "button" into 4 bytes gives "but" and returns 3. An unnamed object returns
// 0 and leaves the buffer untouched.
int GUINamed::GetNameCopy(char *buffer, int size) {
    if (!m_name || size <= 0)
        return 0;
    std::strncpy(buffer, m_name, size_t(size));
    buffer[size - 1] = 0;
    return int(std::strlen(buffer));
}

int GUINamed::Resolve() {
    if (!m_resolved)
        m_resolved = 1;
    return 1;
}

// Case is ignored and the first match in list order wins, so a later duplicate is not found.
// Unnamed objects are stepped over.
GUINamed *GUINamedList::Find(const char *name) const {
    if (!name)
        return nullptr;
    for (GUINamed *o = m_list.head; o; o = o->next)
        if (o->m_name && ZoStrICmp(o->m_name, name) == 0)
            return o;
    return nullptr;
}

// Results are ignored: an icon whose image has no size yet stays unresolved and is tried again on
// the next pass.
void GUINamedList::ResolveAll() {
    for (GUINamed *o = m_list.head; o; o = o->next)
        o->Resolve();
}

void GUINamedList::InitialiseAll(int bank, uint32_t *top, uint32_t *end) {
    for (GUINamed *o = m_list.head; o; o = o->next)
        o->Initialise(bank, top, end);
}

void GUINamedList::UpdateAll(int focus, float dt) {
    for (GUINamed *o = m_list.head; o; o = o->next)
        o->Update(focus, dt);
}

uint32_t GUITint(uint32_t colour, uint32_t tint) {
    if (tint == 0x7f7f7f7fu)
        return colour;
    uint32_t out = 0;
    // Each byte is scaled on its own, rounding down: 200 with tint 64 gives 12800 / 127 = 100. The
    // mask keeps a result above 255 from spilling into the next channel.
    for (int s = 0; s < 32; s += 8)
        out |= (((colour >> s & 0xFF) * (tint >> s & 0xFF)) / 127 & 0xFF) << s;
    return out;
}

namespace {

// The top and end cells hold addresses as 32-bit numbers, while the loaders move a byte pointer.
// Callers convert, load, then write the moved pointer back with Address.
uint8_t *Cursor(const uint32_t *cell) {
    return reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(*cell));
}
uint32_t Address(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

} // namespace

GUIFont::GUIFont() {
    m_type = GUITYPE_FONT;
}

GUIFont::~GUIFont() {
    if (m_qfnt)
        ZoQFntDestroy(m_qfnt);
    m_qfnt = nullptr;
}

void GUIFont::Initialise(int bank, uint32_t *top, uint32_t *end) {
    if (m_initialised || bank != m_bank)
        return;
    const bool japanese = m_name && ZoStrICmp(m_name, "japanese") == 0;
    const int language = g_guiMaker ? g_guiMaker->m_language : 1;
    // Language 0 loads only the font named "japanese", and other languages load every font but
    // that one. The font passed over is still marked initialised, with no font data, so it is not
    // tried again until Unload.
    if ((language == 0) != japanese) {
        m_initialised = 1;
        return;
    }
    // Without a buffer the font stays unmarked, so a later call that brings one can still load it.
    if (!top || !end)
        return;
    const uint32_t start = *top;
    uint8_t *cursor = Cursor(top);
    uint8_t *limit = Cursor(end);
    m_qfnt = ZoQFntLoad(m_file, 0, 4, &cursor, &limit);
    *top = Address(cursor);
    if (!m_qfnt) {
        ZO_ERROR("GUIFont::Initialise - Failed to load font %s", m_file);
        return;
    }
    ZoQFntSetRenderState(m_qfnt);
    ZoQFntSetSpaceWidth(10.0f);
    m_initialised = 1;
    ZO_DEBUGMSG("Loading %s - %dk", m_file, int((*top - start) / 1024));
}

int GUIFont::Unload(int bank) {
    if (bank != m_bank)
        return 0;
    if (m_initialised) {
        m_initialised = 0;
        m_qfnt = nullptr;
    }
    return 1;
}

GUIImage::GUIImage() {
    m_type = GUITYPE_IMAGE;
    m_bank = uint8_t(g_guiMaker ? g_guiMaker->m_currentDatabank : 0);
}

GUIImage::~GUIImage() {
    if (m_texture)
        ZoTexRelease(m_texture);
    if (m_material)
        ZoMtlRelease(m_material);
    m_texture = 0;
    m_material = nullptr;
}

void GUIImage::Initialise(int bank, uint32_t *top, uint32_t *end) {
    // A loaded texture is kept until UnloadTexture clears the flag, so repeated passes do not load
    // it twice.
    if (m_imageFlags & GUIIMAGE_HASTEXTURE)
        return;
    const bool buffer = top && end;
    const uint32_t start = buffer ? *top : 0;
    // The pak is tried first and needs no room here; the loose file is read only when the pak has
    // no such image.
    const int found = g_guiMaker ? g_guiMaker->LoadImageFromPak(bank, m_file, &m_pakIndex) : 0;
    if (found) {
        m_texture = found;
        m_imageFlags |= GUIIMAGE_HASTEXTURE | GUIIMAGE_FROMPAK;
    } else {
        // A loose file needs 0x40000 bytes (256 KB) free. The order of the two addresses is tested
        // first, because the unsigned difference would otherwise wrap to a huge number.
        if (!buffer || *end < *top || *end - *top < 0x40000u)
            return;
        uint8_t *cursor = Cursor(top);
        m_texture = ZoTexReadPnt(m_file, &cursor, Cursor(end));
        *top = Address(cursor);
        if (m_texture)
            m_imageFlags |= GUIIMAGE_HASTEXTURE;
    }
    if (buffer && start)
        ZO_DEBUGMSG("Loading %s - %dk", m_file, int((*top - start) / 1024));
    m_width = float(ZoTexGetWidth(m_texture));
    m_height = float(ZoTexGetHeight(m_texture));
    // The material outlives UnloadTexture, so a reload skips this block and only binds the new
    // texture below.
    if (!m_material && buffer) {
        uint8_t *cursor = Cursor(top);
        m_material = ZoMtlCreateInBuffer(1, &cursor);
        *top = Address(cursor);
        if (m_material) {
            uint64_t a = m_material->attr;
            a = ZoMtlSet(a, ZOMTL_A_ALPHA, m_blend & 15u);
            a = ZoMtlSet(a, ZOMTL_A_WRAPU, m_imageFlags & GUIIMAGE_CLAMPED ? 1 : 0);
            a = ZoMtlSet(a, ZOMTL_A_WRAPV, m_imageFlags & GUIIMAGE_CLAMPED ? 1 : 0);
            a = ZoMtlSet(a, ZOMTL_A_FILTER, m_imageFlags & GUIIMAGE_UNFILTERED ? 0 : 1);
            a = ZoMtlSet(a, ZOMTL_A_DEPTH, 3);    // sprites neither test nor write depth
            a = ZoMtlSet(a, ZOMTL_A_LIGHTING, 2); // the screen-sprite programs
            m_material->attr = a;
        }
    }
    if (!m_material)
        return;
    m_material->texture = m_texture;
    ZoMtlUpdate(m_material);
}

int GUIImage::UnloadTexture(int bank) {
    if (bank != m_bank)
        return 0;
    if (m_imageFlags & GUIIMAGE_HASTEXTURE) {
        ZoTexRelease(m_texture);
        m_texture = 0;
        m_imageFlags &= uint8_t(~GUIIMAGE_HASTEXTURE);
    }
    return 1;
}

int GUIImage::Unload(int bank) {
    if (bank != m_bank)
        return 0;
    // The flag must be read before UnloadTexture clears it, and the material goes before the
    // texture it refers to.
    if (m_imageFlags & GUIIMAGE_HASTEXTURE) {
        if (m_material)
            ZoMtlRelease(m_material);
        m_material = nullptr;
    }
    return UnloadTexture(bank);
}

GUIMovie::GUIMovie() {
    m_type = GUITYPE_MOVIE;
    m_bank = uint8_t(g_guiMaker ? g_guiMaker->m_currentDatabank : 0);
}

void GUIMovie::AddRef() {
    // The count is one byte: a further reference at 255 would wrap it to 0, so it is refused and
    // reported.
    if (m_refCount == 255) {
        ZO_ERROR("ERROR: GUIMovie ref count over 254!");
        return;
    }
    m_refCount++;
}

void GUIMovie::Release() {
    if (m_refCount == 0) {
        ZO_ERROR("ERROR: GUIMovie ref count below 0!");
        return;
    }
    m_refCount--;
}

int GUIIcon::Resolve() {
    // The divisions below must happen once only; a second pass would shrink the coordinates again.
    if (m_resolved)
        return 1;
    // A movie icon has no movie material here, so there is nothing to rewind.
    if (!m_image)
        return 0;
    if (m_image->m_material && (m_image->m_imageFlags & GUIIMAGE_HASTEXTURE)) {
        uint64_t a = m_image->m_material->attr;
        // Scrolling needs a repeating texture, so wrapping is switched back on even if the image
        // is clamped. The material belongs to the image, so its other icons are affected too.
        if (m_uvScroll[0] != 0)
            a = ZoMtlSet(a, ZOMTL_A_WRAPU, 0);
        if (m_uvScroll[1] != 0)
            a = ZoMtlSet(a, ZOMTL_A_WRAPV, 0);
        m_image->m_material->attr = a;
        ZoMtlUpdate(m_image->m_material);
    }
    if (!(m_image->m_width > 0 && m_image->m_height > 0))
        return 0;
    // Pixels become fractions of the image: u = 64 in a 256 wide image becomes 0.25.
    m_uvScroll[0] /= m_image->m_width;
    m_coords[0] /= m_image->m_width;
    m_coords[2] /= m_image->m_width;
    m_uvScroll[1] /= m_image->m_height;
    m_coords[1] /= m_image->m_height;
    m_coords[3] /= m_image->m_height;
    m_resolved = 1;
    return 1;
}

void GUIIcon::AddRef() {
    if (m_image)
        m_image->AddRef();
    if (m_movie)
        m_movie->AddRef();
}

void GUIIcon::Release() {
    if (m_image)
        m_image->Release();
    if (m_movie)
        m_movie->Release();
}

int GUIIcon::Draw(uint32_t colour, float x, float y, float width, float height, float angle,
                  float pivotX, float pivotY) {
    if (m_image && !(m_image->m_imageFlags & GUIIMAGE_HASTEXTURE))
        return 0;
    ZoMtl *material = m_image ? m_image->m_material : nullptr;
    float s0 = m_coords[0], t0 = m_coords[1];
    float s1 = m_coords[0] + m_coords[2], t1 = m_coords[1] + m_coords[3];
    // A movie's material and rectangle replace the image's when it has them; otherwise the image's
    // stay in use.
    if (m_movie) {
        m_movie->m_drawn = 1;
        if (const GUIFmvMtl *fmv = m_movie->m_fmvMtl) {
            material = fmv->material;
            s0 = fmv->left, t0 = fmv->top, s1 = fmv->right, t1 = fmv->bottom;
        }
    }
    GUIMaker *m = g_guiMaker;
    // With no material there is nothing to show, yet 1 is returned because no texture is awaited.
    // Edit mode still draws the sprite, with a null material.
    if (!m || (!material && !(m->m_flags & GUIF_EDITMODE)))
        return 1;
    if (m_colour != 0x7f7f7f7fu)
        colour = GUITint(colour, m_colour);
    m->DrawSprite(colour, material, x, y, width, height, s0, t0, s1, t1, angle, pivotX, pivotY);
    return 1;
}
