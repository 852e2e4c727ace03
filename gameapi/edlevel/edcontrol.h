#pragma once
// Property controls: the editing widget of one member of a registered
// class. A control never holds the value; it reads and writes the member
// through its member reference, for the object whose menu was built last.
#include <cstdint>

#include "gameapi/edlevel/edbase.h"
#include "zospecial.h"

struct EduiMenu;
struct EduiItem;
class EdRef;

class EdControl {
  public:
    virtual void AddMenuItem(EduiMenu *menu, EdRef *ref, void *object);
    virtual void Update(EdInput *) {}
    virtual void Draw() {}
    virtual int Format(char *buffer, int size); // the item's display text; 0: toolkit draw

    EdRef *ref = nullptr;
    void *object = nullptr;

  protected:
    ~EdControl() = default;
    int CheckType(EdRef *r, int type);
    EduiItem *AddItem(EduiMenu *menu, const char *label,
                      void (*choose)(EduiMenu *, EduiItem *, uint32_t));
    int Get(int type, void *buffer, int size);
    void Set(int type, const void *buffer, int size);
    // Bound to the member r names in o when it has the type; a mismatch is
    // reported and leaves the control as it was (0).
    int Bind(EdRef *r, void *o, int type);
    // An item labelled with the member's name followed by suffix.
    EduiItem *AddLabelled(EduiMenu *menu, const char *suffix,
                          void (*choose)(EduiMenu *, EduiItem *, uint32_t));
    // The display text: the member's name followed by suffix, which is the
    // format of the values that follow; 1.
    int FormatLabelled(char *buffer, int size, const char *suffix, ...);
    // The member's value of a fixed-size type (zeros when unbound), and its store.
    template <class T> T Value(int type) {
        T v{};
        Get(type, &v, int(sizeof v));
        return v;
    }
    template <class T> void Store(int type, const T &v) { Set(type, &v, int(sizeof v)); }
};

// Draws text in the item's row the way a command item is drawn; returns the rows used.
int EdDrawItemText(EduiMenu *menu, EduiItem *item, int x, int y, int width, const char *text);
// A sub-menu of a chosen item, opened under the menu that holds it (null when none).
EduiMenu *EdControlOpenSubMenu(EduiMenu *parent, const char *title);

struct EdBitEntry {
    int32_t bit; // -1 ends the table
    const char *label;
};
class EdBitToggleControl : public EdControl {
  public:
    explicit EdBitToggleControl(const EdBitEntry *t) : table(t) {}
    void AddMenuItem(EduiMenu *menu, EdRef *ref, void *object) override;
    int Format(char *buffer, int size) override;
    int GetValue();
    void SetValue(int v);
    const EdBitEntry *table;
};

class EdIntControl : public EdControl {
  public:
    EdIntControl(int lower, int upper) : lower(lower), span(upper - lower) {}
    void AddMenuItem(EduiMenu *menu, EdRef *ref, void *object) override;
    int Format(char *buffer, int size) override;
    int GetValue();
    void SetValue(int v);
    int32_t lower, span;
};

class EdFloatControl : public EdControl {
  public:
    EdFloatControl(int lower, int upper) : lower(float(lower)), span(float(upper - lower)) {}
    void AddMenuItem(EduiMenu *menu, EdRef *ref, void *object) override;
    int Format(char *buffer, int size) override;
    float GetValue();
    void SetValue(float v);
    float lower, span;
};

class EdVectorControl : public EdControl {
  public:
    void AddMenuItem(EduiMenu *menu, EdRef *ref, void *object) override;
    void Update(EdInput *input) override;
    int Format(char *buffer, int size) override;
    VuVec GetValue();
    void SetValue(const VuVec &v);
};

class EdMatrixControl : public EdControl {
  public:
    void AddMenuItem(EduiMenu *menu, EdRef *ref, void *object) override;
    void Update(EdInput *input) override;
    int Format(char *buffer, int size) override;
    VuMtx GetValue();
    void SetValue(const VuMtx &m);
};

struct EdEnumEntry {
    const char *label; // null ends the table
    int32_t value;
};
class EdEnumControl : public EdControl {
  public:
    explicit EdEnumControl(const EdEnumEntry *t) : table(t) {}
    void AddMenuItem(EduiMenu *menu, EdRef *ref, void *object) override;
    int Format(char *buffer, int size) override;
    int GetValue();
    void SetValue(int v);
    const EdEnumEntry *current = nullptr;
    const EdEnumEntry *table;
};

class EdStringControl : public EdControl {
  public:
    void AddMenuItem(EduiMenu *menu, EdRef *ref, void *object) override;
    int Format(char *, int) override { return 0; }
    void GetValue(char *buffer, int size);
    void SetValue(const char *s);
};

class EdSpecialObjectControl : public EdControl {
  public:
    EdSpecialObjectControl() : highlighted{} {}
    void AddMenuItem(EduiMenu *menu, EdRef *ref, void *object) override;
    void Update(EdInput *input) override;
    void Draw() override;
    int Format(char *buffer, int size) override;
    ZoHSpecial GetValue();
    void SetValue(const ZoHSpecial &h);
    ZoHSpecial highlighted;
};

class EdSpecialObjectNameControl : public EdStringControl {
  public:
    EdSpecialObjectNameControl() : highlighted{} {}
    void AddMenuItem(EduiMenu *menu, EdRef *ref, void *object) override;
    void Update(EdInput *input) override;
    void Draw() override;
    int Format(char *buffer, int size) override;
    ZoHSpecial highlighted;
};

class EditorObject;

// The name of an object of any registered object type (the object type
// list), picked from menus or with the cursor.
class EdObjectNameControl : public EdStringControl {
  public:
    void AddMenuItem(EduiMenu *menu, EdRef *ref, void *object) override;
    void Update(EdInput *input) override;
    void Draw() override;
    int Format(char *buffer, int size) override;

    EditorObject *highlight = nullptr; // the object nearest the cursor this frame, or null
    VuVec highlightPos{};              // where it was found (scene objects are re-pointed)
    float highlightRadius = 0;
};

void EdControlReset(); // no sub-menu open for any control
