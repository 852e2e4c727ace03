#pragma once
// Character attributes: each playable character's movement and camera
// values, head-up display, weapon slots and face, spine and weapon models,
// read once from the "CHARACTERATTRIB" section of the main configuration,
// and the two shared body models.
#include <cstdint>

#include "gameapi/charsys/charbase.h"
#include "support.h"
#include "zofpar.h"
#include "zospecial.h"

constexpr int CHARATTRIB_COUNT = 13;
constexpr int CHARATTRIB_WEAPONS = 3;
constexpr int CHARATTRIB_MUZZLES = 3;
constexpr int CHARATTRIB_WEAPON_ANIMS = 8;
constexpr int CHARATTRIB_FACE_ANIMS = 15;
constexpr int CHARATTRIB_BODY_ANIMS = 101;

enum CharacterId : int {
    CHAR_AMA_FIRE,
    CHAR_AMA_WATER,
    CHAR_AMA_AIR,
    CHAR_AMA_ICE,
    CHAR_AMA_STONE,
    CHAR_AMA_EARTH,
    CHAR_VORSEK_FIRE,
    CHAR_VORSEK_WATER,
    CHAR_VORSEK_AIR,
    CHAR_VORSEK_ICE,
    CHAR_VORSEK_STONE,
    CHAR_VORSEK_EARTH,
    CHAR_VORSEK_7TH,
};
extern const NameTableRow CharacterIds[];

constexpr uint32_t CHARWEAPON_BRICK = 1u << 0;

struct CharAttribWeapon {
    CHARDEF *Model;
    int32_t Anims[CHARATTRIB_WEAPON_ANIMS]; // animation groups, -1 absent
    const char *BulletName;
    int32_t BulletIndex; // bound by the weapon
    const char *CutsceneNames[3];
    int32_t MuzzleCount; // at most 3
    const char *MuzzleNames[CHARATTRIB_MUZZLES];
    float MuzzleScales[CHARATTRIB_MUZZLES];
    ZoHSpecial MuzzleSpecials[CHARATTRIB_MUZZLES]; // resolved by the weapon
    float MuzzleAngDelta;
    float MuzzleAngOffset;
    float MuzzleFadeRate; // per second: 1 / the fade time
    int32_t MuzzleVfxCount;
    const char *MuzzleVfxNames[CHARATTRIB_MUZZLES];
    int32_t MuzzleVfx[CHARATTRIB_MUZZLES];
    int32_t MuzzlePtlCount;
    const char *MuzzlePtlNames[CHARATTRIB_MUZZLES];
    int32_t MuzzlePtls[CHARATTRIB_MUZZLES];
    const char *MuzzleOffVfxName;
    int32_t MuzzleOffVfx;
    int32_t ShotsPerRound;
    float Magnify;
    float Spread;
    float FireDelay;    // seconds between shots
    float FireDelayHot; // the same while hot
    float FireInitialDelay;
    float Hot;  // heat from which the weapon counts as hot
    float Heat; // added per shot
    float HeatHot;
    float Cool;     // seconds from full heat to cold
    uint32_t Flags; // CHARWEAPON_*
};

struct CharAttrib {
    int32_t Id;
    const char *Name;
    CHARDEF *FaceChar;
    int32_t FaceAnims[CHARATTRIB_FACE_ANIMS];
    CHARDEF *SpineChar;
    int32_t SpineIdleAnim;
    CharAttribWeapon Weapons[CHARATTRIB_WEAPONS];
    float RadiusXZ;
    float StandHeight;
    float CrouchHeight;
    float WalkSpeed;
    float SideStepSpeed;
    float TurnSpeed;
    float GlideSpeed;
    float GlideYSpeed;
    float JumpYSpeed;
    float SineMoveMagX, SineMoveMagY;
    float SineMovePeriodX, SineMovePeriodY;
    float FOV; // radians
    int32_t HudType;
    const char *HudBorderName;
    const char *HeadExplosionPart;
    const char *HeadExplosionParticle;
};

// A body model shared by every character of its side.
struct CharBodyModel {
    CHARDEF *Char;
    int32_t Anims[CHARATTRIB_BODY_ANIMS]; // animation groups, -1 absent
};

struct CharAttribState {
    CharAttrib attribs[CHARATTRIB_COUNT];
    CharAttrib *current; // null outside a Begin/End block
    CharBodyModel toyBody, vorsekBody;
    // The model being read: where it goes and how its animations resolve.
    CHARDEF **target;
    int32_t targetKind; // CharModelKind while a target is open
    int32_t *targetAnims;
    int32_t targetLine; // line of an inline block's start
};
extern CharAttribState CharAttribs;
void CharAttribReset(); // every record zero and no block open

// The handler of the configuration's "CHARACTERATTRIB" keyword.
void ReadCharAttribBlock(ZoFPar *parser);
// The record of a character id; null outside the table.
CharAttrib *CharAttribGet(int id);
// The table of the weapon animation names {id, name}.
extern const NameTableRow CharAttribWeaponAnimNames[];
extern const NameTableRow CharAttribFaceAnimNames[];
extern const NameTableRow CharAttribBodyAnimNames[];
