// The 21 built-in memory-card screens: each reads the card machine's status
// and the driver's flags, raises the driver's requests and moves on by
// opening, popping or closing menus.
#include <cstdio>

#include "apimenu.h"
#include "apisave.h"
#include "apitext.h"
#include "zosave.h"

namespace {

// A card without a game file needs 50 KB for its first save; once the file exists, an empty slot
// needs 3 KB. With 40 KB free, a new card is refused but one that already holds the file can still
// take another save.
constexpr int kFirstSaveKB = 50, kMoreSaveKB = 3;
constexpr float kMessageTime = 1.5f;
constexpr float kTwoItemsY = -0.69336f;
constexpr float kStartupItemsY = -0.58672f;
constexpr int kIdle = 1;
const char *const kDataName = "Game";

// One instance shared by all the screens. The latches mark that a result has begun to show,
// overwrite picks the wording of the save texts, and startupState drives menu 1018.
ApiMenuScreens screens;

const char *T(int i) {
    return ApiMenuTexts[i];
}

const ZoSaveStatusRec &Card() {
    return ZoSaveStatus;
}

bool Present(int slot) {
    // The range test comes first so that -1, the value for no slot, counts as not present instead
    // of indexing outside ZoSaveSlots.
    return slot >= 0 && slot < ZOSAVE_SLOTS && ZoSaveSlots[slot].present;
}

int SlotCount() {
    // Clamped to 0..ZOSAVE_SLOTS, so loops over the result stay inside ZoSaveSlots.
    int n = ApiSave.slotCount;
    return n < 0 ? 0 : n > ZOSAVE_SLOTS ? ZOSAVE_SLOTS : n;
}

bool SomeSlotEmpty() {
    for (int i = 0; i < SlotCount(); i++)
        if (!Present(i))
            return true;
    return false;
}

void Text(int i, float y, int maxLines, int colour = APIMENU_TEXT, float wrap = 1.5f) {
    apimenuText(T(i), colour, y, maxLines, wrap);
}

void TextInt(int i, int value, float y, int maxLines, int colour = APIMENU_TEXT, float wrap = 1.5f,
             int align = 0) {
    char text[512];
    // The table text is itself the format, so i must name a text that takes one int. snprintf cuts
    // the result at 511 characters.
    std::snprintf(text, sizeof text, T(i), value);
    apimenuText(text, colour, y, maxLines, wrap, align);
}

void TextData(int i, float y, int maxLines, int colour = APIMENU_TEXT, float wrap = 1.5f,
              int align = 0) {
    char text[512];
    std::snprintf(text, sizeof text, T(i), kDataName);
    apimenuText(text, colour, y, maxLines, wrap, align);
}

void Line(int i, float y) {
    apimenuLine(T(i), APIMENU_TEXT, y);
}

void SpaceNeeded() {
    TextInt(44, kFirstSaveKB, -0.3f, 4);
}
void KeepCardIn() {
    Text(40, -0.3f, 4);
}
void Checking() {
    Text(45, 0.15f, 4);
}

void TwoItems(ApiMenuEntry *e, int a, int b) {
    // The order of the two items fixes the rows that the update callbacks test: a is row 0, b is
    // row 1.
    e->itemY = kTwoItemsY;
    apimenuItem(e, T(a), apimenuAlpha());
    apimenuItem(e, T(b), apimenuAlpha());
}

// The first time a screen shows its result the fade starts again.
void Latch(int32_t &latch, bool result) {
    // Called on each draw. The latch keeps the fade from restarting on every frame of the result,
    // and clearing it while there is no result prepares it for the next operation.
    if (result && !latch) {
        latch = 1;
        apimenuFadeRestart();
    } else if (!result) {
        latch = 0;
    }
}

bool TakeCardChange() {
    // Reading the flag here also consumes it. The problem and question screens test
    // ApiSave.cardChanged without clearing it, so that the list screen beneath them still finds it
    // set and checks the card.
    if (!ApiSave.cardChanged)
        return false;
    ApiSave.cardChanged = 0;
    return true;
}

// The slot for a save without a slot choice: the last one used, else the
// first free one, else the first.
int DirectSlot() {
    // With three slots, lastSlot -1 and slot 0 in use, this gives slot 1. With all three in use it
    // gives slot 0, and the confirm screen then asks about an overwrite.
    int last = Card().lastSlot;
    if (last >= 0 && last < SlotCount())
        return last;
    for (int i = 0; i < SlotCount(); i++)
        if (!Present(i))
            return i;
    return 0;
}

// Decides what goes on top of the save list. The order matters: a card change makes the rest of
// the status stale, a finished format continues the save, and then the card problems are tried in
// turn. When none applies and directSave is off, the list itself stays on top.
void CardCheck(ApiMenuEntry *e) {
    if (TakeCardChange()) {
        apimenuOpen(1001, 0);
        return;
    }
    // After a format the save goes on into slot 0 without another question. Save() in the request
    // code clears formatDone when it starts the write, so this branch does not raise a second
    // save. overwrite is 0 because a fresh card holds nothing to replace.
    if (ApiSave.formatDone) {
        ApiSave.saveFailed = ApiSave.saveInProgress = 0;
        ApiSave.slot = 0;
        screens.overwrite = 0;
        ApiSave.saveRequest = 1;
        apimenuOpen(1009, 0);
        return;
    }
    // Row 0 is the line of slots, row 1 the cancel item.
    e->rowMax = 1;
    const ZoSaveStatusRec &c = Card();
    // Free space is judged last, since it means something only on a formatted, undamaged card of
    // the right kind. Screen 1006 opens on row 1, so an accept without moving does not start a
    // format.
    if (c.cardType != MC_TYPE_PS2)
        apimenuOpen(1002, 0);
    else if (c.damaged)
        apimenuOpen(1019, 0);
    else if (!c.formatted)
        apimenuOpen(1006, 1);
    else if (!c.anyGameFile && c.freeKB < kFirstSaveKB)
        apimenuOpen(1003, 0);
    else if (screens.directSave) {
        // The slot must be set before 1008 opens, because its open callback looks up whether that
        // slot is in use.
        ApiSave.slot = DirectSlot();
        apimenuOpen(1008, 1);
    }
}

// The load side's counterpart of CardCheck, used when 1012 opens, on a card change and by the
// delete screen. An unformatted card is treated as one without data, as there is nothing to load
// either way.
void LoadCheck(ApiMenuEntry *e) {
    e->rowMax = 1;
    // With no slots the count minus one would be -1; the column range then stays at 0.
    e->columnMax = static_cast<int16_t>(SlotCount() - 1 < 0 ? 0 : SlotCount() - 1);
    if (TakeCardChange()) {
        apimenuOpen(1001, 0);
        return;
    }
    const ZoSaveStatusRec &c = Card();
    if (c.damaged)
        apimenuOpen(1019, 0);
    else if (c.cardType != MC_TYPE_PS2)
        apimenuOpen(1004, 0);
    else if (!c.anyGameFile || !c.formatted)
        apimenuOpen(1005, 0);
}

// Back from a card problem: to the cancel question of the road it came from.
void GoBack() {
    // The id below has to be read before the pop, which would change it. Popping before opening
    // puts the question in place of the problem screen, directly over the list, and that is the
    // depth CancelUpdate relies on.
    int below = apimenuIdBelow();
    if (below == 1000) {
        apimenuPop();
        apimenuOpen(1016, 1);
    } else if (below == 1018) {
        screens.startupState = 3;
        ApiSave.cardChanged = 0;
        apimenuPop();
    } else {
        apimenuPop();
        apimenuOpen(1017, 1);
    }
}

// ---- 1000 save, 1012 load ---------------------------------------------------

void SlotListRow(ApiMenuEntry *e) {
    // The slots are not drawn through apimenuItem, so their row is counted by hand. Without this
    // step the cancel item would take row 0 instead of the row 1 that SlotListUpdate tests.
    apimenuSlotsDrawer()(e, -0.5f);
    e->itemY += APIMENU_SPACING;
    e->itemCounter++;
}

void SaveOpen(ApiMenuEntry *e) {
    // Also serves as the check for SlotListUpdate, so the column range is worked out again after a
    // card change. Three slots give columns 0 to 2.
    e->columnMax = static_cast<int16_t>(SlotCount() - 1 < 0 ? 0 : SlotCount() - 1);
    CardCheck(e);
}
void SaveDraw(ApiMenuEntry *e) {
    // The space warning matters only while a slot is empty, as saves in use can be overwritten
    // without more room.
    if (Card().freeKB < kMoreSaveKB && SomeSlotEmpty())
        TextInt(52, kMoreSaveKB, 0.0f, 4);
    SlotListRow(e);
    apimenuCancel(e);
}
// A list of slots: a card change (or a card of another kind) checks the
// card again; the second row or back asks to cancel; the first takes the
// column's slot when usable allows it and asks to confirm.
void SlotListUpdate(ApiMenuEntry *e, void (*check)(ApiMenuEntry *), bool (*usable)(int slot),
                    int cancel, int confirm) {
    // check may have put another menu on top, so this frame's input must not be applied to the
    // list as well.
    if (ApiSave.cardChanged || Card().cardType != MC_TYPE_PS2) {
        check(e);
        return;
    }
    if ((e->in.accept && e->in.row == 1) || e->in.back) {
        apimenuOpen(cancel, 1);
    } else if (e->in.accept && e->in.row == 0) {
        // An unusable slot swallows the accept and the list stays. Otherwise ApiSave.slot is
        // stored before the question opens, since the confirm screen and the later request both
        // work on it. The question starts on row 1, the answer that changes nothing.
        int slot = e->in.column;
        if (slot < 0 || slot >= SlotCount() || !usable(slot))
            return;
        ApiSave.slot = slot;
        apimenuOpen(confirm, 1);
    }
}

void SaveUpdate(ApiMenuEntry *e) {
    // An empty slot needs room for another save.
    SlotListUpdate(
        e, SaveOpen, [](int slot) { return Present(slot) || Card().freeKB >= kMoreSaveKB; }, 1016,
        1008);
}

void LoadOpen(ApiMenuEntry *e) {
    LoadCheck(e);
}
void LoadDraw(ApiMenuEntry *e) {
    SlotListRow(e);
    apimenuCancel(e);
}
void LoadUpdate(ApiMenuEntry *e) {
    // Present doubles as the usable test: a load accepts a slot only if it holds a save.
    SlotListUpdate(e, LoadCheck, Present, 1017, 1013);
}

// ---- card problems ------------------------------------------------------------

void CheckingDraw(ApiMenuEntry *) {
    Checking();
    KeepCardIn();
}
void CheckingUpdate(ApiMenuEntry *e) {
    // Input is ignored here. The screen stays for more than 2.0 even when the check is quick, so
    // that its text can be read, and longer while the card machine is still working.
    if (e->timeOpen > 2.0f && Card().state == kIdle)
        apimenuClose();
}

void NoCardSaveDraw(ApiMenuEntry *e) {
    Text(41, 0.3f, 2);
    SpaceNeeded();
    apimenuCancel(e);
}
void NoSpaceDraw(ApiMenuEntry *e) {
    Text(46, 0.3f, 2);
    SpaceNeeded();
    apimenuCancel(e);
}
void SaveProblemUpdate(ApiMenuEntry *e) {
    // The card change is tested before the keys, so swapping the card wins over a key pressed in
    // the same frame. There is a single item, so accept needs no row test.
    if (ApiSave.cardChanged) {
        apimenuClose(); // the save screen below checks again
    } else if (e->in.back || e->in.accept) {
        apimenuPop();
        apimenuOpen(1016, 1);
    }
}

void NoCardLoadDraw(ApiMenuEntry *e) {
    Text(41, 0.3f, 2);
    TwoItems(e, 11, 10);
}
void NoDataDraw(ApiMenuEntry *e) {
    Text(33, 0.0f, 3);
    TwoItems(e, 11, 10);
}
void LoadProblemUpdate(ApiMenuEntry *e) {
    // A card change and row 0 both return to the load list, where the card can be looked at again.
    // Row 1 or back replaces this screen with the cancel question.
    if (ApiSave.cardChanged) {
        apimenuClose();
    } else if (e->in.accept && e->in.row == 0) {
        apimenuClose();
    } else if ((e->in.accept && e->in.row == 1) || e->in.back) {
        apimenuPop();
        apimenuOpen(1017, 1);
    }
}

// A question of two items: yes on the first; the second, back or a card
// change closes it.
template <class Yes> void YesNo(ApiMenuEntry *e, Yes yes) {
    // A card change comes before the answer, so a yes given in the same frame as a swap does not
    // act on the new card.
    if (ApiSave.cardChanged)
        apimenuClose();
    else if (e->in.accept && e->in.row == 0)
        yes();
    else if (e->in.accept || e->in.back)
        apimenuClose();
}

// Raises a card request with its results cleared and opens its progress screen.
void Request(int32_t &request, int32_t &inProgress, int32_t &failed, int screen) {
    // The old results are cleared so that the progress screen cannot show those of an earlier
    // attempt. The request stays raised until the card machine can take it. The progress screen
    // replaces the question, which leaves it directly over the list.
    request = 1;
    failed = inProgress = 0;
    apimenuPop();
    apimenuOpen(screen, 0);
}

void UnformattedDraw(ApiMenuEntry *e) {
    Text(42, 0.0f, 2);
    Text(43, -0.3f, 4, APIMENU_TEXT, 1.2f);
    TwoItems(e, 7, 10);
}
void UnformattedUpdate(ApiMenuEntry *e) {
    // Row 0 formats, row 1 goes back. The back key does nothing when this screen lies over the
    // start-up check 1018.
    if (ApiSave.cardChanged) {
        apimenuClose();
    } else if (e->in.accept && e->in.row == 0) {
        ApiSaveState &a = ApiSave;
        Request(a.formatRequest, a.formatInProgress, a.formatFailed, 1007);
    } else if ((e->in.accept && e->in.row == 1) || (e->in.back && apimenuIdBelow() != 1018)) {
        GoBack();
    }
}

// ---- progress screens -----------------------------------------------------------

bool Busy(int request, int inProgress, float first) {
    // An operation counts as busy while its request waits, while it runs and until first has run
    // down, so a very quick one still shows its message.
    return request || inProgress || first > 0.0f;
}

// Holds the timers while the operation runs; a card change while the
// request still waits turns it into a failure. True once the result's time
// has run out.
bool Progress(int32_t &request, int32_t inProgress, int32_t &failed, ApiSaveTimers &t) {
    // The first timer keeps the busy text up for at least 1.5, the second holds the result. An
    // operation of 0.4 shows the busy text until 1.5 and its result until 3.0; one of 4.0 shows
    // its result until 5.5. This works because the request code lets second run down only after
    // first has ended.
    if (request)
        t.first = kMessageTime;
    if (Busy(request, inProgress, t.first))
        t.second = kMessageTime;
    // Only a request that has not started can be withdrawn here. Once the operation runs, its own
    // result decides. The timers were refilled just above, so the failure still gets its time on
    // screen.
    if (request && ApiSave.cardChanged) {
        request = 0;
        failed = 1;
    }
    return !Busy(request, inProgress, t.first) && t.second <= 0.0f;
}

// A progress screen while its operation runs: its line and the card
// reminder; the latch notes the first frame of the result. True while busy.
bool ShowBusy(int request, int inProgress, float first, int32_t &latch, int line) {
    // The latch is updated on busy frames too, which is what clears it for the next result.
    // Callers read the result flags only after this returns false, since before that they are not
    // settled.
    const bool busy = Busy(request, inProgress, first);
    Latch(latch, !busy);
    if (busy) {
        Line(line, 0.0f);
        KeepCardIn();
    }
    return busy;
}

void FormattingDraw(ApiMenuEntry *) {
    const ApiSaveState &a = ApiSave;
    if (ShowBusy(a.formatRequest, a.formatInProgress, a.format.first, screens.latchFormat, 23))
        return;
    // Success is read from formatDone, which the request code also drops when the card is no
    // longer a PS2 one. Pulling the card during the message therefore changes it to text 39.
    if (a.formatDone) {
        Line(55, 0.0f);
    } else {
        Text(39, 0.0f, 2);
    }
}
void FormattingUpdate(ApiMenuEntry *) {
    ApiSaveState &a = ApiSave;
    // Closes on success and failure alike. The save screen below sees formatDone and goes on to
    // save, or finds the card still unformatted and asks again.
    if (Progress(a.formatRequest, a.formatInProgress, a.formatFailed, a.format))
        apimenuClose();
}

void ConfirmSaveOpen(ApiMenuEntry *) {
    // Noted before the write, because afterwards the slot is in use either way. The saving
    // screen's busy and failure texts still need to know which case it was.
    screens.overwrite = Present(ApiSave.slot) ? 1 : 0;
}
void ConfirmSaveDraw(ApiMenuEntry *e) {
    apimenuSetTitle(T(17));
    Text(screens.overwrite ? 28 : 27, -0.3f, 4, APIMENU_TEXT, 1.2f);
    TwoItems(e, 7, 8);
}
void ConfirmSaveUpdate(ApiMenuEntry *e) {
    YesNo(e, [] {
        ApiSaveState &a = ApiSave;
        Request(a.saveRequest, a.saveInProgress, a.saveFailed, 1009);
    });
}

void SavingDraw(ApiMenuEntry *) {
    const ApiSaveState &a = ApiSave;
    apimenuSetTitle(T(17));
    if (ShowBusy(a.saveRequest, a.saveInProgress, a.save.first, screens.latchSave,
                 screens.overwrite ? 24 : 34))
        return;
    if (a.saveFailed) {
        Text(screens.overwrite ? 38 : 37, 0.0f, 2);
    } else {
        Line(20, 0.0f);
    }
}

// After a good load or save: the autosave notice, else back to the caller.
void Finish(bool failed) {
    // Expects the progress screen to lie directly over its list. A failure closes just the
    // progress screen, so the list can be used again. Success removes both, and the notice 1010
    // takes their place when autosave is announced and a last slot is known.
    if (failed) {
        apimenuClose();
    } else if (ApiSave.announceAutosave && Card().lastSlot != -1) {
        apimenuPop();
        apimenuPop();
        apimenuOpen(1010, 1);
    } else {
        apimenuPop();
        apimenuClose();
    }
}

void SavingUpdate(ApiMenuEntry *) {
    ApiSaveState &a = ApiSave;
    // Progress may itself turn a waiting request into a failure, so saveFailed is read after it.
    if (Progress(a.saveRequest, a.saveInProgress, a.saveFailed, a.save))
        Finish(a.saveFailed != 0);
}

void AutosaveSlotOpen(ApiMenuEntry *) {
    // Shared by 1010 and 1011: opening either one acknowledges the notice that the request code
    // raises when the autosave slot is lost.
    ApiSave.autosaveDisabledNotice = 0;
}
void AutosaveSlotDraw(ApiMenuEntry *e) {
    // The game's own drawing is left out of the measuring pass, which only works out the layout.
    if (ApiSave.displayFn && !apimenuMeasuring())
        ApiSave.displayFn();
    // Slots count from 0 in the code and from 1 on screen, so lastSlot 0 reads as 1.
    TextInt(47, Card().lastSlot + 1, 0.45f, 3);
    Text(48, -0.5f, 3);
    e->itemY = -0.8f;
    apimenuItem(e, T(9), apimenuAlpha());
}
void AcknowledgeUpdate(ApiMenuEntry *e) {
    if (ApiSave.cardChanged || e->in.accept || e->in.back)
        apimenuClose();
}

void RemovedDraw(ApiMenuEntry *e) {
    // When the card is lost with an autosave pending, the request code sets save.second to 1.5.
    // For that time the save failure is shown, then the notice about the removed card. The
    // measuring pass skips the short failure text and measures the full notice.
    bool failing = ApiSave.save.second > 0.0f;
    Latch(screens.latchRemoved, !failing);
    if (failing && !apimenuMeasuring()) {
        Text(screens.overwrite ? 38 : 37, 0.0f, 2);
        return;
    }
    Text(49, 0.4f, 2);
    Text(50, 0.0f, 2);
    Text(51, -0.4f, 2);
    e->itemY = -0.8f;
    apimenuItem(e, T(9), apimenuAlpha());
}
void RemovedUpdate(ApiMenuEntry *e) {
    // Keys are ignored while the failure text is up, so the notice after it cannot be dismissed
    // unseen.
    if (ApiSave.save.second > 0.0f)
        return;
    if (e->in.accept || e->in.back) {
        screens.updateResult = 1;
        apimenuSetResult(1);
        apimenuClose();
    }
}

void ConfirmLoadDraw(ApiMenuEntry *e) {
    apimenuSetTitle(T(18));
    Line(26, -0.3f);
    TwoItems(e, 7, 8);
}
void ConfirmLoadUpdate(ApiMenuEntry *e) {
    YesNo(e, [] {
        ApiSaveState &a = ApiSave;
        // Request clears the failed and inProgress flags but not loadCorrupt, so an earlier
        // corrupt load is cleared here.
        a.loadCorrupt = 0;
        Request(a.loadRequest, a.loadInProgress, a.loadFailed, 1014);
    });
}

void LoadingDraw(ApiMenuEntry *) {
    const ApiSaveState &a = ApiSave;
    apimenuSetTitle(T(18));
    if (ShowBusy(a.loadRequest, a.loadInProgress, a.load.first, screens.latchLoad, 35))
        return;
    // Failed means the card operation did not succeed; corrupt means the data came back damaged or
    // its checksum did not match.
    if (a.loadFailed) {
        Text(36, 0.0f, 2);
    } else if (a.loadCorrupt) {
        Line(25, 0.0f);
    } else {
        Line(21, 0.0f);
    }
}
void LoadingUpdate(ApiMenuEntry *) {
    ApiSaveState &a = ApiSave;
    // Corrupt data counts as a failure here, so the player returns to the load list.
    if (Progress(a.loadRequest, a.loadInProgress, a.loadFailed, a.load))
        Finish(a.loadFailed || a.loadCorrupt);
}

void DeletingDraw(ApiMenuEntry *) {
    const ApiSaveState &a = ApiSave;
    // deleteFailed stays 1 from the start of a delete until the driver reports success, so text 56
    // appears only for a delete that worked.
    if (!ShowBusy(a.deleteRequest, a.deleteInProgress, a.del.first, screens.latchDelete, 22) &&
        !a.deleteFailed) {
        Line(56, 0.0f);
    }
}
void DeletingUpdate(ApiMenuEntry *) {
    ApiSaveState &a = ApiSave;
    if (a.deleteRequest || a.del.first > 0.0f)
        a.del.second = kMessageTime;
    // A waiting delete is dropped without a failure message. cardChanged is left set, so LoadCheck
    // on the menu below takes it and opens the checking screen at once. The null test covers an
    // empty stack.
    if (a.deleteRequest && a.cardChanged) {
        a.deleteRequest = 0;
        apimenuPop();
        if (ApiMenuEntry *below = apimenuTop())
            LoadCheck(below);
        return;
    }
    if (!Busy(a.deleteRequest, a.deleteInProgress, a.del.first) && a.del.second <= 0.0f)
        apimenuClose();
}

void CancelSaveDraw(ApiMenuEntry *e) {
    apimenuSetTitle(T(17));
    Text(30, -0.3f, 4);
    TwoItems(e, 7, 8);
}
void CancelLoadDraw(ApiMenuEntry *e) {
    apimenuSetTitle(T(18));
    Text(31, -0.3f, 4);
    TwoItems(e, 7, 8);
}
void CancelUpdate(ApiMenuEntry *e) {
    // The question lies directly over the save or load list, so the pop removes the question and
    // the close removes the list. Any other answer closes only the question.
    YesNo(e, [] {
        apimenuPop();
        apimenuClose(); // leaves the road
    });
}

// ---- 1018 start-up check --------------------------------------------------------

int StartupEvaluate() {
    // Gives the state for StartupUpdate: 1 for no PS2 card, 2 for too little room, 9 for damaged
    // data and 3 for nothing to report. A formatted card with 40 KB free gives 2 without a game
    // file; with an undamaged one it gives 3.
    const ZoSaveStatusRec &c = Card();
    if (c.cardType != MC_TYPE_PS2)
        return 1;
    if (c.formatted && c.freeKB < kFirstSaveKB && !c.anyGameFile)
        return 2;
    if (c.damaged)
        return 9;
    return 3;
}
void StartupOpen(ApiMenuEntry *e) {
    // State 0 means not evaluated yet. in.previous is used here as the last state handled, so it
    // must start at 0 too for the first result to count as a change.
    screens.startupState = 0;
    ApiSave.cardChanged = 0;
    e->in.previous = 0;
}
void StartupDraw(ApiMenuEntry *e) {
    int s = screens.startupState;
    // Nothing is drawn before the first evaluation or once the check is satisfied. The measuring
    // pass in state 0 goes on and lays the screen out with headline 53.
    if (s == 3 || (s == 0 && !apimenuMeasuring()))
        return;
    int headline = s == 1 ? 41 : s == 2 ? 46 : 53;
    if (s == 9)
        TextData(headline, 0.8f, 3, APIMENU_WARNING, 1.5f, 1);
    else
        apimenuText(T(headline), APIMENU_WARNING, 0.8f, 3, 1.5f, 1);
    if (s == 9)
        Text(54, 0.15f, 4);
    else
        TextInt(44, kFirstSaveKB, 0.15f, 4);
    Text(29, -0.3f, 4);
    // The items are in the opposite order to the two-item questions: 8 is row 0 and 7 is row 1,
    // which is why StartupUpdate treats row 1 as going on.
    e->itemY = kStartupItemsY;
    apimenuItem(e, T(8), apimenuAlpha());
    apimenuItem(e, T(7), apimenuAlpha());
}
void StartupUpdate(ApiMenuEntry *e) {
    int &s = screens.startupState;
    bool idle = Card().state == kIdle;
    if (s == 0) {
        if (idle)
            s = StartupEvaluate();
    } else {
        // The card is judged again on each idle frame, so inserting a good one ends the warning
        // without a key. The accept is applied after that, otherwise the evaluation would
        // overwrite the player's choice.
        if (idle)
            s = StartupEvaluate();
        // Row 1 goes on without saving; row 0 returns to state 0 for a new evaluation.
        if (s != 3 && e->in.accept)
            s = e->in.row == 1 ? 3 : 0;
    }
    // State 3 is acted on in the same call that sets it, before another evaluation can replace it.
    // In state 1, an accept on row 1 makes s 3 while previous is 1, and the menu closes.
    if (s != e->in.previous) {
        e->in.previous = s;
        if (s == 3) {
            apimenuClose();
            return;
        }
        e->timeSinceMove = 0;
    }
}

// ---- 1019 corrupt data, 1020 direct save -------------------------------------------

void CorruptDraw(ApiMenuEntry *e) {
    // Over the load list 1012 the space text is left out, since loading needs no free room.
    if (apimenuIdBelow() != 1012) {
        TextData(53, 0.25f, 4, APIMENU_TEXT, 1.3f);
        SpaceNeeded();
    } else {
        TextData(53, 0.0f, 4);
    }
    e->itemY = -0.8f;
    apimenuItem(e, T(9), apimenuAlpha());
}
void CorruptUpdate(ApiMenuEntry *e) {
    // Accept always leads back; the back key does not when this lies over the start-up check.
    if (ApiSave.cardChanged)
        apimenuClose();
    else if (e->in.accept || (e->in.back && apimenuIdBelow() != 1018))
        GoBack();
}

void DirectSaveOpen(ApiMenuEntry *) {
    // directSave has to be set before 1000 opens, because CardCheck reads it to skip the slot
    // list. The pop makes 1000 replace this entry, so Finish finds the same stack depth as in a
    // normal save.
    screens.directSave = 1;
    apimenuPop();
    apimenuOpen(1000, 0);
}

void Nothing(ApiMenuEntry *) {}

} // namespace

// Refers to the same object for good: the reset below assigns new contents instead of replacing
// the object.
ApiMenuScreens &ApiScreens = screens;

void apimenuScreensReset() {
    screens = ApiMenuScreens{};
}

void apimenuDrawSlots(ApiMenuEntry *, float y) {
    if (apimenuMeasuring())
        return;
    int n = SlotCount();
    const uint8_t *sel = apimenuColour(APIMENU_SELECTED);
    int alpha = apimenuAlpha();
    for (int i = 0; i < n; i++) {
        // Centres the row with 0.5 between slots: three slots stand at -0.5, 0 and 0.5, two at
        // -0.25 and 0.25.
        float x = -static_cast<float>(n - 1) * 0.25f + 0.5f * static_cast<float>(i);
        char label[64];
        std::snprintf(label, sizeof label, "%s %i", T(12), i + 1);
        int colour = APIMENU_TEXT;
        const char *state = T(14);
        if (Present(i)) {
            // The text under the label is 13 for a slot in use, 14 for an empty one and 15 in the
            // warning colour for an empty one without room for a save. SaveUpdate refuses that
            // last case by the same 3 KB test.
            state = T(13);
        } else if (Card().freeKB < kMoreSaveKB) {
            state = T(15);
            colour = APIMENU_WARNING;
        }
        const uint8_t *c = apimenuColour(colour);
        // The shadow is drawn first so that it lies under the text, slightly right and down and at
        // a quarter of the alpha.
        if (apimenuDropShadow()) {
            apitextPrintLineShadow(label, 0, 0, 0, 0, alpha / 4, x + 0.0075f, y - 0.0075f, 1.0f,
                                   0.5f, 0.5f);
            apitextPrintShadow(state, 0, 0, 0, 0, 2, nullptr, 0, alpha / 4, x + 0.0075f,
                               y + 0.25f - 0.0075f, 1.0f, 0.5f, 0.5f, 0.5f, 0.4f);
        }
        apitextPrintLine(label, 0, sel[0], sel[1], sel[2], alpha, x, y, 1.0f, 0.5f, 0.5f);
        apitextPrint(state, 0, c[0], c[1], c[2], 2, nullptr, 0, alpha, x, y + 0.25f, 1.0f, 0.5f,
                     0.5f, 0.5f, 0.4f);
    }
}

// The rows are not in id order, 1004 comes before 1003, so an index is not the id minus 1000. The
// -1, -1 in each row means that no column or row is kept.
const ApiMenuDef ApiMenuBuiltIn[APIMENU_BUILT_IN] = {
    {1000, SaveOpen, SaveDraw, SaveUpdate, Nothing, -1, -1, 0},
    {1001, nullptr, CheckingDraw, CheckingUpdate, nullptr, -1, -1, 0},
    {1002, nullptr, NoCardSaveDraw, SaveProblemUpdate, nullptr, -1, -1, 0},
    {1004, nullptr, NoCardLoadDraw, LoadProblemUpdate, nullptr, -1, -1, 0},
    {1003, nullptr, NoSpaceDraw, SaveProblemUpdate, nullptr, -1, -1, 0},
    {1005, nullptr, NoDataDraw, LoadProblemUpdate, nullptr, -1, -1, 0},
    {1006, nullptr, UnformattedDraw, UnformattedUpdate, nullptr, -1, -1, 0},
    {1007, nullptr, FormattingDraw, FormattingUpdate, nullptr, -1, -1, 0},
    {1008, ConfirmSaveOpen, ConfirmSaveDraw, ConfirmSaveUpdate, nullptr, -1, -1, 0},
    {1009, nullptr, SavingDraw, SavingUpdate, nullptr, -1, -1, 0},
    {1010, AutosaveSlotOpen, AutosaveSlotDraw, AcknowledgeUpdate, nullptr, -1, -1, 0},
    {1011, AutosaveSlotOpen, RemovedDraw, RemovedUpdate, nullptr, -1, -1, 0},
    {1012, LoadOpen, LoadDraw, LoadUpdate, Nothing, -1, -1, 0},
    {1013, nullptr, ConfirmLoadDraw, ConfirmLoadUpdate, nullptr, -1, -1, 0},
    {1014, nullptr, LoadingDraw, LoadingUpdate, nullptr, -1, -1, 0},
    {1015, nullptr, DeletingDraw, DeletingUpdate, nullptr, -1, -1, 0},
    {1016, nullptr, CancelSaveDraw, CancelUpdate, nullptr, -1, -1, 0},
    {1017, nullptr, CancelLoadDraw, CancelUpdate, nullptr, -1, -1, 0},
    {1018, StartupOpen, StartupDraw, StartupUpdate, nullptr, -1, -1, 0},
    {1019, nullptr, CorruptDraw, CorruptUpdate, nullptr, -1, -1, 0},
    {1020, DirectSaveOpen, nullptr, nullptr, nullptr, -1, -1, 0},
};
