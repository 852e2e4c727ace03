#pragma once
// The help thing: at most one general hint at a time from a fixed priority
// list, with per-save counters, and the small tooltips beside what they explain.
#include "game/framework/things.h"
#include "zomath.h"

struct RuntimeSpline;
struct AIMessage;
struct GUIWindow;

constexpr int HELP_AREAS = 16;
constexpr int HELP_FORCE_FLAGS = 16;
constexpr int HELP_COUNTERS = 24;

enum HelpTooltip : int {
    TIP_CHANGE,
    TIP_AMA,
    TIP_FIRE,
    TIP_KELO,
    TIP_ABILITY,
    TIP_ABILITY_ZOOM,
    TIP_TESSIV_ABILITY,
    TIP_TESSIV_AMA,
    TIP_TESSIV_CHANGE,
    TIP_JUMP_ABILITY,
    TIP_JUMP_AMA,
    TIP_JUMP_CHANGE,
    TIP_GOLD,
    TIP_GOLD_BUTTON,
    TIP_GENHINT,
    TIP_COUNT
};
extern const char *const HelpTooltipNames[TIP_COUNT];

// Hint counters: 0 done, 1000 armed, 999 delay running, 2000 shown.
constexpr int HINT_DONE = 0, HINT_RUNNING = 999, HINT_ARMED = 1000, HINT_SHOWN = 2000;

struct HelpArea {
    RuntimeSpline *area;
    int32_t kind; // 1 Shoot, 2 Target, 3 Sniper, -1 other
};

// Kept for the whole run; the game's reset puts it back.
struct HelpState {
    float timers[HELP_COUNTERS]; // per delayed hint, and the repeat of HINT_CANGOHERO
    int32_t goldAlternate;
    int32_t trueHeroShown;
    int32_t debugDraw;
};
extern HelpState HelpRun;
void HelpReset();

class Help;
extern Help *TheHelp; // null while none exists

class Help : public Thing {
  public:
    Help(LevelRecord *level, int setArgument, PoolRecord *poolTop, uint32_t poolEnd);
    ~Help() override;
    void Update(GameControls *controls, ZoPad **pads) override;
    void Render(uint32_t viewFlags) override;
    void Reset() override;

    void Setup(int keep, PoolRecord *poolTop, uint32_t poolEnd);
    void CheckHints();
    void ShowGoldTooltip();
    void ShowRequiredHeroTooltip(int heroNumber); // 1 to 6
    void OpenFireTooltip() { Open(TIP_FIRE); }
    void OpenKeloTooltip() { Open(TIP_KELO); }
    void OpenAbilityTooltip() { Open(TIP_ABILITY); }
    void ShowChangeHeroTooltip(int hero);
    // Sets a force flag; indices outside 0-15 are ignored.
    void SetForceFlag(int index);

    bool IsOpen(int tip) const;
    void Open(int tip);

    HelpArea areas[HELP_AREAS]{};
    int32_t areaCount = 0;
    int32_t areaIndex = -1; // the area holding the player
    int32_t scanIndex = 0;
    HelpArea *current = nullptr;
    int16_t constructionToggle = 0, jumpToggle = 0;
    int16_t requiredHero = -1;
    int16_t requiredConstructionHero = 4;
    GUIWindow *tips[TIP_COUNT]{};
    uint8_t forceFlags[HELP_FORCE_FLAGS]{};
    AIMessage *bossIntro = nullptr;
    int32_t heroChangeRequest = -1;
    int32_t lostMask = 0;
    const char *currentHint = nullptr;
    VuVec jumpTarget{}, constructionTarget{};

  private:
    // The hero value of the construction the player stands at; -1 none.
    int CurrentConstructionHero() const;
    int AbilityHero() const;
    bool Delayed(int counter);
    void UpdateFireKeloTooltips();
    void UpdateJumpTooltips();
    void UpdateConstructionTooltips(int hero, uint32_t pressed);
    bool ConstructionHint(int counter, int hero, int force);
};
