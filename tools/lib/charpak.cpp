/*
 * Assembles character packs from a generated model and a walk animation. Each model is made first,
 * because the walk is generated for that model's joint count, and both entries go to WritePak with
 * the model ahead of the animation.
 */
#include "charpak.h"

#include "animfile.h"
#include "ghgfile.h"

namespace zotools {

std::vector<PakItem> SampleCharItems(bool lit) {
    const GhgModel model = lit ? GhgSampleLitModel() : GhgSampleModel();
    PakItem ghg{"SAMPLE.ghg", GhgFile(model), 128, false};
    PakItem an3{"SAMPLE.an3", WriteV3Anim(SampleWalkV3(int(model.joints.size()))), 16, false};
    return {ghg, an3};
}

std::vector<uint8_t> SampleCharPak(const std::vector<PakItem> &extras, bool lit) {
    std::vector<PakItem> items = SampleCharItems(lit);
    // Extras go behind the two standard entries, so the model and the walk keep their places at
    // the front.
    items.insert(items.end(), extras.begin(), extras.end());
    return WritePak(2, items);
}

std::vector<uint8_t> HeroCharPak(bool lit) {
    const GhgModel model = GhgHeroModel(lit);
    PakItem ghg{"HERO.ghg", GhgFile(model), 128, false};
    PakItem an3{"SAMPLE.an3", WriteV3Anim(SampleWalkV3(int(model.joints.size()))), 16, false};
    return WritePak(2, {ghg, an3});
}

std::vector<uint8_t> MaskCharPak(bool lit) {
    const GhgModel model = GhgMaskModel(lit);
    PakItem ghg{"MASK.ghg", GhgFile(model), 128, false};
    PakItem an3{"SAMPLE.an3", WriteV3Anim(SampleWalkV3(int(model.joints.size()))), 16, false};
    return WritePak(2, {ghg, an3});
}

} // namespace zotools
