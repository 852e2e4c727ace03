// Script token records, their replay, and the source dump that writes one
// small file for every top-level window. Names that become file names are
// cleaned first: a window name may come from any script or the editor.
#include <cstdio>
#include <cstring>

#include "gameapi/gui/guimaker/guimaker.h"
#include "zofile.h"
#include "zomem.h"

namespace {

constexpr int kNameMax = 64; // characters of a window name kept in a file name

// The source dump's text, emptied for every file: a block of the engine's
// heap, since the file layer reads what it writes from console memory.
char *Scratch() {
    if (!GuiMaker.sourceScratch)
        GuiMaker.sourceScratch = static_cast<char *>(ZO_MALLOC(GUI_SOURCE_SCRATCH));
    return GuiMaker.sourceScratch;
}

int16_t Int16(const uint8_t *p) {
    return int16_t(p[0] | p[1] << 8);
}

// A 33-byte record whose first byte is a slot index (databank or pak file).
bool SlotToken(const uint8_t *data, int size, const char *sizeError, const char *indexError) {
    if (size != 33) {
        ZO_ERROR("%s", sizeError);
        return false;
    }
    if (int8_t(data[0]) < 0) {
        ZO_ERROR("%s", indexError);
        return false;
    }
    return true;
}

// A fixed-width name from a record, ended.
const char *TokenName(char *out, const uint8_t *from, int width) {
    std::memcpy(out, from, size_t(width));
    out[width] = 0;
    return out;
}

// The name without path separators, drive colons and "..", bounded.
void CleanName(const char *name, char *out, int size) {
    int n = 0;
    for (const char *c = name; *c && n < size - 1; c++) {
        if (*c == '/' || *c == '\\' || *c == ':')
            continue;
        if (c[0] == '.' && c[1] == '.') {
            c++;
            continue;
        }
        out[n++] = *c;
    }
    out[n] = 0;
}

} // namespace

uint8_t *GUIMaker::AddToken(int id, int size, const void *data) {
    if (m_tokenReplaying || !m_tokenBuffer)
        return nullptr;
    uint8_t *end = m_tokenBuffer + GUI_TOKEN_BUFFER;
    if (!m_tokenCursor)
        m_tokenCursor = m_tokenBuffer;
    if (size < 0 || size > 255 || m_tokenCursor < m_tokenBuffer || m_tokenCursor > end ||
        end - m_tokenCursor < 2 + size) {
        ZO_DEBUGMSG("Token buffer full!");
        return nullptr;
    }
    m_tokenCursor[0] = uint8_t(id);
    m_tokenCursor[1] = uint8_t(size);
    if (size)
        std::memcpy(m_tokenCursor + 2, data, size_t(size));
    m_tokenCursor += 2 + size;
    return m_tokenCursor;
}

void GUIMaker::ReplayToken(int id, int size, const uint8_t *data) {
    if (size > 0 && !data)
        size = -1; // a size without its bytes is no record
    switch (id) {
    case GUITOK_DISPLAY:
        if (size != 4) {
            ZO_ERROR("Bad token datasize!");
            return;
        }
        if (Int16(data) > 0 && Int16(data + 2) > 0)
            SetVirtualSize(Int16(data), Int16(data + 2));
        return;
    case GUITOK_RESERVED:
        if (size != 4)
            ZO_ERROR("Bad token datasize!");
        return;
    case GUITOK_LANGUAGE:
        if (size < 2 || size != int8_t(data[1]) + 2)
            ZO_ERROR("Bad token datasize!");
        return;
    case GUITOK_BEGIN:
        if (size != 2) {
            ZO_ERROR("Bad token datasize!");
            return;
        }
        GUIBeginObject(Int16(data));
        return;
    case GUITOK_DATABANK: {
        char name[33];
        if (SlotToken(data, size, "Bad token datasize!", "Bad databank index"))
            SetDatabankFile(int8_t(data[0]), TokenName(name, data + 1, 32));
        return;
    }
    case GUITOK_PAKFILE: {
        char name[32];
        if (SlotToken(data, size, "Bad token pakfile!", "Bad PakFile index"))
            AddPakFile(int8_t(data[0]), TokenName(name, data + 2, 31), int8_t(data[1]));
        return;
    }
    default:
        if (id < GUITOK_END || id > GUITOK_PAKFILE)
            ZO_DEBUGMSG("Unhandled token");
        return; // "End" and the undefined ids up to 24 do nothing
    }
}

void GUIMakerFreeSourceScratch() {
    if (GuiMaker.sourceScratch)
        ZO_FREE(GuiMaker.sourceScratch);
    GuiMaker.sourceScratch = nullptr;
    GuiMaker.sourceUsed = 0;
}

void GUIMaker::AppendSourceLine(const char *text) {
    const size_t n = text ? std::strlen(text) : 0;
    char *sourceScratch = Scratch();
    if (!sourceScratch) {
        ZO_DEBUGMSG("GUI source dump: no memory for the scratch text");
        return;
    }
    if (n + 2 > size_t(GUI_SOURCE_SCRATCH) - GuiMaker.sourceUsed) {
        ZO_DEBUGMSG("GUI source dump: line dropped, scratch full");
        return;
    }
    std::memcpy(sourceScratch + GuiMaker.sourceUsed, text ? text : "", n);
    std::memcpy(sourceScratch + GuiMaker.sourceUsed + n, "\r\n", 2);
    GuiMaker.sourceUsed += uint32_t(n + 2);
}

void GUIMaker::WriteSources(const char *path) {
    if (!path)
        return;
    const char *slash = std::strrchr(path, '/'), *back = std::strrchr(path, '\\');
    const char *cut = slash > back ? slash : back;
    const int keep = cut ? int(cut - path + 1) : 0;
    char dir[256];
    if (std::snprintf(dir, sizeof dir, "%.*stest\\", keep, path) >= int(sizeof dir)) {
        ZO_DEBUGMSG("GUI source dump: path too long");
        return;
    }
    GuiMaker.sourceUsed = 0;
    for (int b = 0; b < m_numDatabanks; b++)
        for (GUIWindow *w = m_databanks[b].m_windows.First(); w; w = w->Next()) {
            char name[kNameMax + 1];
            CleanName(w->m_name ? w->m_name : "", name, sizeof name);
            if (!name[0])
                continue;
            AppendSourceLine(name);
            char file[sizeof dir + kNameMax + 8];
            std::snprintf(file, sizeof file, "%s%s.gui", dir, name);
            if (!GuiMaker.sourceScratch)
                break;
            if (ZoFileHandle h = ZoFileSaveOpen(file)) {
                ZoFileWrite(h, GuiMaker.sourceScratch, int(GuiMaker.sourceUsed));
                ZoFileSaveClose(h);
            }
            GuiMaker.sourceUsed = 0;
        }
    GUIMakerFreeSourceScratch();
}
