#pragma once
// Windows: rectangles in their parent's space with a style, an icon and one
// piece of content, a tree of children, a state machine that opens and
// closes them at once or through a three-key animation, three script events
// and three queries.
#include <cstdint>

#include "gameapi/gui/guimaker/guinamed.h"

enum GUIEventKind : int {
    GUIEV_ACTIVATE = 1,
    GUIEV_DEACTIVATE = 2,
    GUIEV_DRAW = 3,
    GUIEV_DRAWOVERRIDE = 4,
    GUIEV_BACKOUT = 5,
    GUIEV_SELECTED = 6,
    GUIEV_CREATE = 7,
    GUIEV_INFO = 8,
    GUIEV_CLOSING = 9,
    GUIEV_OPENED = 10,
    GUIEV_UNSELECTED = 11,
};

enum GUIQueryKind : int {
    GUIQK_TEXT = 0,
    GUIQK_ICON = 1,
    GUIQK_X = 2,
    GUIQK_Y = 3,
    GUIQK_WIDTH = 4,
    GUIQK_HEIGHT = 5,
    GUIQK_ALPHA = 7,
    GUIQK_ANGLE = 8,
    GUIQK_STATE = 9,
    GUIQK_STYLE = 10,
    GUIQK_TOOLTIP = 11,
};

enum GUIAnimKind : int {
    GUIANIM_NONE,
    GUIANIM_CHILDREN,
    GUIANIM_LINEAR,
    GUIANIM_ACCELERATE,
    GUIANIM_DECELERATE,
    GUIANIM_JUDDER
};

constexpr uint16_t GUIWF_NOBLOCKINPUT = 1;

class GUIInteraction : public MemoryPoolAllocator {
  public:
    virtual ~GUIInteraction() = default;
    GUIAction *m_eventActions[3] = {};
    intptr_t m_eventParams[3] = {};
    int32_t m_eventKinds[3] = {};
    GUIQuery *m_queries[3] = {};
    int32_t m_queryKinds[3] = {};
};

class GUIText : public MemoryPoolAllocator {
  public:
    virtual ~GUIText() = default;
    virtual void Draw();
    GUIWindow *m_window = nullptr;
    int32_t m_type = GUITYPE_TEXT;
    const ZoWChar *m_string = nullptr;
    int32_t m_align = 0;  // 1 centre, 3 left, 4 right, 5 scroll
    int32_t m_valign = 0; // 0 top, 1 centre, 2 bottom, 5 scroll
    float m_margin[2] = {};
};

class GUIButton : public MemoryPoolAllocator {
  public:
    virtual ~GUIButton() = default;
    virtual void HandleInput();
    virtual void Update(int focus, float dt);
    virtual void UpdateTooltip();
    GUIWindow *m_window = nullptr;
    int32_t m_type = GUITYPE_BUTTON;
    const ZoWChar *m_tooltips[4] = {};
    int16_t m_sliderValue = 0;
    int16_t m_sliderStep = 0; // 0: no slider
    int16_t m_sliderMin = 0, m_sliderMax = 0;
    int32_t m_wasSelected = 0;
    GUIAction *m_actions[3] = {};
    intptr_t m_params[3] = {};
};

constexpr uint16_t GUILIST_CONSTRAINX = 0x01, GUILIST_CONSTRAINY = 0x02, GUILIST_HORIZONTAL = 0x04,
                   GUILIST_LOOP = 0x08, GUILIST_PAGESCROLL = 0x10, GUILIST_SKIPDEAD = 0x20;

class GUIList : public MemoryPoolAllocator {
  public:
    virtual ~GUIList() = default;
    virtual GUIWindow *FindWindowAt(int *index, float x, float y);
    virtual void Update(int focus, float dt);
    virtual void HandleInput();
    virtual void Draw();
    virtual void Resolve();
    virtual void SetState(int state);
    virtual void SetStateNow(int state);

    void Select(GUIWindow *entry);
    void SelectIndex(int index);
    GUIWindow *GetSelectedWindow() const;
    GUIWindow *NextLive(GUIWindow *from) const;
    GUIWindow *PrevLive(GUIWindow *from) const;
    void FillDynamic();
    void ClearDynamic();
    int Count() const;             // the owner's children
    GUIWindow *Child(int i) const; // the owner's i-th child, null past the end

    GUIWindow *m_window = nullptr;
    int32_t m_type = GUITYPE_LIST;
    float m_space = 0;
    GUIQuery *m_dynamicQuery = nullptr;
    GUIWindow *m_template = nullptr;
    GUIWindow *m_upArrow = nullptr, *m_downArrow = nullptr;
    int16_t m_selected = -1;
    int16_t m_visibleCount = 0;
    int16_t m_columns = 0, m_rows = 0;
    int32_t m_firstVisible = 0;
    int32_t m_dynamicCount = 0;
    uint16_t m_listFlags = 0;
    uint16_t m_wrap = 0;
    float m_scroll = 0;

  private:
    bool Live(const GUIWindow *w) const;
    int Step() const;
    GUIWindow *StepLive(GUIWindow *from, bool forward) const;
};

class GUIWindowList : public GUINamedList {
  public:
    void InsertSorted(GUIWindow *w); // before the first of strictly greater z-order
    void SortByZOrder();             // resolves, then descending z-order, stable
    GUIWindow *First() const;
};

struct GUIWindow : public GUINamed {
    GUIWindow();
    GUIWindow(const GUIWindow &from); // the fields a clone shares; no content, children, events
    GUIWindow &operator=(const GUIWindow &) = delete;
    ~GUIWindow() override;

    void Update(int focus, float dt) override;
    int Resolve() override;
    void Initialise(int, uint32_t *, uint32_t *) override {}
    int Unload(int) override { return 1; }
    virtual GUIWindow *FindWindowAt(int *index, float x, float y);
    virtual GUIWindow *FindWindowAtRotated(int *index, float x, float y);
    virtual void SetState(int state);
    virtual void SetStateNow(int state);
    virtual void SetInteractState(int state);
    virtual void Animate(float dt);
    virtual void HandleInput();
    virtual void Draw();
    virtual void DrawSelf();

    GUIQuery *GetQuery(int kind) const;
    int FireEvent(int kind);
    bool IsOpenComplete() const;
    void SetPosition(float x, float y);
    void MoveTo(float x, float y);
    int GetSiblingIndex() const;
    GUIWindow *FindChild(const char *name);
    float GetAbsoluteX() const;
    float GetAbsoluteY() const;
    float GetAngle() const { return m_angle; }
    float GetSelectedTextWidth() const { return m_selectedTextWidth; }
    GUIWindow *Next() const { return static_cast<GUIWindow *>(next); }

    GUIStyle *m_styles[4] = {};
    GUIWindowList m_children;
    GUIWindow *m_parent = nullptr;
    GUIWindow *m_depends = nullptr;
    GUIWindow *m_backPage = nullptr;
    int16_t m_state = 0; // 0 closed
    uint16_t m_windowFlags = 0;
    int32_t m_interactState = 0; // 0 enabled, 1 selected, 2 disabled, 3 disabled and selected
    float m_pos[2] = {};
    float m_size[2] = {};
    float m_zOrder = 0.5f;
    float m_alpha = 0;
    float m_selectedTextWidth = 0;
    GUIInteraction *m_events = nullptr;
    GUIText *m_text = nullptr;
    GUIButton *m_button = nullptr;
    GUIList *m_list = nullptr;
    float m_pivot[2] = {};
    float m_angle = 0;
    float m_angleKeys[3] = {};
    int32_t m_animKind = 0;
    float m_animDir = 0; // +1 opening, -1 closing, 0 still
    float m_xKeys[3] = {}, m_yKeys[3] = {};
    float m_wKeys[3] = {}, m_hKeys[3] = {};
    float m_alphaKeys[3] = {1.0f, 1.0f, 1.0f};
    float m_animTime = 0;
    float m_animTimer = 0;
    float m_timeoutTimer = 0;
    float m_timeout = 0;
    GUIIcon *m_icon = nullptr;
    GUIIcon *m_prevIcon = nullptr;
    float m_iconFade = 0;

  private:
    void Opened(); // the opening bookkeeping
    void Closed(); // the closing bookkeeping
    void Interpolate(float t, int closedKey, bool jitter);
};

// Windows under a point are counted off, children first: true for the one
// the index asks for.
bool GUICountedOff(int *index);

// A window's events and queries, made in the current databank when it has
// none; null when the pool is full.
GUIInteraction *GUIWindowEvents(GUIWindow *w);
// The first empty one of a window's three slots; 3 when all are taken.
template <class T> int GUIFreeSlot(T *const (&slots)[3]) {
    int slot = 0;
    while (slot < 3 && slots[slot])
        slot++;
    return slot;
}

// Binds a query (lower-cased, found through the registry) for a property.
void SetQuery(GUIWindow *window, char *name, int kind);
