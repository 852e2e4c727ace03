// Character attributes. "CHARACTERATTRIB" pushes the section table; "Begin"
// makes a character's record current and "End" ends it, and every record
// keyword outside such a block does nothing. Character models (body, face,
// spine, weapon) are read either from a file of their own, with the main
// parser suspended meanwhile (at most three parsers are open at once), or
// inline between a keyword ending in BEGIN and its CHAREND; either way the
// model's animations are then looked up by name once.
#include "charattrib.h"

#include <cstring>

#include "readcfg.h"
#include "zoerror.h"
#include "zostring.h"

// Fills the character records and the two shared body models from configuration lines.
// ReadCharAttribBlock pushes the section's keyword table and returns; the parser then calls a
// handler for a keyword, which writes into the record Begin made current. Model keywords first set
// one shared target (model pointer, kind, animation array), a CHARACTER line stores the loaded
// model through it, and CloseTarget looks up its animations. There is room for a single target, so
// one model must be closed before the next is opened. Fields no line names keep what they held,
// apart from the defaults Begin sets.
CharAttribState CharAttribs;

// The ids double as indices into CharAttribState::attribs, so they must stay below
// CHARATTRIB_COUNT. The row with the null name ends the table.
const NameTableRow CharacterIds[] = {
    {CHAR_AMA_FIRE, "CHAR_AMA_FIRE"},         {CHAR_AMA_WATER, "CHAR_AMA_WATER"},
    {CHAR_AMA_AIR, "CHAR_AMA_AIR"},           {CHAR_AMA_ICE, "CHAR_AMA_ICE"},
    {CHAR_AMA_STONE, "CHAR_AMA_STONE"},       {CHAR_AMA_EARTH, "CHAR_AMA_EARTH"},
    {CHAR_VORSEK_FIRE, "CHAR_VORSEK_FIRE"},   {CHAR_VORSEK_WATER, "CHAR_VORSEK_WATER"},
    {CHAR_VORSEK_AIR, "CHAR_VORSEK_AIR"},     {CHAR_VORSEK_ICE, "CHAR_VORSEK_ICE"},
    {CHAR_VORSEK_STONE, "CHAR_VORSEK_STONE"}, {CHAR_VORSEK_EARTH, "CHAR_VORSEK_EARTH"},
    {CHAR_VORSEK_7TH, "CHAR_VORSEK_7TH"},     {-1, nullptr},
};

const NameTableRow CharAttribWeaponAnimNames[] = {
    {0, "Run"},     {1, "Shoot"}, {2, "Idle"},  {3, "Idle_Screen"}, {4, "Walk"},
    {5, "holster"}, {6, "draw"},  {7, "death"}, {-1, nullptr},
};

const NameTableRow CharAttribFaceAnimNames[] = {
    {0, "idle"},          {1, "idle_search"}, {2, "angry"},        {3, "taunt"},
    {4, "taunt_come_on"}, {5, "yawn"},        {6, "look"},         {7, "Smile"},
    {8, "Pain"},          {9, "Pain_2"},      {10, "Death"},       {11, "Death_2"},
    {12, "Attack"},       {13, "Walk"},       {14, "pickup_idle"}, {-1, nullptr},
};

// Resolve places a group by the row's id and not by its position, so the rows may stand in any
// order, but an id must stay below CHARATTRIB_BODY_ANIMS. One name may serve two ids: "heavy_run"
// fills both 7 and 15. An id without a row, such as 84, stays -1.
const NameTableRow CharAttribBodyAnimNames[] = {
    {0, "run"},
    {1, "run_shotgun"},
    {2, "run_shotgun_red"},
    {3, "run_shotgun_green"},
    {4, "run_handgun"},
    {5, "run_handgun_brown"},
    {6, "run_rocket"},
    {7, "heavy_run"},
    {8, "RunBackwards"},
    {9, "RunBackwards_shotgun"},
    {10, "RunBackwards_shotgun_red"},
    {11, "RunBackwards_shotgun_green"},
    {12, "RunBackwards_handgun"},
    {13, "RunBackwards_handgun_brown"},
    {14, "RunBackwards_rocket"},
    {15, "heavy_run"},
    {16, "attack"},
    {17, "Idle"},
    {18, "Idle_shotgun"},
    {19, "Idle_shotgun_red"},
    {20, "Idle_shotgun_green"},
    {21, "Idle_handgun"},
    {22, "Idle_handgun_brown"},
    {23, "Idle_rocket"},
    {24, "alternate_idle"},
    {25, "alternate_idle_shotgun"},
    {26, "alternate_idle_shotgun_red"},
    {27, "alternate_idle_shotgun_green"},
    {28, "alternate_idle_handgun"},
    {29, "alternate_idle_handgun_brown"},
    {30, "alternate_idle_rocket"},
    {31, "idle_football"},
    {32, "Idle_football_shotgun"},
    {33, "Idle_football_shotgun_red"},
    {34, "Idle_football_shotgun_green"},
    {35, "Idle_football_handgun"},
    {36, "Idle_football_handgun_brown"},
    {37, "Idle_football_rocket"},
    {38, "sniper_idle"},
    {39, "walk"},
    {40, "walk_shotgun"},
    {41, "walk_shotgun_red"},
    {42, "walk_shotgun_green"},
    {43, "walk_handgun"},
    {44, "walk_handgun_brown"},
    {45, "walk_rocket"},
    {46, "walk_back"},
    {47, "walk_back_shotgun"},
    {48, "walk_back_shotgun_red"},
    {49, "walk_back_shotgun_green"},
    {50, "walk_back_handgun"},
    {51, "walk_back_handgun_brown"},
    {52, "walk_back_rocket"},
    {53, "strafe_left"},
    {54, "strafe_left_shotgun"},
    {55, "strafe_left_shotgun_red"},
    {56, "strafe_left_shotgun_green"},
    {57, "strafe_left_handgun"},
    {58, "strafe_left_handgun_brown"},
    {59, "strafe_left_rocket"},
    {60, "strafe_right"},
    {61, "strafe_right_shotgun"},
    {62, "strafe_right_shotgun_red"},
    {63, "strafe_right_shotgun_green"},
    {64, "strafe_right_handgun"},
    {65, "strafe_right_handgun_brown"},
    {66, "strafe_right_rocket"},
    {67, "climb"},
    {68, "climb_rocket"},
    {69, "climb_backward"},
    {70, "climb_backward_rocket"},
    {71, "climb_strafe_left"},
    {72, "climb_strafe_left_rocket"},
    {73, "climb_strafe_right"},
    {74, "climb_strafe_right_rocket"},
    {75, "climb_idle"},
    {76, "climb_rocket"},
    {77, "angry"},
    {78, "angry_shotgun"},
    {79, "angry_shotgun_red"},
    {80, "angry_shotgun_green"},
    {81, "angry_handgun"},
    {81, "angry_handgun"},
    {82, "angry_handgun_brown"},
    {83, "angry_rocket"},
    {97, "angry_football"},
    {98, "dizzy"},
    {99, "to_dizzy"},
    {100, "from_dizzy"},
    {85, "jump"},
    {86, "jump_to_jump_idle"},
    {87, "jump_idle"},
    {88, "jump_idle_to_land"},
    {89, "land"},
    {90, "vortex_jump"},
    {91, "vortex_jump_shotgun"},
    {92, "vortex_jump_shotgun_red"},
    {93, "vortex_jump_shotgun_green"},
    {94, "vortex_jump_handgun"},
    {95, "vortex_jump_handgun_brown"},
    {96, "vortex_jump_rocket"},
    {-1, nullptr},
};

namespace {

constexpr float kDegreesToRadians = 0.017453294f;

// Selects the name table in Resolve. MODEL_NONE is the state with no target open and resolves
// nothing.
enum CharModelKind : int { MODEL_NONE, MODEL_BODY, MODEL_FACE, MODEL_SPINE, MODEL_WEAPON };

CharAttribState &S() {
    return CharAttribs;
}

// Null outside a Begin/End block, so a handler has to test it before writing to the record.
CharAttrib *Cur() {
    return S().current;
}

// Copies the word into the data pool, so the record does not depend on the parser's own buffer,
// which the next word may overwrite. A missing word is passed on as an empty string and not as
// null.
const char *PoolName(const char *w) {
    return DataPoolStrDup(w ? w : "");
}

// Begin runs this on all three slots. Setting the counts to 0 also restarts the muzzle lists, so a
// second Begin of the same character appends from the front again. The model, animations, bullet
// name and cutscene names are left alone.
void SetWeaponDefaults(CharAttribWeapon &w) {
    w.MuzzleCount = 0;
    w.MuzzleAngDelta = 0.0f;
    w.MuzzleAngOffset = 0.5f;
    w.MuzzleFadeRate = 10000.0f;
    w.MuzzleVfxCount = 0;
    w.MuzzlePtlCount = 0;
    w.ShotsPerRound = 1;
    w.Magnify = 1.0f;
    w.Spread = 0.0f;
    w.FireDelay = w.FireDelayHot = 0.1f;
    w.FireInitialDelay = 0.0f;
    w.Hot = 1.0f;
    w.Heat = w.HeatHot = 0.0f;
    w.Cool = 0.0f;
}

// The weapon slot a weapon line names first; null (with a warning) outside 0 to 2.
CharAttribWeapon *Slot(ZoFPar *p) {
    // Reads the slot number off the line, so the words left are the handler's own values. The
    // warning uses the current record's name, hence callers check Cur() first.
    const int n = ZoFParGetInt(p);
    if (n < 0 || n >= CHARATTRIB_WEAPONS) {
        ZO_WARNING("Weapon slot %d of character %s is not a slot", n, Cur()->Name);
        return nullptr;
    }
    return &Cur()->Weapons[n];
}

// ---- Models ----

struct ModelTarget {
    // The address of the pointer to fill, not the model itself, because the model is loaded only
    // later, by ModelCharacter.
    CHARDEF **model;
    int kind;
    int32_t *anims;
};

ModelTarget BodyTarget(CharBodyModel &body) {
    return {&body.Char, MODEL_BODY, body.Anims};
}

// Turns animation names into group numbers of the loaded model. The spine has one animation and a
// single int to fill; the other kinds clear their whole array first and then fill it from their
// table.
void Resolve(int kind, CHARDEF *def, int32_t *anims) {
    const NameTableRow *table = nullptr;
    int count = 0;
    switch (kind) {
    case MODEL_BODY:
        table = CharAttribBodyAnimNames, count = CHARATTRIB_BODY_ANIMS;
        break;
    case MODEL_FACE:
        table = CharAttribFaceAnimNames, count = CHARATTRIB_FACE_ANIMS;
        break;
    case MODEL_WEAPON:
        table = CharAttribWeaponAnimNames, count = CHARATTRIB_WEAPON_ANIMS;
        break;
    case MODEL_SPINE:
        *anims = charbaseFindAnimGroup(def, "Idle");
        return;
    default:
        return;
    }
    // Cleared before the lookup so that an id with no row in the table reads as absent instead of
    // as group 0.
    for (int i = 0; i < count; i++)
        anims[i] = -1;
    // The row's id is the array index and is not checked here, so a new row needs an id below the
    // matching count.
    for (const NameTableRow *r = table; r->name; r++)
        anims[r->id] = charbaseFindAnimGroup(def, r->name);
}

void Forget() {
    S().target = nullptr;
    S().targetKind = MODEL_NONE;
    S().targetAnims = nullptr;
    S().targetLine = -1;
}

// Resolves the open target's animations when it got a model, and forgets it.
void CloseTarget() {
    // A failed load may leave the model pointer null; the animation array then keeps its old
    // contents, which after CharAttribReset are 0 and not -1. Test the model before using its
    // animations.
    if (S().target && *S().target)
        Resolve(S().targetKind, *S().target, S().targetAnims);
    Forget();
}

// Loads the model named on the line into the open target. The name is copied first because
// charbaseReadCharacter goes on reading with the same parser. A null result leaves the target
// untouched, and with two CHARACTER lines the later model that loads wins.
void ModelCharacter(ZoFPar *p) {
    const char *w = CfgNextWord(p);
    char name[ZOFPAR_LINE_SIZE];
    ZoStrNCpy(name, w ? w : "", sizeof name);
    CHARDEF *def = charbaseReadCharacter(p, name, nullptr, 0);
    if (def && S().target)
        *S().target = def;
}

// Tells the two ways of reading apart by targetLine. In a model file it is -1 and the end word
// pops the model table. In an inline block it holds the starting line, and the end word is
// reported as an error without popping, as only a CHAREND word closes such a block.
void ModelEnd(ZoFPar *p) {
    if (S().target && S().targetLine >= 0) {
        ZO_ERROR("End of character reached before end of block starting line %d", S().targetLine);
        return;
    }
    ZoFParPopCommands(p);
}

// Any of the CHAREND words ends any block, since the target already holds the kind. Inside a model
// file this closes the target early, and the later CloseTarget in ReadModelFile then finds none
// and does nothing.
void ModelBlockEnd(ZoFPar *p) {
    ZoFParPopCommands(p);
    CloseTarget();
}

const ZoFParCommand kModelTable[] = {
    {"INCLUDE", CfgInclude},
    {"TOYBODYCHAREND", ModelBlockEnd},
    {"VORSEKBODYCHAREND", ModelBlockEnd},
    {"FACECHAREND", ModelBlockEnd},
    {"NEWTOYWEAPONCHAREND", ModelBlockEnd},
    {"SPINECHAREND", ModelBlockEnd},
    {"CHARACTER", ModelCharacter},
    {"ENDCHARACTER", ModelEnd},
    {"END", ModelEnd},
    {nullptr, nullptr},
};

// Reads a model from a file of its own, from start to end, before returning. The target is set
// first because the handlers called in the loop reach it only through the shared state.
void ReadModelFile(ZoFPar *main, const ModelTarget &t) {
    const char *w = CfgNextWord(main);
    char file[ZOFPAR_LINE_SIZE];
    // The file name is copied out before the main parser is suspended, so it does not depend on
    // that parser's buffers any more.
    ZoStrNCpy(file, w ? w : "", sizeof file);
    S().target = t.model;
    S().targetKind = t.kind;
    S().targetAnims = t.anims;
    // Marks the target as read from a file, which lets ModelEnd accept END.
    S().targetLine = -1;
    ZoFParSuspend(main);
    ZoFPar *p = ZoFParCreate(file);
    // The failure path has to undo both earlier steps: resume the main parser and drop the target,
    // or a later model word would write through it.
    if (!p) {
        ZO_ERROR("Failed to open %s", file);
        ZoFParResume(main);
        Forget();
        return;
    }
    ZoFParPushCommands(p, kModelTable);
    // Lines without a word are skipped; the rest go to the handlers in kModelTable.
    while (ZoFParGetLine(p))
        if (ZoFParGetWord(p))
            ZoFParInterpretWord(p);
    // The file's parser is destroyed before the main one resumes. The animations are looked up
    // last, when the whole file has been read.
    ZoFParDestroy(p);
    ZoFParResume(main);
    CloseTarget();
}

// Only opens the target and pushes the model table; the lines that follow reach that table through
// the main parser, and ModelBlockEnd finishes the work. The starting line is kept for the message
// in ModelEnd.
void OpenModelBlock(ZoFPar *main, const ModelTarget &t) {
    S().target = t.model;
    S().targetKind = t.kind;
    S().targetAnims = t.anims;
    S().targetLine = main->lineNumber;
    ZoFParPushCommands(main, kModelTable);
}

// Dereferences the current record, so it may be called only inside a Begin/End block; RecordModel
// makes that check. SpineTarget has the same condition.
ModelTarget FaceTarget() {
    return {&Cur()->FaceChar, MODEL_FACE, Cur()->FaceAnims};
}

ModelTarget SpineTarget() {
    return {&Cur()->SpineChar, MODEL_SPINE, &Cur()->SpineIdleAnim};
}

ModelTarget WeaponTarget(CharAttribWeapon *w) {
    return {&w->Model, MODEL_WEAPON, w->Anims};
}

// ---- Record keywords ----

void Begin(ZoFPar *p) {
    const char *w = CfgNextWord(p);
    // An unknown or missing name clears the current record, so the lines up to the next Begin are
    // ignored and do not overwrite the previous character.
    const int id = w ? NameTableGetId(CharacterIds, w) : -1;
    if (id < 0 || id >= CHARATTRIB_COUNT) {
        ZO_WARNING("Character %s not known", w ? w : "");
        S().current = nullptr;
        return;
    }
    // A Begin without an End before it simply switches records. Of the movement fields only
    // TurnSpeed gets a default here.
    CharAttrib &a = S().attribs[id];
    S().current = &a;
    a.Id = id;
    a.Name = PoolName(w);
    a.TurnSpeed = 1.0f;
    for (CharAttribWeapon &weapon : a.Weapons)
        SetWeaponDefaults(weapon);
}

// The field is a template argument, so each use in the table becomes a plain function of the
// handler type, with no data to carry.
template <float CharAttrib::*F> void FloatField(ZoFPar *p) {
    if (Cur())
        Cur()->*F = ZoFParGetFloat(p);
}

template <const char *CharAttrib::*F> void NameField(ZoFPar *p) {
    if (Cur())
        Cur()->*F = PoolName(CfgNextWord(p));
}

void HudType(ZoFPar *p) {
    if (Cur())
        Cur()->HudType = ZoFParGetInt(p);
}

// The file gives degrees and the record keeps radians: 90 becomes about 1.5708.
void Fov(ZoFPar *p) {
    if (Cur())
        Cur()->FOV = ZoFParGetFloat(p) * kDegreesToRadians;
}

// A weapon line: the slot, then what the handler reads.
template <void (*Read)(ZoFPar *, CharAttribWeapon &)> void WeaponLine(ZoFPar *p) {
    // This test must come before Slot, which reads the current record. For "WeaponHeat 1 0.2 0.5",
    // Slot takes the 1 and the handler reads 0.2 and 0.5.
    if (!Cur())
        return;
    if (CharAttribWeapon *w = Slot(p))
        Read(p, *w);
}

// Two values of which the second, when 0 or missing, repeats the first.
void ReadPair(ZoFPar *p, float *a, float *b) {
    *a = ZoFParGetFloat(p);
    // A line with 0.2 alone gives 0.2 for both values. A second value of 0 is therefore possible
    // only when the first is 0 too.
    const float second = ZoFParGetFloat(p);
    *b = second != 0.0f ? second : *a;
}

// Appends to a list of at most three names; later ones are left out.
void AppendName(int32_t *count, const char **names, const char *name) {
    if (*count >= CHARATTRIB_MUZZLES)
        return;
    names[(*count)++] = PoolName(name);
}

void Muzzle(ZoFPar *p, CharAttribWeapon &w) {
    // Checked here as well as in AppendName, because with a full list the scale below would be
    // written past the end of MuzzleScales.
    if (w.MuzzleCount >= CHARATTRIB_MUZZLES)
        return;
    // The index is taken before AppendName raises the count, so the name and its scale share one
    // position.
    const int i = w.MuzzleCount;
    AppendName(&w.MuzzleCount, w.MuzzleNames, CfgNextWord(p));
    const float scale = ZoFParGetFloat(p);
    // A scale of 0 or none at all means full size.
    w.MuzzleScales[i] = scale != 0.0f ? scale : 1.0f;
}

void MuzzleFade(ZoFPar *p, CharAttribWeapon &w) {
    float time = ZoFParGetFloat(p);
    // Keeps the division below finite: a time of 0 gives a rate of 1000 per second, while 0.25
    // gives 4.
    if (time <= 0.0f)
        time = 0.001f;
    w.MuzzleFadeRate = 1.0f / time;
}

void Cutscene(ZoFPar *p, CharAttribWeapon &w) {
    for (const char *&name : w.CutsceneNames)
        name = PoolName(CfgNextWord(p));
}

// This form has no slot number on its line: the file name follows at once and the model goes to
// slot 0.
void ToyWeaponChar(ZoFPar *p) {
    if (Cur())
        ReadModelFile(p, WeaponTarget(&Cur()->Weapons[0]));
}

void NewToyWeaponChar(ZoFPar *p) {
    if (!Cur())
        return;
    if (CharAttribWeapon *w = Slot(p))
        ReadModelFile(p, WeaponTarget(w));
}

void NewToyWeaponCharBegin(ZoFPar *p) {
    if (!Cur())
        return;
    if (CharAttribWeapon *w = Slot(p))
        OpenModelBlock(p, WeaponTarget(w));
}

// A model of the current record, read from a file or inline.
template <ModelTarget (*Target)(), void (*Read)(ZoFPar *, const ModelTarget &)>
void RecordModel(ZoFPar *p) {
    if (Cur())
        Read(p, Target());
}

// Keeps a keyword known to the parser while giving it no effect.
void Ignore(ZoFPar *) {}

// The body model entries work without a current record, as they write to the shared models. The
// others that store values need an open Begin block.
const ZoFParCommand kSectionTable[] = {
    {"TOYBODYCHAR", [](ZoFPar *p) { ReadModelFile(p, BodyTarget(S().toyBody)); }},
    {"TOYBODYCHARBEGIN", [](ZoFPar *p) { OpenModelBlock(p, BodyTarget(S().toyBody)); }},
    {"VORSEKBODYCHAR", [](ZoFPar *p) { ReadModelFile(p, BodyTarget(S().vorsekBody)); }},
    {"VORSEKBODYCHARBEGIN", [](ZoFPar *p) { OpenModelBlock(p, BodyTarget(S().vorsekBody)); }},
    {"VORSEKSPINECHAR", Ignore},
    {"Begin", Begin},
    {"RadiusXZ", FloatField<&CharAttrib::RadiusXZ>},
    {"StandHeight", FloatField<&CharAttrib::StandHeight>},
    {"CrouchHeight", FloatField<&CharAttrib::CrouchHeight>},
    {"WalkSpeed", FloatField<&CharAttrib::WalkSpeed>},
    {"SideStepSpeed", FloatField<&CharAttrib::SideStepSpeed>},
    {"TurnSpeed", FloatField<&CharAttrib::TurnSpeed>},
    {"GlideSpeed", FloatField<&CharAttrib::GlideSpeed>},
    {"GlideYSpeed", FloatField<&CharAttrib::GlideYSpeed>},
    {"JumpYSpeed", FloatField<&CharAttrib::JumpYSpeed>},
    {"SineMoveMagX", FloatField<&CharAttrib::SineMoveMagX>},
    {"SineMoveMagY", FloatField<&CharAttrib::SineMoveMagY>},
    {"SineMovePeriodX", FloatField<&CharAttrib::SineMovePeriodX>},
    {"SineMovePeriodY", FloatField<&CharAttrib::SineMovePeriodY>},
    {"HudType", HudType},
    {"HudReticleName", Ignore},
    {"HudReticleTargetedName", Ignore},
    {"HudBorderName", NameField<&CharAttrib::HudBorderName>},
    {"FOV", Fov},
    {"SPINECHAR", RecordModel<SpineTarget, ReadModelFile>},
    {"SPINECHARBEGIN", RecordModel<SpineTarget, OpenModelBlock>},
    {"FACECHAR", RecordModel<FaceTarget, ReadModelFile>},
    {"FACECHARBEGIN", RecordModel<FaceTarget, OpenModelBlock>},
    {"TOYWEAPONCHAR", ToyWeaponChar},
    {"NEWTOYWEAPONCHAR", NewToyWeaponChar},
    {"NEWTOYWEAPONCHARBEGIN", NewToyWeaponCharBegin},
    {"CUTSCENE", WeaponLine<Cutscene>},
    {"WeaponMagnify",
     WeaponLine<[](ZoFPar *p, CharAttribWeapon &w) { w.Magnify = ZoFParGetFloat(p); }>},
    {"WeaponSpread",
     WeaponLine<[](ZoFPar *p, CharAttribWeapon &w) { w.Spread = ZoFParGetFloat(p); }>},
    {"WeaponHot", WeaponLine<[](ZoFPar *p, CharAttribWeapon &w) { w.Hot = ZoFParGetFloat(p); }>},
    {"WeaponShotsPerRound",
     WeaponLine<[](ZoFPar *p, CharAttribWeapon &w) { w.ShotsPerRound = ZoFParGetInt(p); }>},
    {"WeaponHeat",
     WeaponLine<[](ZoFPar *p, CharAttribWeapon &w) { ReadPair(p, &w.Heat, &w.HeatHot); }>},
    {"WeaponCool",
     WeaponLine<[](ZoFPar *p, CharAttribWeapon &w) { w.Cool = ZoFParGetFloat(p); }>},
    {"WeaponFireDelay",
     WeaponLine<[](ZoFPar *p, CharAttribWeapon &w) {
         ReadPair(p, &w.FireDelay, &w.FireDelayHot);
     }>},
    {"WeaponFireInitialDelay",
     WeaponLine<[](ZoFPar *p, CharAttribWeapon &w) { w.FireInitialDelay = ZoFParGetFloat(p); }>},
    {"WeaponMuzzle", WeaponLine<Muzzle>},
    {"WeaponMuzzleFade", WeaponLine<MuzzleFade>},
    {"WeaponMuzzleAngDelta",
     WeaponLine<[](ZoFPar *p, CharAttribWeapon &w) { w.MuzzleAngDelta = ZoFParGetFloat(p); }>},
    {"WeaponMuzzleAngOffset",
     WeaponLine<[](ZoFPar *p, CharAttribWeapon &w) { w.MuzzleAngOffset = ZoFParGetFloat(p); }>},
    {"WeaponMuzzleVFX",
     WeaponLine<[](ZoFPar *p, CharAttribWeapon &w) {
         AppendName(&w.MuzzleVfxCount, w.MuzzleVfxNames, CfgNextWord(p));
     }>},
    {"WeaponMuzzlePTL",
     WeaponLine<[](ZoFPar *p, CharAttribWeapon &w) {
         AppendName(&w.MuzzlePtlCount, w.MuzzlePtlNames, CfgNextWord(p));
     }>},
    {"WeaponMuzzleOffVFX",
     WeaponLine<[](ZoFPar *p, CharAttribWeapon &w) {
         w.MuzzleOffVfxName = PoolName(CfgNextWord(p));
     }>},
    {"BulletType",
     WeaponLine<[](ZoFPar *p, CharAttribWeapon &w) { w.BulletName = PoolName(CfgNextWord(p)); }>},
    {"End", [](ZoFPar *) { S().current = nullptr; }},
    {"HEADEXPOSIONPART", NameField<&CharAttrib::HeadExplosionPart>},
    {"HEADEXPOSIONPARTICLE", NameField<&CharAttrib::HeadExplosionParticle>},
    {"CHARACTERATTRIBEND",
     [](ZoFPar *p) {
         // Also closes a record whose End is missing, so nothing stays current after the section.
         S().current = nullptr;
         ZoFParPopCommands(p);
     }},
    {nullptr, nullptr},
};
// Must be raised with each keyword added; the extra 1 is the null row that ends the table.
static_assert(sizeof kSectionTable / sizeof kSectionTable[0] == 52 + 1);

} // namespace

void CharAttribReset() {
    std::memset(static_cast<void *>(&CharAttribs), 0, sizeof CharAttribs);
    // Needed after the clearing, which leaves targetLine at 0, a possible line number; Forget
    // restores -1.
    Forget();
}

void ReadCharAttribBlock(ZoFPar *parser) {
    S().current = nullptr;
    ZoFParPushCommands(parser, kSectionTable);
}

// Points into the fixed table, so the pointer stays usable for the whole run. A character that was
// never read still gives a record, not null.
CharAttrib *CharAttribGet(int id) {
    return id >= 0 && id < CHARATTRIB_COUNT ? &CharAttribs.attribs[id] : nullptr;
}
