#pragma once
// The interface script system's one object: the databanks that ".gui"
// scripts load into, the open top-level windows, the six abstract inputs
// read from the first pad, the per-frame update, and the registry of named
// actions and queries through which scripts call the game.
#include <cstdint>

#include "gameapi/gui/guimaker/guimakerfont.h"
#include "gameapi/gui/guimaker/guiwindow.h"

struct ZoPad;
struct ZoFPar;
struct ZoQFnt;
struct GUIDrawCalls;

constexpr uint32_t GUIF_CLEARALL = 1u << 0, GUIF_EXITED = 1u << 2, GUIF_EDITMODE = 1u << 3,
                   GUIF_GRIDALPHA = 1u << 17, GUIF_BACKDROP = 1u << 20, GUIF_STARTEDITOR = 1u << 22,
                   GUIF_ANIMATING = 1u << 23, GUIF_WASANIMATING = 1u << 24, GUIF_VISIBLE = 1u << 25,
                   GUIF_EDITING = 1u << 21, GUIF_BACKINGOUT = 1u << 27;
constexpr int GUIF_GRIDSHIFT = 4;         // the editor's grid granularity: bits 4 to 9
constexpr uint32_t GUIF_GRIDMASK = 0x3Fu; // after the shift
constexpr uint32_t GUIF_GRID = 1u << 10, GUIF_SAFEAREA = 1u << 19;
constexpr int GUIF_GRIDALPHASHIFT = 11;        // the grid's alpha, 128 for 1.0: bits 11 to 18
constexpr uint32_t GUIF_GRIDALPHAMASK = 0xFFu; // after the shift

// Script token records: id, size n, n data bytes, packed.
enum GUITokenId : int {
    GUITOK_DISPLAY = 0,
    GUITOK_RESERVED = 1,
    GUITOK_LANGUAGE = 2,
    GUITOK_BEGIN = 3,
    GUITOK_END = 4,
    GUITOK_DATABANK = 25,
    GUITOK_PAKFILE = 26,
};
constexpr int GUI_TOKEN_BUFFER = 102400;
constexpr int GUI_SOURCE_SCRATCH = 1 << 20;

enum GUIInputId : int {
    GUIIN_HORIZONTAL,
    GUIIN_VERTICAL,
    GUIIN_ACCEPT,
    GUIIN_BACK,
    GUIIN_SHOULDER,
    GUIIN_EXTRA,
    GUIIN_COUNT
};

constexpr int GUI_MAX_OPEN = 32, GUI_MAX_DOOMED = 32, GUI_MAX_PAGES = 8, GUI_MAX_FOCUS = 8,
              GUI_MAX_DISPLAYS = 16, GUI_LANGUAGES = 12, GUI_SCRATCH = 42, GUI_MAX_PAKS = 40,
              GUI_MAX_DEFINES = 100, GUI_DEFINE_NAME = 16, GUI_KEYS = 64, GUI_EDIT_MAX = 10;

class GUIDisplay {
  public:
    virtual ~GUIDisplay() = default;
    float x = 0, y = 0, width = 0, height = 0, alpha = 1, scale = 1, angle = 0;
};

class GUIInput {
  public:
    virtual ~GUIInput() = default;
    void Reset();
    void SetButton(int input, float value, float dt);
    static bool On(uint32_t bits, int i) { return (bits >> i) & 1u; }
    float Held(int i) const { return On(held, i) ? value[i] : 0; }
    float Pressed(int i) const { return On(pressed, i) ? value[i] : 0; }
    float Fired(int i) const { return On(fired, i) ? value[i] : 0; }

    float repeatDelay = 0.3f;
    float repeatInterval = 0.1f;
    uint32_t held = 0, pressed = 0, fired = 0, released = 0;
    float value[GUIIN_COUNT] = {};
    float holdTime[GUIIN_COUNT] = {};
};

struct GUIPakEntry {
    char *name;
    uint16_t loaded;
    uint16_t autoload;
    void *pak;            // ZoFilePak
    uint32_t loadAddress; // 0: the big buffer's top
    uint32_t loadEnd;     // 0: the big buffer's end
};

enum GUIPoolId : int {
    GUIPOOL_ACTION,
    GUIPOOL_FONT,
    GUIPOOL_IMAGE,
    GUIPOOL_MOVIE,
    GUIPOOL_ICON,
    GUIPOOL_STYLE,
    GUIPOOL_WINDOW,
    GUIPOOL_INTERACTION,
    GUIPOOL_TEXT,
    GUIPOOL_BUTTON,
    GUIPOOL_LIST,
    GUIPOOL_QUERY,
    GUIPOOL_COUNT
};

struct GUIDatabank {
    GUIDatabank();
    void Resolve();
    void FreeObjects();

    GUIPool m_pools[GUIPOOL_COUNT];
    char m_fileName[32];
    GUINamedList m_fonts, m_images, m_movies, m_icons, m_styles;
    GUIWindowList m_windows;
    int16_t m_numPaks;
    GUIPakEntry m_paks[GUI_MAX_PAKS];
    uint16_t m_loading;
};

struct GUIStringTableInfo {
    char *file, *column, *altColumn;
};

class GUIMaker : public MemoryPoolAllocator {
  public:
    GUIMaker();
    virtual ~GUIMaker() = default;

    static void Create(int numDatabanks);
    void Update(float dt);
    void ProcessInput(float dt);
    void Draw();
    bool IsInputBlocked() const { return m_flags & GUIF_ANIMATING; }
    bool HasOpenWindows() const { return m_numOpenWindows > 0; }
    bool IsWindowOpen(const char *name) const;
    void AddOpenWindow(GUIWindow *w);
    void RemoveOpenWindow(GUIWindow *w);
    void DeleteWindow(GUIWindow *w);
    void ForgetWindow(GUIWindow *w); // every reference the maker and its windows keep to w
    GUIWindow *CloneWindow(GUIWindow *w);
    void ClearAll();
    void SetVirtualSize(int16_t width, int16_t height);
    int32_t GetListItemIndex() const { return m_listItemIndex; }
    void SetAcceptMask(uint32_t mask) { m_acceptMaskOverride = mask; }
    void GiveDeathSentence(GUIWindow *w); // false when the list is full
    void SetNewPage(GUIWindow *page);
    void SetFocus(GUIWindow *w);
    GUIWindow *GetFocus() const { return m_focusStack[0]; }
    void RemoveFocus(GUIWindow *w);
    bool IsInFocus(const GUIWindow *w) const;
    void Backout(GUIWindow *w, int levels);

    // Lookup and state operations by name.
    GUIWindow *FindWindow(const char *name, bool includeLoading) const;
    GUIWindow *FindWindowDeep(const char *name) const;
    GUIFont *FindFont(const char *name) const;
    GUIImage *FindImage(const char *name) const;
    GUIMovie *FindMovie(const char *name) const;
    GUIIcon *FindIcon(const char *name) const;
    GUIStyle *FindStyle(const char *name) const;
    GUIStyle *GetStyleByIndex(int n) const;
    int GetNumStyles() const;
    GUIWindow *FindWindowAt(int n, float x, float y) const;
    bool SetWindowState(const char *name, int state);
    bool SetWindowStateWithBack(const char *name, const char *backName, int state);
    void FlashWindow();
    void DeactivateAllExcept(GUIWindow *keep);
    void DeactivateAllExceptNow(GUIWindow *keep);
    static GUIWindow *GetRootWindow(GUIWindow *w);

    // 2D drawing in virtual coordinates through the top of the display stack.
    void DrawRect(uint32_t colour, ZoMtl *material, float x, float y, float w, float h, float angle,
                  float pivotX, float pivotY);
    void DrawRectOutline(uint32_t colour, ZoMtl *material, float x, float y, float w, float h);
    void DrawSprite(uint32_t colour, ZoMtl *material, float x, float y, float w, float h, float s0,
                    float t0, float s1, float t1, float angle, float pivotX, float pivotY);
    void DrawText(int align, uint32_t colour, const ZoWChar *text, GUIStyle *style, float *outWidth,
                  float x, float y, float boxWidth, float boxHeight);
    void SetStyleFontScale(GUIStyle *style, float xSize, float ySize);
    void DrawBackdrop();
    void DrawGrid();
    void DrawSafeFrame();

    // Token records and the source dump.
    uint8_t *AddToken(int id, int size, const void *data); // the new cursor; null: not recorded
    void ReplayToken(int id, int size, const uint8_t *data);
    void WriteSources(const char *path);
    void AppendSourceLine(const char *text);

    // Databanks and datasets.
    void SetNumDatabanks(int n);
    void SetDatabankFile(int bank, const char *name);
    int16_t AddPakFile(int bank, const char *name, int autoload);
    void LoadPakFile(int bank, int index);
    int LoadImageFromPak(int bank, const char *name, uint8_t *index);
    void LoadDataset(int bank, uint32_t *top, uint32_t *end, const char *file);
    void ClearDatabank(int bank);
    // Every bank's pools drop their free blocks at or above mark.
    void ForgetBlocksFrom(uintptr_t mark);
    void CloseDatabankWindows(int bank); // its open windows leave the open list
    void ClearDataset(int bank);
    void SetLanguageInfo(int language, const char *file, const char *column, const char *alt);
    bool SetLanguage(int language);
    void LoadStrings();
    void SaveCharacterList();
    void AddDefine(const char *name, float value);
    float GetDefine(const char *name) const;
    char *AllocText(const char *s);
    GUIDatabank *Bank(int bank) const { return m_databanks + bank; }

    // The script reader.
    int ParseScript(const char *file);
    int ParseInclude(const char *file);
    void ParseWindowInclude(const char *file);
    void PrintAllocations(int bank);

    // The registry.
    void AddAction(GUIActionList *list, const char *name, GUIActionFn handler);
    void AddQuery(GUIQueryList *list, const char *name, GUIQueryFn handler);
    GUIAction *FindAction(const char *name) const;
    GUIQuery *FindQuery(const char *name) const;
    void AddBuiltInActions();
    void AddBuiltInQueries();
    static int GetTypeIndex(const char *word);
    ZoWChar *ScratchText();

    uint32_t m_gridColour = 0;
    uint32_t m_backdropColour = 0;
    uint32_t m_flags = 0;
    GUIWindow *m_pendingBackout = nullptr;
    GUIStringTableInfo m_stringTables[GUI_LANGUAGES] = {};
    int32_t m_language = 1;
    char (*m_defineNames)[GUI_DEFINE_NAME] = nullptr;
    float *m_defineValues = nullptr;
    int32_t m_numDefines = 0;
    GUIDisplay m_screenDisplay;
    GUIDisplay m_virtualDisplay;
    CStack<GUIDisplay, GUI_MAX_DISPLAYS> m_displayStack{};
    float m_scaleX = 1, m_scaleY = 1;
    float m_invVirtualWidth = 0, m_invVirtualHeight = 0;
    int32_t m_numDatabanks = 0;
    int32_t m_currentDatabank = 0;
    GUIDatabank *m_databanks = nullptr;
    GUIInput m_input;
    GUIActionList m_actions;
    GUIQueryList m_queries;
    GUIWindow *m_focusStack[GUI_MAX_FOCUS] = {};
    GUIWindow *m_pageQueue[GUI_MAX_PAGES] = {};
    ZoMtl *m_outlineMaterial = nullptr;
    ZoMtl *m_rectMaterial = nullptr;
    int16_t m_numDoomed = 0;
    GUIWindow *m_doomed[GUI_MAX_DOOMED] = {};
    ZoWChar m_scratchText[GUI_SCRATCH][32] = {};
    int32_t m_scratchIndex = 0;
    const ZoWChar *m_tooltip = nullptr;
    int32_t m_tokenReplaying = 0;
    uint8_t *m_tokenBuffer = nullptr, *m_tokenCursor = nullptr;
    int16_t m_numOpenWindows = 0;
    GUIWindow *m_openWindows[GUI_MAX_OPEN] = {};
    GUIIcon *m_invisIcon = nullptr;
    int32_t m_guiMode = 0; // 0 default, 1 source, 2 condense
    uint32_t m_acceptMaskOverride = 0;
    int32_t m_listItemIndex = -1;
};

// Pushes the display a window draws in: its place, size and alpha within the
// one on top of the maker's stack, turned by its own angle when asked. False
// when the stack is empty (reported) or full.
bool GUIPushWindowDisplay(GUIMaker *m, const GUIWindow *w, bool ownAngle);

constexpr int GUI_TEXT_MAX = 511; // characters of one drawn text

// The module's state: the maker, the big-buffer record, the game's flags
// the interface reads and writes, the keyboard, the reader's state, the
// font name and the text being drawn.
struct GUIClosingPass {
    GUIWindow **windows;
    int32_t count;
    GUIClosingPass *outer;
};

struct GUIMakerState {
    GUIMaker *maker; // null until Create
    GUIBigBufferPool bigBuffer;
    int32_t *editorActive; // the game's editor flag; null: ownEditorActive
    int32_t *language;     // the game's language index; null: ownLanguage
    ZoPad *const *pads;    // the game's pad records; null: no input
    int32_t ownEditorActive;
    int32_t ownLanguage;
    int32_t backgroundLoad; // 1 while a dataset load runs on the background thread
    int32_t materialsCommitted;
    ZoWChar keys[GUI_KEYS][3];
    int32_t numKeys;
    ZoWChar editString[12];
    ZoWChar finalString[12];
    ZoWChar numbers[21][4];
    // The reader.
    GUINamed inertObject; // the placeholder a block that made nothing pushes
    GUINamed *current;
    CStack<GUINamed *, 16> objects;
    char includePath[64];
    char defineNames[GUI_MAX_DEFINES][GUI_DEFINE_NAME];
    float defineValues[GUI_MAX_DEFINES];
    int32_t inertDepth;   // placeholder blocks open, whose lines are skipped
    bool tablePushed[17]; // by object-stack depth: whether that block pushed a table
    GUIWindow *editSelection;
    int32_t editSeed;                         // the selected window's flashing background
    GUIDrawCalls *drawCalls;                  // null: the engine's
    char *sourceScratch;                      // the source dump's text (engine heap); null: none
    uint32_t sourceUsed;                      // bytes in it
    char fontName[GUIMAKER_FONTNAME_MAX + 1]; // kept until the interface makes its fonts
    uint16_t
        textWork[GUI_TEXT_MAX + 1]; // the text being drawn, as glyphs; overwritten by each call
    // The windows the closing passes under way (DeactivateAllExcept...) have
    // copied, innermost first; a window deleted during a pass is cleared
    // from them. Null outside a pass.
    GUIClosingPass *closing;
};
extern GUIMakerState GuiMaker;
extern GUIMaker *&g_guiMaker;
extern GUIBigBufferPool &g_bigBufferPool;
void GUIMakerReset(); // no interface, as at start
void GUIMakerFreeSourceScratch();

int32_t &GUIEditorActive(); // the game's editor flag
int32_t &GUILanguage();     // the game's language index

void GUISetKeyboardChars(const ZoWChar *chars);

// A script's number beyond the int range stops at its limit (one that is no
// number: the low one), with a note.
int GUIClampInt(float v);

// Creates, attaches and opens the object of a block of that type number (no
// keyword table): what "Begin" does, and what a replayed record does.
GUINamed *GUIBeginObject(int type);

// The engine calls the interface's drawing goes through; tests watch them.
struct GUIDrawCalls {
    void (*rect)(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl);
    void (*rectOutline)(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl);
    void (*line)(int x1, int y1, int x2, int y2, uint32_t colour, ZoMtl *mtl);
    void (*sprite)(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, float s0, float t0,
                   float s1, float t1);
    void (*polygon)(const int *points, const float *uvs, int count, uint32_t colour, ZoMtl *mtl);
    // Glyphs at a normalised position, the font's scale already set.
    void (*glyphs)(ZoQFnt *font, float x, float y, uint32_t colour, const uint16_t *glyphs);
};
const GUIDrawCalls &GUIDrawing(); // GuiMaker.drawCalls, or the engine's

// The GUI editor's selected window; null: none.
extern GUIWindow *&g_guiEditSelection;
