#pragma once
// Real-time lights: a level's light set (128 lights and 32 fog zones, loaded
// whole from its ".rtl" file), the pool of dynamic lights game objects use,
// the lights' per-frame animation, and the level's burnout set (".bur").
#include <cstddef>
#include <cstdint>

struct ZoListMan;

enum RtlLightType : uint8_t {
    RTL_INVALID = 0,
    RTL_AMBIENT = 1,
    RTL_POINT = 2,
    RTL_POINT_FLICKER = 3,
    RTL_DIRECTIONAL = 4,
    RTL_CAMDIR = 5,
    RTL_POINT_BLEND = 6,
    RTL_ANTILIGHT = 7,
    RTL_VYK_FLICKER = 8,
};
constexpr uint8_t RTL_FLAG_OFF = 1, RTL_FLAG_SHADOW = 2, RTL_FLAG_SPECULAR = 4; // memory order

struct RtlLight {
    float position[3];
    float direction[3];
    float current[3]; // run time
    float colour[3];
    float low[3];
    float radius, falloff;
    float highTime, randomHighTime, lowTime,
        randomLowTime; // VYK FLICKER: step, random step, duration
    float timer;       // run time
    uint8_t type;      // RtlLightType
    uint8_t flags;     // RTL_FLAG_*
    int16_t pitch, yaw;
    uint16_t associate, exclude;
    uint8_t reserved0[2];
    float blendLength; // run time, signed
    uint16_t userId;
    uint16_t uniqueId; // run time, never 0
    float multiplier;
    float pulseStep, pulseBlend; // run time
    uint8_t group;
    int8_t next, prev; // the alternate chain; -1 none
    int8_t modifier;
    uint32_t array; // the address of the light array it lives in; 0 for pool lights
    uint8_t reserved1[12];
};
static_assert(sizeof(RtlLight) == 140);
static_assert(offsetof(RtlLight, type) == 88 && offsetof(RtlLight, flags) == 89 &&
              offsetof(RtlLight, blendLength) == 100 && offsetof(RtlLight, uniqueId) == 106 &&
              offsetof(RtlLight, multiplier) == 108 && offsetof(RtlLight, group) == 120 &&
              offsetof(RtlLight, array) == 124);

struct RtlFogZone {
    float start, end;
    uint32_t colour; // bytes red, green, blue, density
    int32_t blur;
    uint32_t haze;
    uint32_t type; // 0 free, else a sphere
    uint8_t reserved0[4];
    float radius;
    float centre[3];
    float density;
    uint8_t reserved1[28];
};
static_assert(sizeof(RtlFogZone) == 76);

constexpr int RTL_LIGHTS = 128, RTL_FOG_ZONES = 32, RTL_VERSION = 5;
struct RtlLightSet {
    uint32_t version;
    RtlLight lights[RTL_LIGHTS];
    RtlFogZone fog[RTL_FOG_ZONES];
};
static_assert(sizeof(RtlLightSet) == 20356 && offsetof(RtlLightSet, fog) == 17924);

// Takes the set from the bump buffer (top rounded up to 64), loads the file
// into it (a missing file leaves it empty), brings older versions up to date.
RtlLightSet *rtlLoadLightSet(const char *fileName, uint32_t *bufferTop, uint32_t bufferEnd);
void rtlSwapFlagBits(RtlLightSet *set); // the flags bytes between file and memory order
// Writes the block in file order and leaves it in memory order: 1 when all
// of it was written, 0 otherwise.
int rtlSaveLightSet(const char *fileName, RtlLightSet *set);
// The zone holding the point (strictly inside), the smallest first, the
// lower index on equal radii; null without a set or a zone.
const RtlFogZone *rtlGetFogZone(const RtlLightSet *set, const float *point);
// The display names of the 16 user ids ("ID 0" to "ID 15" to start with).
constexpr int RTL_USER_IDS = 16, RTL_USER_ID_NAME = 32;
void rtlSetUserIdName(int id, const char *name); // other ids ignored
const char *rtlGetUserIdName(int id);            // null outside 0-15
// Animates every pool light and the set's lights (the set may be null).
void rtlUpdateLights(RtlLightSet *set, float frameTime);

// The dynamic lights: a pool of count lights from the buffer; handles are indices.
int rtlInitDynamicLights(uint32_t *bufferTop, uint32_t bufferEnd, int count);
int rtlAllocDynamicLight(); // -1: no pool or full
int rtlFreeDynamicLight(int index);
int rtlClearDynamicLights();             // the capacity
RtlLight *rtlGetDynamicLight(int index); // null unless in use
// A pool copy of the set's first light of that user id; -1 when none or full.
int rtlSpawnDynamicLight(const RtlLightSet *set, int userId);
// The setters give 1, or 0 for a missing pool, a bad or free index or a
// missing argument.
int rtlSetDynamicLightType(int index, int type); // 1 to 8
int rtlSetDynamicLightPos(int index, const float *point);
int rtlSetDynamicLightRadius(int index, float radius, float falloff); // fall-off >= radius
int rtlSetDynamicLightColour(int index, const float *colour, const float *low);
int rtlSetDynamicLightDir(int index, const float *direction);
int rtlEnableDynamicLight(int index, int on); // 1 when it was on before

// The lighting of one point, kept by its caller so that the shadow light
// carries over from frame to frame.
struct VuMtx;
struct ZoLightRec {
    const RtlLight *lights[3]; // directional candidates, strongest first
    float weights[3];
    const RtlLight *ambientLights[3];
    float ambientWeights[3];
    const RtlLight *antiLights[3];
    float antiWeights[3];
    int32_t antiCount;
    const RtlLight *shadowLight;
    float shadowDir[3]; // from the light towards the point
    float shadowWeight;
    float prevShadowDir[3];
    float prevShadowWeight;
    float transition; // 1 at a change of shadow light, falling to 0
    uint16_t shadowId;
    float colour[3][3];
    float dir[3][3]; // unit vectors towards the lights
    float ambient[3];
    float scale;
    float outShadowDir[3]; // smoothed, for the shadow code
    float outShadowWeight;
    float specularDir[3];
    float specularWeight;
};

// No lights, black ambient, scale 1.0; all also forgets the shadow light.
void rtlClearLights(ZoLightRec *rec, int all);
// Fills rec (or a scratch record) for a position from the dynamic lights
// and the set (either may be missing). id -1: no id filtering, else bits
// 0-3 a user id and bit 4 associated lights only; matrix rotates the
// directions; scale multiplies the colours when not 1.0.
void rtlGetPointLights(const RtlLightSet *set, ZoLightRec *rec, const float *position,
                       const VuMtx *matrix, int id, float scale);
void rtlSetRendererLights(const ZoLightRec *rec); // the three pairs and the ambient colour
void rtlSetSpecular(const ZoLightRec *rec);       // only with a specular weight

struct BurnZone {
    uint32_t used;
    float position[3];
    float threshold, intensity, flare;
    float radius, falloff;
};
static_assert(sizeof(BurnZone) == 36);
constexpr int RTL_BURN_ZONES = 32, RTL_BURN_VERSION = 4;
struct Burnset {
    float defaults[3]; // threshold, intensity, flare
    float current[3];
    uint32_t overshootUp, overshootDown, settling, snap;
    float normalRate, overshootRate, overshootCutin, overshootAmount, overbrightCap, overdarkCap;
    BurnZone zones[RTL_BURN_ZONES];
    int32_t zonesUsed;
    int32_t selected;
    float defaultRadius, defaultFalloff;
    uint32_t loaded;
};
static_assert(sizeof(Burnset) == 1236);

// Builds a burnset with the defaults in the bump buffer (top rounded up to
// 64), reads the file into it and makes it the current one.
Burnset *rtlLoadBurnouts(const char *fileName, uint32_t *bufferTop, uint32_t bufferEnd);
int rtlReadBurnset(const char *fileName, Burnset *set); // 1 read; 0 missing or too new
// Writes version 4 with the used zones in slot order; 1, or 0 when there is
// no set, the file cannot be opened or a write falls short.
int rtlWriteBurnset(const char *fileName, const Burnset *set);
Burnset *rtlGetBurnset(); // the one built last, or null
// The glow values for a camera position (set null: the current one; none at
// all: zeros), moved towards the position's target over frameTime.
void rtlBurnoutUpdate(Burnset *set, float *threshold, float *intensity, float *flare,
                      const float *position, float frameTime);
// A zone at position in the current set's first free slot, with the default
// radius, fall-off and values; its slot, or -1 when all 32 are used.
int rtlAddBurnZone(const float *position);

void rtlReset(); // no pool, no current burnset, the first unique id next

// Modifiers weigh the alternate settings of a light; as built there is one,
// "default", of weight 1.0, which the light editor can change.
constexpr int RTL_MODIFIERS = 1;

// ---- The realtime light editor ----
struct EditorDescriptor;
struct EduiMenu;
struct EduiItem;
EditorDescriptor *rtlEditorDescriptor(); // "Realtime Light Editor", id "rtl."
// Where the editor finds the level's light set and its file when entered.
void rtlEditorSetLevel(RtlLightSet *(*lightSet)(), const char *(*fileName)());
// Carves the undo ring (the next power of two of steps, at least 2) at the
// 4-byte aligned top and advances it; a buffer too small is fatal.
void rtlSetUndoBuffer(uint32_t *bufferTop, uint32_t bufferEnd, int steps);
// The editor's state, for the tests.
int rtlEditorSelected();
int rtlEditorLocked();
int rtlEditorAlternate();
int rtlEditorOptionsOpen();
int rtlEditorMessageOpen();
const char *rtlEditorHelp();
EduiMenu *rtlEditorMenu(const char *title);
EduiMenu *rtlEditorOpenBox(); // the open message box, or null
int rtlEditorMode();          // 0 lights, 1 fog, 2 burnouts
int rtlEditorFogSelected();
int rtlEditorFogCameraMode();
// The fog to show while editing: the zone at the camera by the nearest
// centre in camera mode, else the selected zone; null when not editing.
const RtlFogZone *rtlEditorFogZone();

// The colour picker "Pick Colour": red, green and blue, or a packed word
// (bytes red, green, blue, alpha) whose alpha is kept.
EduiMenu *rtlPickerCreate(); // once; the menu
void rtlPickColour(EduiMenu *parentMenu, EduiItem *parentItem, float *red, float *green,
                   float *blue, uint32_t *packed);
EduiMenu *rtlPickerMenu();
