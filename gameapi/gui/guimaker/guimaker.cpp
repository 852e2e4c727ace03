// The interface maker's windows and their states.
#include "gameapi/gui/guimaker/guimaker.h"

#include <cstdio>
#include <cstring>

#include "zoerror.h"
#include "zostring.h"

GUIMakerState GuiMaker;

void GUIMakerReset() {
    std::memset(&GuiMaker, 0, sizeof GuiMaker);
}

void GUIWindow::Show(int show) {
    if (show) {
        state = 1;
        shown = 1;
        fade = 0;
    } else if (state) {
        state = 0;
        fade = GUIWINDOW_FADE_FRAMES;
    }
}

GUIMaker *GUIMaker::Create(int mode) {
    if (!GuiMaker.maker) {
        GuiMaker.maker = &GuiMaker.storage;
        std::memset(GuiMaker.maker, 0, sizeof(GUIMaker));
        GuiMaker.maker->mode = mode;
        GuiMaker.maker->flags = GUIMAKER_SHOW;
    }
    return GuiMaker.maker;
}

GUIWindow *GUIMaker::AddWindow(int dataset, const char *name, int hidden) {
    if (windowCount >= GUIMAKER_WINDOWS || !name) {
        ZO_WARNING("No room for the window %s", name ? name : "");
        return nullptr;
    }
    GUIWindow *w = &windows[windowCount++];
    std::memset(w, 0, sizeof *w);
    std::snprintf(w->name, sizeof w->name, "%s", name);
    w->dataset = dataset;
    w->hidden = hidden;
    return w;
}

GUIWindow *GUIMaker::FindWindow(const char *name, int includeHidden) {
    if (!name)
        return nullptr;
    for (int i = 0; i < windowCount; i++)
        if ((includeHidden || !windows[i].hidden) && ZoStrICmp(windows[i].name, name) == 0)
            return &windows[i];
    return nullptr;
}

GUIWindow *GUIMaker::CloneWindow(const GUIWindow *windowTemplate) {
    if (!windowTemplate)
        return nullptr;
    GUIWindow *w = AddWindow(windowTemplate->dataset, windowTemplate->name, 0);
    if (!w)
        return nullptr;
    w->width = windowTemplate->width;
    w->height = windowTemplate->height;
    return w;
}

GUIWindow *GUIMaker::SetWindowState(const char *name, int state) {
    GUIWindow *w = FindWindow(name, 1);
    if (w)
        w->Show(state);
    return w;
}

void GUIMaker::DeactivateAllExceptNow(const GUIWindow *keep) {
    for (int i = 0; i < windowCount; i++)
        if (&windows[i] != keep)
            windows[i].state = windows[i].shown = windows[i].fade = 0;
}

void GUIMaker::DeactivateAllExcept(const GUIWindow *keep) {
    for (int i = 0; i < windowCount; i++)
        if (&windows[i] != keep)
            windows[i].Show(0);
}

void GUIMaker::ResetWindows() {
    DeactivateAllExceptNow(nullptr);
}

int GUIMaker::LoadDataset(int slot, uint32_t *, uint32_t *, const char *scriptName) {
    if (slot < 0 || slot >= GUIMAKER_DATASETS)
        return 0;
    ZO_DEBUGMSG("Loading dataset %d: %s", slot, scriptName ? scriptName : "");
    return 1;
}

void GUIMaker::ClearDataset(int slot) {
    ZO_DEBUGMSG("Clearing dataset %d", slot);
    int kept = 0;
    for (int i = 0; i < windowCount; i++)
        if (windows[i].dataset != slot)
            windows[kept++] = windows[i];
    windowCount = kept;
}

int GUIMaker::AnyActive() const {
    for (int i = 0; i < windowCount; i++)
        if (windows[i].shown)
            return 1;
    return 0;
}

void GUIMaker::Update(float) {
    for (int i = 0; i < windowCount; i++) {
        GUIWindow &w = windows[i];
        if (!w.state && w.shown && (w.fade == 0 || --w.fade == 0))
            w.shown = 0;
    }
}

// The windows' own drawing comes with their script reader.
void GUIMaker::Draw() {}
