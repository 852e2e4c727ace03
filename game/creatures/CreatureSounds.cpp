// Creature sounds. A block is taken for each character read inside a
// creature definition; "ATTACHSOUND" lines collect up to 32 sound ids and
// "ENDAPPDATA" copies them into the block.
#include "CreatureSounds.h"

#include <cstring>

#include "creaturedata.h"
#include "gameapi/charsys/charbase.h"
#include "gameapi/gamelib/audio.h"
#include "game/framework/readcfg.h"
#include "zoerror.h"
#include "zofpar.h"
#include "zostring.h"

// Gathers the sound ids named in a creature definition into one shared list, then copies them into
// a block from the configuration pool. CreatureAppDataAlloc has to come first for each definition,
// because it sets the shared count back to zero; the script lines then append ids and the closing
// line passes the list to CreatureSoundsInit. CreatureSoundsMarkNeeded later reads only the
// finished block.
CreatureSoundsState CreatureSoundsRead;

void CreatureSoundsReset() {
    CreatureSoundsRead = CreatureSoundsState{};
}

namespace {

void AttachSound(ZoFPar *parser, void *) {
    CreatureSoundsState &s = CreatureSoundsRead;
    const char *name = CfgNextWord(parser);
    // With 32 ids held, a further sound is dropped without a report, as is a line with no name.
    if (s.count >= CREATURESOUNDS_MAX || !name)
        return;
    const int id = Audio_FindSfx(name);
    // An unknown sound has a negative id and uses up no slot.
    if (id >= 0)
        s.ids[s.count++] = static_cast<int16_t>(id);
}

void EndAppData(ZoFPar *, void *definition) {
    auto *def = static_cast<CHARDEF *>(definition);
    if (auto *block = def ? static_cast<CreatureAppData *>(def->appData) : nullptr)
        CreatureSoundsInit(block, CreatureSoundsRead.ids, CreatureSoundsRead.count);
}

const ZoFParCommandArg kAppDataTable[] = {
    {"ATTACHSOUND", AttachSound},
    {"ENDAPPDATA", EndAppData},
    {nullptr, nullptr},
};

} // namespace

void *CreatureAppDataAlloc() {
    if (!CreatureDataCurrent())
        return nullptr;
    auto *block = static_cast<CreatureAppData *>(CfgPoolAlloc(sizeof(CreatureAppData), 4));
    if (!block) {
        ZO_ERROR("Out of buffer space");
        return nullptr;
    }
    *block = CreatureAppData{0, nullptr};
    // Clearing the count is enough: ids left beyond it are not copied.
    CreatureSoundsRead.count = 0;
    return block;
}

void ReadCreatureAppData(ZoFPar *parser, CHARDEF *definition) {
    ZoFParPushCommandsAlt(parser, kAppDataTable);
    while (ZoFParGetLine(parser)) {
        if (!ZoFParGetWord(parser))
            continue;
        // Noted before the command runs, so that the closing line still does its copy before the
        // loop ends.
        const bool end = ZoStrICmp(parser->word, "ENDAPPDATA") == 0;
        ZoFParInterpretWordArg(parser, definition);
        if (end)
            break;
    }
    ZoFParPopCommands(parser);
}

bool CreatureSoundsInit(CreatureAppData *block, const int16_t *ids, int count) {
    if (!block)
        return false;
    count = count < 0 ? 0 : count > CREATURESOUNDS_MAX ? CREATURESOUNDS_MAX : count;
    block->NumSounds = count;
    block->Sounds = nullptr;
    if (count == 0)
        return true;
    auto *copy = static_cast<int16_t *>(CfgPoolAlloc(count * 2, 4));
    if (!copy) {
        // Keeps the count in step with the null pointer.
        block->NumSounds = 0;
        ZO_ERROR("Out of buffer space");
        return false;
    }
    std::memcpy(copy, ids, sizeof(int16_t) * static_cast<size_t>(count));
    block->Sounds = copy;
    return true;
}

void CreatureSoundsMarkNeeded(const CreatureAppData *block) {
    if (!block || !block->Sounds)
        return;
    for (int i = 0; i < block->NumSounds; i++)
        if (block->Sounds[i] != -1)
            Audio_MarkSfxNeeded(block->Sounds[i]);
}
