#pragma once
// The interface maker: the one interface of the game, its top-level windows
// (which the interface scripts of its datasets bring) and their states. A
// window switched on shows until it is switched off; one switched off with
// animation fades out first and counts as shown until it has.
#include <cstdint>

constexpr int GUIMAKER_WINDOWS = 64;
constexpr int GUIMAKER_NAME = 32;
constexpr int GUIMAKER_DATASETS = 2;
constexpr uint32_t GUIMAKER_SHOW = 0x2000000; // the flag word's show bit
constexpr int GUIWINDOW_FADE_FRAMES = 4;

struct GUIWindow {
    char name[GUIMAKER_NAME];
    int32_t dataset;
    int32_t hidden;      // in a hidden databank: found only when asked for
    int32_t state;       // 0 off, 1 on
    int16_t shown;       // 1 while it shows (fading out included)
    int16_t fade;        // frames of fade-out left
    float width, height; // screen units
    void Show(int show);
};

class GUIMaker {
  public:
    static GUIMaker *Create(int mode); // once; later calls return the same maker
    GUIWindow *AddWindow(int dataset, const char *name, int hidden); // a script's window
    GUIWindow *FindWindow(const char *name, int includeHidden);
    // A copy of the template, switched off, in the template's dataset; null when full.
    GUIWindow *CloneWindow(const GUIWindow *windowTemplate);
    GUIWindow *SetWindowState(const char *name, int state);
    void DeactivateAllExceptNow(const GUIWindow *keep);
    void DeactivateAllExcept(const GUIWindow *keep);
    void ResetWindows();
    // The script reader is not in yet: a dataset brings only the windows added to it.
    int LoadDataset(int slot, uint32_t *poolTop, uint32_t *poolEnd, const char *scriptName);
    void ClearDataset(int slot);
    int AnyActive() const; // a window shows
    void Update(float dt);
    void Draw();

    int32_t mode;
    uint32_t flags; // GUIMAKER_SHOW
    int32_t scriptMode;
    int32_t windowCount;
    GUIWindow windows[GUIMAKER_WINDOWS];
};

struct GUIMakerState {
    GUIMaker *maker; // null until Create
    GUIMaker storage;
};
extern GUIMakerState GuiMaker;
void GUIMakerReset(); // no interface, as at start
