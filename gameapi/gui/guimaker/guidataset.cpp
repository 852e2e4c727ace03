// Databanks and datasets: each databank holds what one script made, in
// class pools and named lists, with the pak files its images come from.
// Everything is taken from the big buffer; a dataset is dropped whole and
// the game rewinds the big buffer's top itself. A load on the background
// thread holds the big buffer until it ends: the main thread takes nothing
// from it meanwhile (GUIBigAlloc refuses), so that the engine loaders,
// which read the top, load a file and move the top, are never overlapped.
#include <cstdio>
#include <cstring>

#include "gameapi/gui/guimaker/guimaker.h"
#include "zofilepak.h"
#include "zomtl.h"
#include "zoqfnt.h"
#include "zoscoped.h"
#include "zostrtab.h"
#include "zotex.h"
#include "zothread.h"

namespace {

// Indexed by the GUIPOOL_ constants: the constructor hands entry i to pool i as its object size,
// so a new class needs its entry at the matching position.
constexpr int kPoolSizes[GUIPOOL_COUNT] = {
    sizeof(GUIAction), sizeof(GUIFont),   sizeof(GUIImage),  sizeof(GUIMovie),
    sizeof(GUIIcon),   sizeof(GUIStyle),  sizeof(GUIWindow), sizeof(GUIInteraction),
    sizeof(GUIText),   sizeof(GUIButton), sizeof(GUIList),   sizeof(GUIQuery)};

// Accepts 0 to m_numDatabanks - 1 and reports anything else. With no databanks made, each index is
// refused. The loading and clearing calls make the same test silently.
bool BankOk(const GUIMaker *m, int bank) {
    if (bank < 0) {
        ZO_ERROR("Negative bank index!");
        return false;
    }
    if (bank >= m->m_numDatabanks) {
        ZO_ERROR("Invalid bank index!");
        return false;
    }
    return true;
}

// The length includes the terminating zero, so "abc" takes 4 bytes. The text must not be null, so
// callers put "" in its place; the result is null when the big buffer gives no room.
char *CopyText(const char *s) {
    const uint32_t n = uint32_t(std::strlen(s)) + 1;
    char *t = static_cast<char *>(GUIBigAlloc(&g_bigBufferPool, n));
    if (t)
        std::memcpy(t, s, n);
    return t;
}

void FreeList(GUINamedList *list) {
    // The head is read afresh on each pass and unlinked before it is deleted, so the list never
    // points at a deleted object.
    while (GUINamed *o = list->m_list.head) {
        list->m_list.Remove(o);
        GUIDelete(o);
    }
    list->m_list.Empty();
}

} // namespace

// Runs by placement new over raw big-buffer memory, so plain members hold nothing useful until
// they are set here.
GUIDatabank::GUIDatabank() {
    for (int i = 0; i < GUIPOOL_COUNT; i++) {
        GUIPoolInit(&m_pools[i], kPoolSizes[i]);
        m_pools[i].source = &g_bigBufferPool;
    }
    std::memset(m_fileName, 0, sizeof m_fileName);
    m_numPaks = 0;
    std::memset(m_paks, 0, sizeof m_paks);
    m_loading = 0;
}

void GUIDatabank::Resolve() {
    // One databank at a time under the lock hooks: the main thread never
    // sees a window list half-sorted.
    ZoScopedLock lock;
    m_fonts.ResolveAll();
    m_images.ResolveAll();
    m_movies.ResolveAll();
    m_icons.ResolveAll();
    m_styles.ResolveAll();
    m_windows.SortByZOrder();
    // Cleared for whichever bank is resolved, which is why LoadDataset saves and puts back the
    // flag of the banks it is not loading.
    m_loading = 0;
}

// Lists are emptied before the pools are reset, since the objects being deleted live in the pools'
// blocks. The file name and pak entries stay, so LoadDataset can call this and then fill the same
// bank again.
void GUIDatabank::FreeObjects() {
    // The editor's selection may be any window of the bank, children too.
    if (g_guiEditSelection && g_guiEditSelection->m_pool == &m_pools[GUIPOOL_WINDOW])
        g_guiEditSelection = nullptr;
    FreeList(&m_fonts);
    FreeList(&m_images);
    FreeList(&m_movies);
    FreeList(&m_icons);
    FreeList(&m_styles);
    FreeList(&m_windows);
    for (GUIPool &p : m_pools)
        GUIPoolReset(&p);
}

// Passes one mark to each pool of each databank. The table pointer is part of the loop condition,
// so nothing happens before SetNumDatabanks has succeeded.
void GUIMaker::ForgetBlocksFrom(uintptr_t mark) {
    for (int b = 0; b < m_numDatabanks && m_databanks; b++)
        for (GUIPool &p : m_databanks[b].m_pools)
            GUIPoolForgetFrom(&p, mark);
}

// The count drops to 0 first and is set again only after each bank is constructed, so the index
// checks refuse all banks meanwhile. A failed allocation or n of 0 or less leaves no databanks.
void GUIMaker::SetNumDatabanks(int n) {
    m_numDatabanks = 0;
    m_databanks = nullptr;
    if (n <= 0)
        return;
    void *block = GUIBigAlloc(&g_bigBufferPool, uint32_t(sizeof(GUIDatabank)) * uint32_t(n));
    if (!block)
        return;
    m_databanks = static_cast<GUIDatabank *>(block);
    for (int i = 0; i < n; i++)
        new (m_databanks + i) GUIDatabank();
    m_numDatabanks = n;
}

// A name too long for m_fileName is cut to fit, and null is stored as an empty name. LoadDataset
// falls back on this name when it is given no file.
void GUIMaker::SetDatabankFile(int bank, const char *name) {
    if (!BankOk(this, bank))
        return;
    std::snprintf(m_databanks[bank].m_fileName, sizeof m_databanks[bank].m_fileName, "%s",
                  name ? name : "");
}

// Returns the bank's pak count, not an index: the first file added gives 1 and sits at index 0.
// When the table is full or the name can't be copied, the count comes back unchanged.
int16_t GUIMaker::AddPakFile(int bank, const char *name, int autoload) {
    if (!BankOk(this, bank))
        return 0;
    GUIDatabank &d = m_databanks[bank];
    if (d.m_numPaks >= GUI_MAX_PAKS) {
        ZO_ERROR("Too many pakfiles");
        return d.m_numPaks;
    }
    char *copy = CopyText(name ? name : "");
    if (!copy) {
        ZO_ERROR("String alloc failed");
        return d.m_numPaks;
    }
    GUIPakEntry &e = d.m_paks[d.m_numPaks];
    // The slot may have served an earlier dataset. Clearing a bank resets the count but leaves
    // loadAddress and loadEnd behind, and LoadPakFile would act on them.
    e = GUIPakEntry{};
    e.name = copy;
    e.autoload = uint16_t(autoload);
    return ++d.m_numPaks;
}

// Loads at the entry's own address if it has one, otherwise at the big buffer's current top. An
// entry already loaded is left alone, and a failed load leaves it unloaded, so it can be tried
// again.
void GUIMaker::LoadPakFile(int bank, int i) {
    if (bank < 0 || bank >= m_numDatabanks)
        return;
    GUIDatabank &d = m_databanks[bank];
    if (i < 0 || i >= d.m_numPaks || d.m_paks[i].loaded)
        return;
    GUIPakEntry &e = d.m_paks[i];
    if (!g_bigBufferPool.top)
        return;
    uint8_t *cursor = reinterpret_cast<uint8_t *>(
        uintptr_t(e.loadAddress ? e.loadAddress : *g_bigBufferPool.top));
    uint8_t *end =
        reinterpret_cast<uint8_t *>(uintptr_t(e.loadEnd ? e.loadEnd : g_bigBufferPool.end));
    ZoFilePak *pak = ZoFilePakLoad(e.name, &cursor, end, 128);
    if (!pak)
        return;
    e.pak = pak;
    if (!e.loadEnd) {
        // Keeps 1024 bytes free after the pak: a cursor of 0x200000 gives a loadEnd of 0x200400.
        // The top moves there only for a pak that was loaded at the top, not for one with its own
        // address.
        e.loadEnd = uint32_t(uintptr_t(cursor)) + 1024;
        if (!e.loadAddress && e.loadEnd <= g_bigBufferPool.end) {
            // The top and the room left describe the same state, so both change under one lock.
            ZoScopedLock lock;
            *g_bigBufferPool.top = e.loadEnd;
            g_bigBufferPool.left = g_bigBufferPool.end - e.loadEnd;
        }
    }
    e.loaded = 1;
}

// Searches the loaded paks in the order they were added and returns the first texture that can be
// made, or 0. A pak whose entry is absent, empty or refused as a texture only passes the search
// on. The pak's index is written on success alone.
int GUIMaker::LoadImageFromPak(int bank, const char *name, uint8_t *index) {
    if (bank < 0 || bank >= m_numDatabanks || !name)
        return 0;
    char entry[48];
    // With ".pnt" and the terminating zero in 48 bytes, a name may have up to 43 characters.
    // Longer ones are refused, as a cut name could match the wrong entry.
    if (std::snprintf(entry, sizeof entry, "%s.pnt", name) >= int(sizeof entry))
        return 0;
    GUIDatabank &d = m_databanks[bank];
    for (int i = 0; i < d.m_numPaks; i++) {
        const ZoFilePak *pak = static_cast<const ZoFilePak *>(d.m_paks[i].pak);
        if (!d.m_paks[i].loaded || !pak)
            continue;
        const int k = ZoFilePakFind(pak, entry);
        void *data = nullptr;
        int size = 0;
        if (k && ZoFilePakGetEntry(pak, k, &data, &size) && size > 0) {
            if (const int tex = ZoTexCreateFromData(data, uint32_t(size))) {
                if (index)
                    *index = uint8_t(i);
                return tex;
            }
        }
    }
    return 0;
}

void GUIMaker::LoadDataset(int bank, uint32_t *top, uint32_t *end, const char *file) {
    if (bank < 0 || bank >= m_numDatabanks)
        return;
    GUIDatabank &d = m_databanks[bank];
    const uint32_t start = top ? *top : 0;
    const int background = bgOnThread && bgSliceActive;
    {
        ZoScopedLock lock;
        m_currentDatabank = bank;
        d.m_loading = 1;
        GuiMaker.backgroundLoad = background;
    }
    const int plane = ZoMtlSetCurrentRenderPlane(0);
    // Open windows must go first, because the next call deletes the windows they point to.
    CloseDatabankWindows(bank);
    d.FreeObjects();
    if (!file)
        file = d.m_fileName;
    // A failed parse skips only this block: the bank stays emptied of its old objects, autoload
    // paks still load, and the render plane and loading flags are still put back.
    if (ParseScript(file)) {
        for (int b = 0; b < m_numDatabanks; b++) {
            // Resolve clears the flag of the bank it works on, so another bank's value is kept
            // across the call.
            const uint16_t loading = m_databanks[b].m_loading;
            m_databanks[b].Resolve();
            if (b != bank)
                m_databanks[b].m_loading = loading;
        }
        ZoQFntSetCoordMode(3);
        PrintAllocations(bank);
        SaveCharacterList();
    }
    d.m_fonts.InitialiseAll(bank, top, end);
    // LoadImageFromPak looks only in loaded paks, so the autoload paks come in before the images
    // are initialised.
    for (int i = 0; i < d.m_numPaks; i++)
        if (d.m_paks[i].autoload && !d.m_paks[i].loaded)
            LoadPakFile(bank, i);
    d.m_images.InitialiseAll(bank, top, end);
    d.m_movies.InitialiseAll(bank, top, end);
    // Resolve has already done this once, but before the images were initialised.
    d.m_icons.ResolveAll();
    m_invisIcon = FindIcon("Empty") ? FindIcon("Invis") : nullptr;
    const uint32_t now = top ? *top : 0;
    ZO_DEBUGMSG("LoadDataset %d - %dk", bank, int((now - start) / 1024));
    ZO_DEBUGMSG("%dk of bigbuffer remaining", int(end && *end > now ? (*end - now) / 1024 : 0));
    ZoMtlSetCurrentRenderPlane(plane);
    // Held until the function returns, so both loading marks are cleared together, after all other
    // work.
    ZoScopedLock lock;
    d.m_loading = 0;
    GuiMaker.backgroundLoad = 0;
}

// Windows of a databank leave the open list before their blocks go, so no
// update or draw reaches a freed window.
void GUIMaker::CloseDatabankWindows(int bank) {
    GUIDatabank &d = m_databanks[bank];
    // Goes from the last entry down, so removing one doesn't disturb the indices still to be
    // visited.
    for (int i = m_numOpenWindows - 1; i >= 0; i--)
        if (GUIWindow *w = m_openWindows[i]; d.m_windows.m_list.Holds(w))
            RemoveOpenWindow(w);
}

// Leaves the pak entries' contents as they are: with the count at 0 they are out of reach, and
// AddPakFile resets a slot before using it again.
void GUIMaker::ClearDatabank(int bank) {
    if (bank < 0 || bank >= m_numDatabanks)
        return;
    CloseDatabankWindows(bank);
    m_databanks[bank].FreeObjects();
    m_databanks[bank].m_numPaks = 0;
}

void GUIMaker::ClearDataset(int bank) {
    if (bank < 0 || bank >= m_numDatabanks)
        return;
    GUIDatabank &d = m_databanks[bank];
    for (int i = 0; i < d.m_numPaks; i++) {
        d.m_paks[i].loaded = 0;
        d.m_paks[i].pak = nullptr;
    }
    ZO_DEBUGMSG("Clearing dataset %d", bank);
    CloseDatabankWindows(bank);
    d.FreeObjects();
    d.m_numPaks = 0;
}

// The file name is replaced on each call, while a null or empty column keeps the one set before.
// Each text is copied, so the caller's strings need not outlive the call.
void GUIMaker::SetLanguageInfo(int language, const char *file, const char *column,
                               const char *alt) {
    if (language < 0 || language >= GUI_LANGUAGES) {
        ZO_ERROR("ERROR: Language = %d (only up to %d allowed)", language, GUI_LANGUAGES - 1);
        return;
    }
    GUIStringTableInfo &r = m_stringTables[language];
    r.file = AllocText(file ? file : "");
    if (column && column[0])
        r.column = AllocText(column);
    if (alt && alt[0])
        r.altColumn = AllocText(alt);
}

bool GUIMaker::SetLanguage(int language) {
    if (language == m_language)
        return true;
    if (language < 0 || language >= GUI_LANGUAGES)
        return false;
    // The switch happens before the file is looked at, so false means either a number out of range
    // or a language now current that has no file name. The strings themselves are read by
    // LoadStrings.
    m_language = language;
    const char *f = m_stringTables[language].file;
    return f && f[0];
}

void GUIMaker::LoadStrings() {
    if (m_language < 0 || m_language >= GUI_LANGUAGES)
        return;
    const GUIStringTableInfo &r = m_stringTables[m_language];
    if (!r.file || !g_bigBufferPool.top)
        return;
    const char *dot = std::strrchr(r.file, '.');
    // The table is read straight into the free space at the top. The top moves past it only on
    // success, so after a failure the next user of the buffer writes over whatever was read.
    char *cursor = reinterpret_cast<char *>(uintptr_t(*g_bigBufferPool.top));
    char *end = reinterpret_cast<char *>(uintptr_t(g_bigBufferPool.end));
    // The last extension decides: "text.v2.csv" is read as CSV, using the alternative column when
    // no main one is set. A name with no dot goes to the other loader.
    const int loaded =
        dot && ZoStrICmp(dot, ".csv") == 0
            ? ZoStringTableLoadCSV(r.file, &cursor, end, "LABEL", r.column ? r.column : r.altColumn)
            : ZoStringTableLoad(r.file, &cursor, end);
    if (!loaded) {
        ZO_DEBUGMSG("GUIMaker::LoadStrings() - Failed to load %s", r.file);
        return;
    }
    ZoScopedLock lock;
    *g_bigBufferPool.top = uint32_t(uintptr_t(cursor));
    g_bigBufferPool.left = g_bigBufferPool.end - *g_bigBufferPool.top;
}

void GUIMaker::SaveCharacterList() {
    if (m_guiMode != 1 || !g_bigBufferPool.top)
        return;
    const GUIStringTableInfo &r = m_stringTables[m_language];
    if (!r.file || g_bigBufferPool.end - *g_bigBufferPool.top < 16384u)
        return;
    char name[256];
    std::snprintf(name, sizeof name, "%s", r.file);
    if (char *dot = std::strrchr(name, '.'))
        *dot = 0;
    const size_t n = std::strlen(name);
    // With the file "strings.csv" and the alternative column "FR", the list is saved as
    // "strings_FR_info.txt"; without that column, as "strings_info.txt".
    if (r.altColumn)
        std::snprintf(name + n, sizeof name - n, "_%s_info.txt", r.altColumn);
    else
        std::snprintf(name + n, sizeof name - n, "_info.txt");
    // Borrows the last 16384 bytes of the big buffer without moving the top, which is why the room
    // was checked above.
    uint8_t *work = reinterpret_cast<uint8_t *>(uintptr_t(g_bigBufferPool.end - 16384u));
    GUIFont *font = FindFont("default");
    ZoStringTableSaveCharacterList(name, work, font ? font->m_qfnt : nullptr);
}

// A name needs room for its terminating zero, so its length must stay below GUI_DEFINE_NAME.
// Duplicates are not looked for: GetDefine returns the first match, so the earliest value wins.
void GUIMaker::AddDefine(const char *name, float value) {
    if (!m_defineNames || !m_defineValues)
        return;
    if (m_numDefines >= GUI_MAX_DEFINES) {
        ZO_ERROR("Too many GUI defines!");
        return;
    }
    if (std::strlen(name) >= GUI_DEFINE_NAME) {
        ZO_ERROR("GUI define name too long!");
        return;
    }
    std::snprintf(m_defineNames[m_numDefines], GUI_DEFINE_NAME, "%s", name);
    m_defineValues[m_numDefines++] = value;
}

// An unknown name and a define whose value is 0 both give 0, so callers can't tell them apart.
float GUIMaker::GetDefine(const char *name) const {
    if (!m_defineNames || !name)
        return 0;
    for (int i = 0; i < m_numDefines; i++)
        if (ZoStrICmp(m_defineNames[i], name) == 0)
            return m_defineValues[i];
    return 0;
}

// Null is copied as an empty string. Failure returns null, and is reported only if a big buffer
// has been set up.
char *GUIMaker::AllocText(const char *s) {
    char *t = CopyText(s ? s : "");
    if (!t && g_bigBufferPool.top)
        ZO_ERROR("Out of room in GUI internal text buffer! Allocate more or shorten some strings");
    return t;
}
