#pragma once
// The game's class of the level editor, "Shootable": the level's shootable
// things as the designer places them, with the specials they are made of,
// their messages, effects, pickups, hits, blast and collision shape. The
// objects live in the physics pool of the level (per-size free lists), so
// they go with the level; their texts are 32-byte buffers from the same
// pool, given at creation while editing and otherwise when a text arrives.
// The five game controls offer names from the game's data in choice menus.
#include <cstdint>

#include "gameapi/edlevel/edcontrol.h"
#include "gameapi/edlevel/edlist.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/edlevel/edregistary.h"
#include "zomath.h"

constexpr int EDSHOOT_SPECIALS = 8;
constexpr int EDSHOOT_TEXT = 32;
constexpr int EDSHOOT_RUNTIME_WORDS = 8;

struct EdShootableFields {
    char *name;
    struct {
        char *name;
        char *spare;
    } special[EDSHOOT_SPECIALS];
    int32_t runtime[EDSHOOT_RUNTIME_WORDS]; // the level manager's; zero when made
    int32_t minPickups, maxPickups;
    char *action, *detonate;
    char *effect, *cutscene;
    char *invMessage, *forceField;
    float maxTargetRange;
    char *message;
    float messageVal;
    float invMessageVal;
    float blastRadius;
    int32_t blastDamage;
    int32_t initialHits;
    int32_t vulnerability; // bit set
    int32_t notVulnerable;
    float wobbleScale;
    float healthPickupChance;
    float collisionRadius, collisionYScale;
    float collisionVec[3];
    int32_t shootAttribs; // bit set
    VuVec pos;
};

struct EdShootable : EdShootableFields, CSListLink<EdShootable> {
    EdShootable() : EdShootableFields{} {}
    SpecialInstance parts[EDSHOOT_SPECIALS];
};

class EdShootableHelper final : public EdClassInterface {
  public:
    int GetNumObjects() override { return objects.count; }
    void *GetNextObject(void *object) override;
    void *CreateObject() override;
    void DeleteObject(void *object) override;
    void CopyObject(void *copy, void *source) override;
    void UpdateObject(void *object) override;
    void DrawObject(void *object, int highlight) override;

    void Forget(); // the list emptied: its objects went with the level's pool

    CSListHeader<EdShootable> objects;
};
extern EdShootableHelper TheEdShootableHelper;

// The editor's objects as the level's shootable set-up reads them: their
// count, and object i as a SHOOTABLE record (the editor numbers its bits
// apart from the record's); the level manager's hooks name these two.
struct Shootable;
int EdShootableCount();
void EdShootableToRecord(int index, Shootable *out);

// A 32-byte zeroed text buffer from the level's pool, or null when 32 bytes or fewer remain.
char *EdShootableText();

// Registers the physics subsystem's rigid-body class, then "Shootable" and
// its members, carving references and controls from the game's pool.
void RegisterShootableClass();
void EdShootableReset(); // no objects, no registration, no choice menu open

// The game controls: string members whose choice menus offer the game's names.
constexpr int EDGAMECTL_KINDS = 5;
class EdGameControl : public EdStringControl {
  public:
    virtual int Kind() = 0; // which class's current control the choice menu serves
    void AddMenuItem(EduiMenu *menu, EdRef *ref, void *object) override;
    int Format(char *buffer, int size) override; // "label text"
    virtual void Fill(EduiMenu *menu) = 0;       // the choice menu's entries
    virtual const char *Title() = 0;
};
class EdMessageControl final : public EdGameControl {
  public:
    int Kind() override { return 0; }
    void Fill(EduiMenu *menu) override;
    const char *Title() override { return "Message Control"; }
};
class EdActionControl final : public EdGameControl {
  public:
    int Kind() override { return 1; }
    void Fill(EduiMenu *menu) override;
    const char *Title() override { return "Action Control"; }
};
class EdPartControl final : public EdGameControl {
  public:
    int Kind() override { return 2; }
    void Fill(EduiMenu *menu) override;
    const char *Title() override { return "Part Control"; }
};
class EdEffectControl final : public EdGameControl {
  public:
    int Kind() override { return 3; }
    void Fill(EduiMenu *menu) override;
    const char *Title() override { return "VFX Effect Control"; }
};
class EdCutSceneControl final : public EdGameControl {
  public:
    int Kind() override { return 4; }
    void Fill(EduiMenu *) override {}
    const char *Title() override { return "Cut-Scene Control"; }
};
