#pragma once
// Character packs ("<path>\<name>_PS2.pak"): a pack file holding the
// character's model ("<object>.ghg") and its animations ("<file>.an3", V3
// data with addresses as offsets, which the loader fixes up in place).
#include <cstdint>
#include <vector>

#include "pakfile.h"

namespace zotools {

// The sample character's entries: SAMPLE.ghg (the sample jointed object)
// and SAMPLE.an3 (its walk cycle).
// Lit: the models the renderer's lights light (GhgSampleLitModel, GhgHeroModel).
std::vector<PakItem> SampleCharItems(bool lit = false);
// The sample character's pack, with extras appended (entries it does not name).
std::vector<uint8_t> SampleCharPak(const std::vector<PakItem> &extras = {}, bool lit = false);
// The hero's pack: HERO.ghg (the hero's body) and the same walk, SAMPLE.an3.
std::vector<uint8_t> HeroCharPak(bool lit = false);
// The heroes' mask pack: MASK.ghg (GhgMaskModel) and the same walk.
std::vector<uint8_t> MaskCharPak(bool lit = false);

} // namespace zotools
