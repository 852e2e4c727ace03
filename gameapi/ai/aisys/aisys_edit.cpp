// The AI system's side of editing: the level AI file written from the
// editor's record, and the level's AI data rebuilt from it when editing
// ends, so that play goes on over the edited layout.
#include <cstdio>
#include <cstring>

#include "gameapi/ai/aisys/aieditor.h"
#include "gameapi/edtools/edfile.h"
#include "zomemfile.h"

namespace {

constexpr int kVersion = 17;
constexpr int kGameBlockSize = 1024;

const char *Text(const char *s) {
    return s ? s : "";
}

// The game writes its block to a file handle: it goes through a memory
// file into the editor file.
void WriteGameBlock() {
    if (!AISysHooks.WriteGameLevelDataHook)
        return;
    static uint8_t block[kGameBlockSize];
    const ZoFileHandle h = ZoMemFileOpen(block, sizeof block, 1);
    if (!h)
        return;
    AISysHooks.WriteGameLevelDataHook(h);
    const int n = ZoMemFilePos(h);
    ZoMemFileClose(h);
    if (n > 0)
        edfileWrite(block, n);
}

} // namespace

int AISysWriteLevelData() {
    AIEditorRecord *r = aieditor_Record();
    if (!r)
        return 1;
    std::memset(r->compile, 0, sizeof r->compile);
    uint8_t *top = r->compile, *end = r->compile + sizeof r->compile;
    uint8_t *scratch = AIEditor.rangeStart, *scratchEnd = AIEditor.rangeEnd;
    if (!scratch) {
        // No range reserved: the compile buffer's upper half serves.
        end = r->compile + sizeof r->compile / 2;
        scratch = end;
        scratchEnd = r->compile + sizeof r->compile;
    }
    AIPathNetwork *net = aieditor_Compile(&top, end, &scratch, scratchEnd);
    // Without a network the other blocks still carry what was edited.
    if (!net && !aieditor_HasObjects())
        return 1;
    char path[256];
    std::snprintf(path, sizeof path, "levels\\%s\\%s\\%s.ai2", Text(r->levelDir), Text(r->folder),
                  Text(r->levelName));
    char backup[272];
    std::snprintf(backup, sizeof backup, "%s.bak", path);
    edfileSetDevice(EDFILE_DEVICE_FILE);
    edfileCopy(path, backup);
    edfileSetDevice(EDFILE_DEVICE_FILE);
    if (!edfileOpen(path, 1))
        return 0;
    edfileWriteInt(kVersion);
    aieditor_WritePathBlock(net);
    aieditor_WriteAreas();
    aieditor_WriteLocators(net);
    aieditor_WriteCreatures(net);
    aieditor_WriteAntinodes();
    WriteGameBlock();
    return edfileClose();
}

void AISysRebuildLevelData() {
    AIEditorRecord *r = aieditor_Record();
    AILevelData *level = r ? r->level : nullptr;
    if (!level || !level->pool_start)
        return;
    std::memset(level->pool_start, 0, level->pool_size);
    uint8_t *cursor = level->pool_start;
    uint8_t *scratch = AIEditor.rangeStart, *scratchEnd = AIEditor.rangeEnd;
    if (!scratch) {
        scratch = r->compile;
        scratchEnd = r->compile + sizeof r->compile;
    }
    level->network = aieditor_Compile(&cursor, level->pool_end, &scratch, scratchEnd);
    for (AIGroup &g : level->groups)
        g = AIGroup{};
    level->num_areas = level->num_locators = level->num_creatures = level->num_antinodes = 0;
    level->areas = nullptr;
    level->locators = nullptr;
    level->creatures = nullptr;
    level->antinodes = nullptr;
    aieditor_ApplyObjects(level, &cursor, level->pool_end);
    AIPathNetwork *net = level->network;
    if (net && net->num_paths && net->paths[0] && net->current_path != net->paths[0])
        net->current_path = net->paths[0];
}
