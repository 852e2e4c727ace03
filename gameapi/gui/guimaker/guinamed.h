#pragma once
// The interface's named objects: fonts, images, movies, icons, styles and
// the registered actions and queries; each sits in a named list of its
// databank (or of the maker) and goes through Resolve and Initialise.
#include <cstdint>

#include "gameapi/gui/guimaker/guipool.h"
#include "zostring.h"

struct ZoQFnt;
struct ZoMtl;
struct GUIWindow;
class GUIAction;

class GUINamed : public MemoryPoolAllocator, public CSListLink<GUINamed> {
  public:
    virtual ~GUINamed() = default;
    virtual void SetName(const char *name);
    virtual const char *GetName() { return m_name; }
    virtual int GetNameCopy(char *buffer, int size);
    virtual void Update(int, float) {}
    virtual int Resolve();
    virtual void Initialise(int, uint32_t *, uint32_t *) {}
    virtual int Unload(int) { return 1; }

    char *m_name = nullptr; // in the big buffer; null: unnamed
    uint8_t m_type = 0;     // GUITYPE_...; 0 for actions and queries
    int32_t m_resolved = 0;
};

typedef void (*GUIActionFn)(GUIWindow *window, intptr_t param, GUIAction *action);
typedef void (*GUIQueryFn)(GUIWindow *window, intptr_t *out, int32_t arg);

class GUIAction : public GUINamed {
  public:
    GUIActionFn m_handler = nullptr;
};

class GUIQuery : public GUINamed {
  public:
    GUIQueryFn m_handler = nullptr;
};

class GUIFont : public GUINamed {
  public:
    GUIFont();
    ~GUIFont() override;
    int Resolve() override { return GUINamed::Resolve(); }
    void Initialise(int bank, uint32_t *top, uint32_t *end) override;
    int Unload(int bank) override;

    char m_file[36]{};
    ZoQFnt *m_qfnt = nullptr;
    int32_t m_initialised = 0;
    uint8_t m_bank = 0;
    float m_scale[2] = {1.0f, 1.0f};
};

constexpr uint8_t GUIIMAGE_UNFILTERED = 0x01, GUIIMAGE_CLAMPED = 0x02, GUIIMAGE_HASTEXTURE = 0x04,
                  GUIIMAGE_FROMPAK = 0x08;

class GUIImage : public GUINamed {
  public:
    GUIImage();
    ~GUIImage() override;
    int Resolve() override { return GUINamed::Resolve(); }
    void Initialise(int bank, uint32_t *top, uint32_t *end) override;
    int Unload(int bank) override;
    virtual int UnloadTexture(int bank);
    void AddRef() { m_refCount = m_refCount == 255 ? 129 : uint8_t(m_refCount + 1); }
    void Release() {
        if (m_refCount)
            m_refCount--;
    }

    char m_file[36]{};
    float m_width = 0, m_height = 0;
    int32_t m_texture = 0;
    uint8_t m_blend = 1;
    uint8_t m_imageFlags = 0;
    uint8_t m_refCount = 0;
    uint8_t m_bank = 0;
    uint8_t m_pakIndex = 255;
    ZoMtl *m_material = nullptr;
};

// A movie material record: the material and the frame's texture rectangle.
struct GUIFmvMtl {
    ZoMtl *material;
    float top, bottom, left, right;
};

class GUIMovie : public GUINamed {
  public:
    GUIMovie();
    void Update(int, float) override {}
    int Resolve() override { return 1; }
    void Initialise(int, uint32_t *, uint32_t *) override {}
    int Unload(int) override { return 0; }
    void AddRef();
    void Release();

    char m_file[36]{};
    int32_t m_drawn = 0;
    uint8_t m_bank = 0;
    uint8_t m_refCount = 0;
    GUIFmvMtl *m_fmvMtl = nullptr; // none is made here: movie icons draw without
};

class GUIIcon : public GUINamed {
  public:
    GUIIcon() { m_type = GUITYPE_ICON; }
    int Resolve() override;
    // 0 when its image's texture is not loaded: nothing is drawn.
    int Draw(uint32_t colour, float x, float y, float width, float height, float angle,
             float pivotX, float pivotY);
    void AddRef(); // on its image and movie
    void Release();

    GUIImage *m_image = nullptr;
    GUIMovie *m_movie = nullptr;
    float m_coords[4] = {}; // u, v, du, dv: pixels as read, texture units once resolved
    float m_uvScroll[2] = {};
    uint32_t m_colour = 0;
    int32_t m_solid = 0;
};

class GUIStyle : public GUINamed {
  public:
    GUIStyle() { m_type = GUITYPE_STYLE; }

    GUIIcon *m_backgroundIcon = nullptr;
    uint32_t m_backgroundColour = 0;
    GUIIcon *m_borderIcons[8] = {};
    uint32_t m_borderColour = 0;
    float m_borderThickness = 0;
    GUIFont *m_font = nullptr;
    uint32_t m_fontColour = 0;
    int32_t m_fontSize[2] = {};
    float m_outline = 0;
    uint32_t m_outlineColour = 0;
};

// A named list of one databank or of the maker.
class GUINamedList : public MemoryPoolAllocator {
  public:
    virtual ~GUINamedList() = default;
    GUINamed *Find(const char *name) const;
    void Append(GUINamed *o) { m_list.Append(o); }
    void ResolveAll();
    void InitialiseAll(int bank, uint32_t *top, uint32_t *end);
    void UpdateAll(int focus, float dt);

    GUICheckedList<GUINamed> m_list{};
};
class GUIActionList : public GUINamedList {};
class GUIQueryList : public GUINamedList {};

// Channel-wise tint: (channel x tint channel) / 127; 0x7f7f7f7f leaves it.
uint32_t GUITint(uint32_t colour, uint32_t tint);
