// The framework editor over the test product: construction and the OpenGL switch, open, close
// and idle, the value cache, the full refresh after a build, and the view lock.

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestProduct.h"
#include "core/Alerts.h"
#include "core/PlugInstanceList.h"
#include "device/MIDIMap.h"
#include "editor/CGFrame.h"
#include "editor/EditorGlobals.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "platform/MessageBox.h"
#include "platform/RunLoop.h"
#include "support/LockProbe.h"

namespace qoredtest {
namespace {

using Shows = std::vector<std::pair<std::int32_t, float>>;

using testsupport::freeForOtherThreads;

// A plain control of a tag at a rectangle, for layouts built by hand.
CControl* addControl(TestEditor& editor, CFrame& frame, std::int32_t tag,
                     const CRect& r = CRect(10, 40, 30, 60)) {
    // Nothing here deletes the control. Once added it goes with its frame, so a pointer kept by a
    // test is good only until the editor closes or opens again.
    auto* control = new CControl(r, &editor, tag);
    frame.addView(control);
    return control;
}

// Cuts each edge to a whole number and joins them as left,top,right,bottom, so CRect(5, 5, 100,
// 100) gives "5,5,100,100" and one string comparison covers all four edges.
std::string rectText(const CRect& r) {
    return std::to_string(int(r.left)) + "," + std::to_string(int(r.top)) + "," +
           std::to_string(int(r.right)) + "," + std::to_string(int(r.bottom));
}

// Process-wide values the editors write are put back after each test.
class QorEdTest : public ::testing::Test {
protected:
    // Runs after the locals of the test body are gone. A message box host set from the stack is
    // already destroyed by then, so its pointer has to be dropped here before the next test can
    // reach it. The learn target sits in a map shared by the whole process, where -1 means that
    // nothing is armed.
    void TearDown() override {
        setOpenGLHooks(nullptr, nullptr);
        frameFactoryHook.store(nullptr);
        bitmapDrawHook.store(nullptr);
        Alerts::instance().clear();
        platform::setMessageBoxHost(nullptr);
        testMidiMap()->setLearnTarget(-1);
    }
};

// ---- Construction and the OpenGL switch ---------------------------------------------------------

std::atomic<int> fakeFramesMade{0};
// Returns a real CGFrame, so the editor opens as usual and a cast to CGFrame succeeds with or
// without the hook. Only the counter tells whether the frame came from here.
CFrame* fakeFrameFactory(VGEditor* editor, const CRect& r, void* parent, bool flag) {
    ++fakeFramesMade;
    return new CGFrame(r, parent, editor, flag, editor);
}
// Draws nothing; the tests compare only its address with the installed hook.
bool fakeBitmapDraw(CBitmap*, CDrawContext*, const CRect&, const CPoint&) {
    return true;
}

// One settings value with the hook state expected after construction. The name becomes the suffix
// of the generated test, so it must be unique and hold only letters, digits or underscores.
struct SwitchCase {
    const char* name;
    std::optional<std::string> disabled;  // the settings value; none: missing
    bool hooksInstalled;
};

class QorEdOpenGLSwitch : public QorEdTest, public ::testing::WithParamInterface<SwitchCase> {};

// The switch is read while the editor is being constructed, so each case writes its value first,
// builds the product, and then looks at the process-wide hooks and at the frame of the next open.
TEST_P(QorEdOpenGLSwitch, OnlyExactlyTrueTurnsTheOpenGLHooksOff) {
    const SwitchCase& c = GetParam();
    setOpenGLHooks(&fakeFrameFactory, &fakeBitmapDraw);
    // Clear the active frame hook and the flag after registering the fakes. Whatever the checks
    // find there afterwards was put in place by the construction of the editor.
    frameFactoryHook.store(nullptr);
    useFrameFactory.store(false);
    // This callback runs when the settings location exists but the editor does not. Writing the
    // value after the construction would come too late for the switch.
    TestProduct product([&](TestProduct&) {
        if (c.disabled)
            GlobalPreferences::writeRegistryStringAt(QorEd::kOpenGLKey, QorEd::kOpenGLValue,
                                                     c.disabled->c_str());
    });
    // The flag is expected in all the cases, also with OpenGL off; the choice shows only in the
    // two hooks.
    EXPECT_TRUE(useFrameFactory.load());
    EXPECT_EQ(frameFactoryHook.load() == &fakeFrameFactory, c.hooksInstalled);
    EXPECT_EQ(bitmapDrawHook.load() == &fakeBitmapDraw, c.hooksInstalled);
    // Being different from the fake is not enough when switched off: the hooks must then be null,
    // and these two lines check that.
    EXPECT_EQ(frameFactoryHook.load() == nullptr, !c.hooksInstalled);
    EXPECT_EQ(bitmapDrawHook.load() == nullptr, !c.hooksInstalled);

    // The frame of the next open comes from the hook when it is installed, else it is a CGFrame.
    fakeFramesMade = 0;
    ASSERT_TRUE(product.open());
    EXPECT_EQ(fakeFramesMade.load(), c.hooksInstalled ? 1 : 0);
    EXPECT_NE(dynamic_cast<CGFrame*>(product.editor->getFrame()), nullptr);
}

// The comparison is exact in case and length, so "True" and "true " leave the hooks installed just
// as a missing value does. The long value is the four letters of "true" and 36 blanks, 40
// characters in all.
INSTANTIATE_TEST_SUITE_P(
    Values, QorEdOpenGLSwitch,
    ::testing::Values(SwitchCase{"true", "true", false}, SwitchCase{"True", "True", true},
                      SwitchCase{"TrailingSpace", "true ", true},
                      SwitchCase{"Missing", std::nullopt, true}, SwitchCase{"Empty", "", true},
                      // Too long for the 32-byte buffer: read as nothing.
                      SwitchCase{"FortyCharacters", "true" + std::string(36, ' '), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QorEdTest, EveryConstructionSetsTheProcessValuesAndTheLatestSwitchHolds) {
    // Start from values that differ from all the expected ones, so the checks below pass only if
    // the construction wrote them.
    backgroundFillValue.store(0);
    largeTextSize.store(12.0f);
    standardTextSize.store(11.0f);
    smallTextSize.store(10.0f);
    setOpenGLHooks(&fakeFrameFactory, &fakeBitmapDraw);
    TestProduct off([](TestProduct&) {
        GlobalPreferences::writeRegistryStringAt(QorEd::kOpenGLKey, QorEd::kOpenGLValue, "true");
    });
    EXPECT_EQ(backgroundFillValue.load(), 0x03030303u);
    EXPECT_EQ(largeTextSize.load(), 15.0f);
    EXPECT_EQ(standardTextSize.load(), 14.0f);
    EXPECT_EQ(smallTextSize.load(), 13.0f);
    EXPECT_EQ(frameFactoryHook.load(), nullptr);
    // A later editor of the process reads the value again (another home: no value there).
    TestProduct on;
    // The first product is still alive here. The hooks belong to the process and not to one
    // editor, so the second construction overrides what the first one chose.
    EXPECT_EQ(frameFactoryHook.load(), &fakeFrameFactory);
    EXPECT_EQ(bitmapDrawHook.load(), &fakeBitmapDraw);
}

TEST_F(QorEdTest, TheEditorKnowsTheProductsFrameTagSettingsAndMap) {
    TestProduct product;
    EXPECT_EQ(product.editor->guiFrameTag(), kTestGUIFrame);
    // These compare addresses: the editor has to work on the plug-in object's own settings and on
    // the shared map, not on copies of them.
    EXPECT_EQ(product.editor->preferences(), &product.plug->settings());
    EXPECT_EQ(product.editor->midiMap(), testMidiMap());
    EXPECT_EQ(product.plug->getEditor(), product.editor);
    EXPECT_TRUE(product.editor->isClosed());
}

// ---- The value cache ----------------------------------------------------------------------------

TEST_F(QorEdTest, ManyValuesOfOneTagBetweenCyclesShowOnceWithTheLast) {
    TestProduct product;
    // Ten writes from 0.1 to 1.0 go to one tag without a flush between them. The last is 10 /
    // 10.0f, exactly 1, so the comparison below needs no tolerance.
    for (int i = 1; i <= 10; ++i) product.editor->setParameter(5, float(i) / 10.0f);
    EXPECT_TRUE(product.editor->isValueDirty(5));
    product.editor->flushValueCache();
    EXPECT_EQ(product.editor->shown(), (Shows{{5, 1.0f}}));
    EXPECT_FALSE(product.editor->isValueDirty(5));
    // The first flush also took the dirty mark away, so a second flush with no new value has
    // nothing to show.
    product.editor->clearShown();
    product.editor->flushValueCache();
    EXPECT_TRUE(product.editor->shown().empty());
}

TEST_F(QorEdTest, DirtyTagsShowInAscendingOrderAcrossEveryWordOfTheCache) {
    TestProduct product;
    // The tags are written out of order, and each value is the tag divided by 10000, so a value
    // shown under the wrong tag would stand out. Tags 31 and 32 lie on either side of a 32-bit
    // boundary, and 6499 is the last tag the cache takes.
    for (std::int32_t tag : {6499, 300, 32, 0, 31, 3531})
        product.editor->setParameter(tag, float(tag) / 10000.0f);
    product.editor->flushValueCache();
    EXPECT_EQ(product.editor->shown(), (Shows{{0, 0.0f},
                                              {31, 0.0031f},
                                              {32, 0.0032f},
                                              {300, 0.03f},
                                              {3531, 0.3531f},
                                              {6499, 0.6499f}}));
}

TEST_F(QorEdTest, TagsOutsideTheCacheAreDropped) {
    TestProduct product;
    // 6500 is the first tag past the cache. -1001 and -1004 are the neighbours of the two undo
    // tags -1002 and -1003, which must not be taken for them. The integer limits cover range
    // checks that do arithmetic on the tag.
    for (std::int32_t tag : {-1, 6500, 50000, -1001, -1004, INT_MIN, INT_MAX})
        product.editor->setParameter(tag, 0.5f);
    product.editor->flushValueCache();
    EXPECT_TRUE(product.editor->shown().empty());
    EXPECT_TRUE(product.editor->restored.empty());
}

TEST_F(QorEdTest, EditorUndoEntriesRestoreASnapshotAndTouchNoCacheEntry) {
    struct Case {
        std::int32_t tag;
        float value;
        bool isPreset;
        bool redo;
    };
    // The tag picks the kind of snapshot, -1002 for a preset and -1003 for the other kind, and the
    // value picks the direction. Zero is undo; 0.5 counts as redo just as 1.0 does.
    for (const Case& c : {Case{-1003, 0.0f, false, false}, Case{-1003, 1.0f, false, true},
                          Case{-1002, 0.0f, true, false}, Case{-1002, 0.5f, true, true}}) {
        TestProduct product;
        product.editor->setParameter(c.tag, c.value);
        // The restore happens inside setParameter itself, before a flush, and exactly once for
        // each entry.
        ASSERT_EQ(product.editor->restored.size(), 1u) << c.tag;
        EXPECT_EQ(product.editor->restored[0], std::make_pair(c.isPreset, c.redo)) << c.tag;
        product.editor->flushValueCache();
        EXPECT_TRUE(product.editor->shown().empty()) << c.tag;
    }
}

TEST_F(QorEdTest, ClearingTheCacheDropsValuesNotShownYet) {
    TestProduct product;
    product.editor->setParameter(7, 0.25f);
    // Two tags far apart, so that clearing only the start of the cache would leave this one
    // behind.
    product.editor->setParameter(4000, 0.75f);
    product.editor->clearValueCache();
    EXPECT_FALSE(product.editor->isValueDirty(7));
    product.editor->flushValueCache();
    EXPECT_TRUE(product.editor->shown().empty());
    // A cleared cache must still take new values, also for a tag that was dirty when it was
    // cleared.
    product.editor->setParameter(7, 0.5f);
    product.editor->flushValueCache();
    EXPECT_EQ(product.editor->shown(), (Shows{{7, 0.5f}}));
}

TEST_F(QorEdTest, SettingsValuesWaitForTheFlushAndOnlyTheSchemasSettingsAreKept) {
    TestProduct product;
    // Valid indexes run from 0 to settings - 1. With 23 settings the last one is 22, and 23 is the
    // first to be refused.
    const std::int32_t settings = product.plug->settings().getNumSettings();  // the rack's 23
    CControl *first = nullptr, *last = nullptr, *beyond = nullptr;
    ASSERT_TRUE(product.openWith([&](TestEditor& ed, CFrame& f) {
        first = addControl(ed, f, kPreferenceTagBase + 2);
        last = addControl(ed, f, kPreferenceTagBase + settings - 1);
        // This control carries the tag of the first index past the settings. If that value were
        // kept, it would show up here as 1.0 instead of being lost unseen.
        beyond = addControl(ed, f, kPreferenceTagBase + settings);
    }));
    TestEditor& ed = *product.editor;
    ed.setPreferenceValue(2, 250.0f);
    // The later value for the same index replaces the waiting one, so the flush shows 300 and not
    // 250.
    ed.setPreferenceValue(2, 300.0f);
    ed.setPreferenceValue(settings - 1, 1.0f);
    ed.setPreferenceValue(settings, 1.0f);
    // No control stands for this index or for -1; both must be ignored and leave the other values
    // as they are.
    ed.setPreferenceValue(kPreferenceCacheSize, 1.0f);
    ed.setPreferenceValue(-1, 1.0f);
    EXPECT_EQ(first->getValue(), 0.0f);  // nothing shown before the flush
    ed.flushValueCache();
    EXPECT_EQ(first->getValue(), 300.0f);
    EXPECT_EQ(last->getValue(), 1.0f);
    EXPECT_EQ(beyond->getValue(), 0.0f);
    EXPECT_TRUE(ed.shown().empty());  // settings are not parameter values
}

// ---- Open, close and idle -----------------------------------------------------------------------

TEST_F(QorEdTest, OpenBuildsTheHiddenContextMenuAndRaisesEveryDirtyFlag) {
    TestProduct product;
    product.plug->allocateABSlots(4);
    product.plug->recallABSlot(2);
    TestEditor& ed = *product.editor;
    // Raised on purpose, so that the check after the open proves that opening resets it.
    ed.applyingState = true;
    ASSERT_TRUE(product.openWith([](TestEditor&, CFrame&) {}));  // an empty layout
    ASSERT_NE(ed.getFrame(), nullptr);
    EXPECT_TRUE(ed.isLayoutOpen());
    EXPECT_FALSE(ed.isClosed());
    EXPECT_FALSE(ed.openGLMode);
    // The mask has one bit for each slot: the recalled slot 2 gives 1 << 2 = 4.
    EXPECT_EQ(ed.abSlotMask, 4u);
    EXPECT_FALSE(ed.applyingState.load());
    // Opening only raises these flags. The work behind them is left to later steps; the layout
    // flag, for one, goes down again in refreshAllControls.
    EXPECT_TRUE(ed.layoutDirty.load());
    EXPECT_TRUE(ed.presetMenuDirty);
    EXPECT_TRUE(ed.wheelDirty.load());
    EXPECT_TRUE(ed.hideMouseDirty.load());

    auto* menu = dynamic_cast<COptionMenu*>(ed.contextMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getTag(), kGUIMIDILearn);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(menu->getNbEntries(), 0);
    EXPECT_EQ(menu->getParentView(), ed.getFrame());

    ed.close();
    EXPECT_TRUE(ed.isClosed());
    EXPECT_FALSE(ed.isLayoutOpen());
    EXPECT_EQ(ed.getFrame(), nullptr);
    // The menu is a view of the frame and goes with it, so the editor must not keep the pointer
    // after the close.
    EXPECT_EQ(ed.contextMenu, nullptr);
}

TEST_F(QorEdTest, ASecondOpenClosesTheFirstWindow) {
    TestProduct product;
    int builds = 0;
    ASSERT_TRUE(product.openWith([&](TestEditor& ed, CFrame& f) {
        ++builds;
        addControl(ed, f, kSwitch);
    }));
    // The builder stays set in the editor, so this open runs it a second time and the count
    // reaches 2.
    ASSERT_TRUE(product.editor->open(nullptr));
    EXPECT_EQ(builds, 2);
    EXPECT_NE(product.editor->getFrame(), nullptr);
    // One control of the tag: the views of the first frame went with it.
    EXPECT_EQ(product.editor->findNextControlIndex(kSwitch, 0), -1);
}

TEST_F(QorEdTest, IdleWithoutAnOpenWindowShowsNoAlertsAndAppliesNoSize) {
    platform::ScriptedMessageBox boxes;
    platform::setMessageBoxHost(&boxes);
    TestProduct product;
    TestEditor& ed = *product.editor;
    Alerts::instance().add("QorEdTest", "Error: waiting");
    // Used in both states without a window, before the first open and after a close. It raises the
    // size flag anew each time; an idle cycle has to leave the alert, the flag and the host
    // untouched, so the work is still there when a window opens.
    const auto check = [&](const char* when) {
        ed.sizeDirty = true;
        ed.rect.right = 1480;
        product.idleCycle();
        EXPECT_EQ(Alerts::instance().pendingCount(), 1u) << when;
        EXPECT_TRUE(boxes.shown().empty()) << when;
        EXPECT_TRUE(ed.sizeDirty.load()) << when;
        EXPECT_TRUE(product.host.trace(audioMasterSizeWindow).empty()) << when;
    };
    check("before the first open");
    // No idle cycle runs while this window is open, so the alert is still pending for the second
    // check.
    ASSERT_TRUE(product.open());
    ed.close();
    check("after close");
}

TEST_F(QorEdTest, IdleShowsAlertsOutsideTheViewLockThenAppliesTheSize) {
    platform::ScriptedMessageBox boxes;
    platform::setMessageBoxHost(&boxes);
    TestProduct product;
    TestEditor& ed = *product.editor;
    ASSERT_TRUE(product.open());
    bool lockFreeWhileShown = false;
    // Looks at the lock from inside the box, while idle is still on the stack. A box shown under
    // the view lock would keep other threads waiting for that lock until the user answered.
    boxes.whileShown = [&](const platform::ScriptedMessageBox::Shown&) {
        lockFreeWhileShown = freeForOtherThreads(ed.getFrame()->getViewLock());
    };
    Alerts::instance().add("QorEdTest", "Error: shown");
    ed.userZoom = 1.25f;
    // Called by hand, the refresh clears the layout flag and asks for the new size. One idle cycle
    // then suffices to apply it, where a freshly opened window needs two.
    ed.refreshAllControls();
    product.idleCycle();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(lockFreeWhileShown);
    EXPECT_FALSE(ed.sizeDirty.load());
    ERect* r = nullptr;
    ASSERT_TRUE(ed.getRect(&r));
    // The base size of 1184 by 828 times the zoom of 1.25 gives 1480 by 1035. The editor rectangle
    // and the single host call must agree on it.
    EXPECT_EQ(r->right - r->left, 1480);
    EXPECT_EQ(r->bottom - r->top, 1035);
    EXPECT_EQ(product.host.trace(audioMasterSizeWindow),
              (std::vector<std::string>{"sizeWindow 1480 1035"}));
}

TEST_F(QorEdTest, CloseCancelsOnlyALearnThisEditorArmed) {
    struct Case {
        const char* name;
        std::int32_t armedHere;  // learnArmedTag of the closing editor
        std::int32_t mapTarget;  // the shared map's target when it closes
        std::int32_t after;
    };
    // Closing resets the map only if its target is the tag this editor armed. In the second case
    // this editor armed kSwitch but the map now waits for kLevel, so that learn belongs to someone
    // else and stays.
    for (const Case& c : {Case{"armed here", kSwitch, kSwitch, -1},
                          Case{"another editor armed later", kSwitch, kLevel, kLevel},
                          Case{"another editor armed, none here", -1, kLevel, kLevel},
                          Case{"nothing armed", -1, -1, -1}}) {
        TestProduct product;
        ASSERT_TRUE(product.open());
        product.editor->learnArmedTag = c.armedHere;
        // The map outlives the products, so each case sets the target itself and does not depend
        // on what the case before left there.
        testMidiMap()->setLearnTarget(c.mapTarget);
        product.editor->close();
        EXPECT_EQ(testMidiMap()->learnTarget(), c.after) << c.name;
        // The editor's own mark is dropped in every case, also when the target of the map is left
        // alone.
        EXPECT_EQ(product.editor->learnArmedTag, -1) << c.name;
    }
}

// ---- The full refresh ---------------------------------------------------------------------------

struct RefreshCase {
    const char* name;
    const char* mouseoverHelp;  // user value; null: none
    // The grip and the page are expected rectangles in the form rectText gives: left, top, right,
    // bottom.
    const char* grip;
    const char* page;
    float hideTooltips;
};

class QorEdRefresh : public QorEdTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(QorEdRefresh, PlacesThePageAndTheGripForTheHelpBar) {
    const RefreshCase& c = GetParam();
    TestProduct product;
    if (c.mouseoverHelp) product.plug->settings().setString("Mouseover Help", c.mouseoverHelp);
    CControl *grip = nullptr, *page = nullptr, *hide = nullptr;
    ASSERT_TRUE(product.openWith([&](TestEditor& ed, CFrame& f) {
        // The page and the grip start at rectangles that match no expected one, so only the
        // refresh can have put them in place.
        page = addControl(ed, f, kTestGUIFrame, CRect(5, 5, 100, 100));
        grip = addControl(ed, f, kGUIResize);
        hide = addControl(ed, f, kHideTooltips);
    }));
    product.editor->refreshAllControls();
    EXPECT_EQ(rectText(grip->getViewSize()), c.grip);
    // The area that takes the mouse has to move with the view; otherwise clicks would still be
    // answered at the old place.
    EXPECT_EQ(rectText(grip->getMouseableArea()), c.grip);
    EXPECT_EQ(rectText(page->getViewSize()), c.page);
    EXPECT_EQ(rectText(page->getMouseableArea()), c.page);
    // The control shows the opposite of the setting: help on gives 0, help off or not set gives 1.
    EXPECT_EQ(hide->getValue(), c.hideTooltips);
    EXPECT_EQ(product.editor->helpBarShown, c.hideTooltips == 0.0f);
}

// The help bar adds 48 to the height, 828 + 48 = 876. The grip is 18 by 18 in the lower right
// corner, so its left edge is 1184 - 18 = 1166 and its top is 810 without the bar or 858 with it.
// The word "On" is matched without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Values, QorEdRefresh,
    ::testing::Values(RefreshCase{"NoSetting", nullptr, "1166,810,1184,828", "0,0,1184,828", 1.0f},
                      RefreshCase{"Off", "Off", "1166,810,1184,828", "0,0,1184,828", 1.0f},
                      RefreshCase{"On", "On", "1166,858,1184,876", "0,0,1184,876", 0.0f},
                      RefreshCase{"OnInCapitals", "ON", "1166,858,1184,876", "0,0,1184,876", 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(QorEdRefresh, TheFirstIdleCyclesLayTheWindowOutAndSizeIt) {
    const RefreshCase& c = GetParam();
    TestProduct product;
    if (c.mouseoverHelp) product.plug->settings().setString("Mouseover Help", c.mouseoverHelp);
    CControl* grip = nullptr;
    ASSERT_TRUE(
        product.openWith([&](TestEditor& ed, CFrame& f) { grip = addControl(ed, f, kGUIResize); }));
    // Opening raised the layout flag, so this cycle runs the full refresh without the test calling
    // it.
    product.idleCycle();
    EXPECT_EQ(rectText(grip->getViewSize()), c.grip);
    // The refresh of the first cycle asked for the size; the next cycle applies it.
    product.idleCycle();
    const std::string height = c.hideTooltips == 0.0f ? "876" : "828";
    EXPECT_EQ(product.host.trace(audioMasterSizeWindow),
              (std::vector<std::string>{"sizeWindow 1184 " + height}));
    ERect* r = nullptr;
    ASSERT_TRUE(product.editor->getRect(&r));
    EXPECT_EQ(std::to_string(r->bottom - r->top), height);
}

TEST_F(QorEdTest, RefreshSendsEveryValueThroughTheCacheAndRereadsTheSettings) {
    TestProduct product;
    // The plain value 7 is converted first, since setParameter takes the normalised one. It
    // differs from the default of 12, so a default shown by mistake would be noticed.
    product.plug->setParameter(kSemitone, product.plug->plainToNormalized(kSemitone, 7));
    product.plug->setParameter(kLevel, 0.25f);
    CControl *semitone = nullptr, *setup = nullptr;
    ASSERT_TRUE(product.openWith([&](TestEditor& ed, CFrame& f) {
        semitone = addControl(ed, f, kSemitone);
        setup = addControl(ed, f, kGUISetup);
    }));
    TestEditor& ed = *product.editor;
    ed.setupShown = true;
    ed.uiMode = 2;
    // Count from here, because reads made before this point, such as during the open, are not part
    // of the check.
    const int readsBefore = product.plug->preferenceReads.load();
    ed.refreshAllControls();

    EXPECT_EQ(ed.getFrame()->getBackgroundColor(), CColor(3, 3, 3, 255));
    EXPECT_EQ(ed.appliedUiMode, 2);
    EXPECT_FALSE(ed.layoutDirty.load());
    EXPECT_TRUE(ed.sizeDirty.load());
    EXPECT_EQ(ed.freeWidth.load(), 1184);
    EXPECT_FLOAT_EQ(semitone->getDefaultValue(), product.plug->getParameterDefault(kSemitone));
    // This control gets its value at once and not through the cache, which is why its tag is
    // missing from the expected list below.
    EXPECT_EQ(setup->getValue(), 1.0f);  // shown directly
    EXPECT_EQ(product.plug->preferenceReads.load(), readsBefore + 1);

    // Nothing shown yet: the values wait in the cache for the cycle's flush.
    EXPECT_EQ(semitone->getValue(), 0.0f);
    ed.flushValueCache();
    Shows expected;
    // The flush goes by ascending tag: first the parameters from 0, then the two GUI tags, which
    // lie above them. The mode value is the 2 set above.
    for (VstInt32 i = 0; i < kNumTestParams; ++i)
        expected.emplace_back(i, product.plug->getParameter(i));
    expected.emplace_back(kGUIMode, 2.0f);
    expected.emplace_back(kGUIABMenu, 0.0f);
    EXPECT_EQ(ed.shown(), expected);
}

TEST_F(QorEdTest, RefreshOfALayoutWithoutFramePageOrGripStillSizesTheWindow) {
    TestProduct product;
    ASSERT_TRUE(product.open());
    product.editor->userZoom = 0.5f;
    product.editor->refreshAllControls();
    // A zoom of 0.5 halves 1184 by 828 to 592 by 414. Nothing in the layout is needed for this
    // sum, and the free width follows the zoomed width.
    EXPECT_EQ(product.editor->rect.right, 592);
    EXPECT_EQ(product.editor->rect.bottom, 414);
    EXPECT_EQ(product.editor->freeWidth.load(), 592);
}

// ---- Edits, queries and forwarding --------------------------------------------------------------

TEST_F(QorEdTest, AnEditGestureMarksTheEditorAndEndsTheTooltipWait) {
    TestProduct product;
    TestEditor& ed = *product.editor;
    // Any value but zero will do; it stands for a wait in progress, which must be back at zero
    // once the gesture has ended.
    ed.tooltipStartTick = 12345;
    ed.beginEdit(kLevel);
    EXPECT_TRUE(ed.isEditing());
    ed.endEdit(kLevel);
    EXPECT_FALSE(ed.isEditing());
    EXPECT_EQ(ed.tooltipStartTick, 0u);
    const auto trace = product.host.trace();
    // kLevel is parameter 4. The trace is searched and not compared as a whole, since the host may
    // have recorded other calls too.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "beginEdit 4"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "endEdit 4"), trace.end());
}

TEST_F(QorEdTest, FindParameterAnswersMinusOneWithoutAFrameOrAControl) {
    TestProduct product;
    // 77 is no answer expected here, so each check proves that the call wrote to the tag, also
    // when it found nothing.
    int tag = 77;
    product.editor->findParameter(20, 50, tag);
    EXPECT_EQ(tag, -1);
    ASSERT_TRUE(product.openWith(
        [](TestEditor& ed, CFrame& f) { addControl(ed, f, kOctave, CRect(10, 40, 30, 60)); }));
    tag = 77;
    // The point 20,50 is the middle of the control at 10,40,30,60, while 500,500 below lies
    // outside it.
    product.editor->findParameter(20, 50, tag);
    EXPECT_EQ(tag, kOctave);
    tag = 77;
    product.editor->findParameter(500, 500, tag);
    EXPECT_EQ(tag, -1);
}

TEST_F(QorEdTest, ValueSettersReachThePlugInObjectAsUndoableEdits) {
    struct Case {
        const char* name;
        void (QorEd::*set)(std::int32_t, float);
        std::int32_t index;
        float value;
        float plain;  // expected plain value afterwards
    };
    // The two plain setters take values in the parameter's own range, such as 7 out of 0 to 24.
    // The other two take normalised values, which equal the plain ones here because both
    // parameters run from 0 to 1. Each value differs from its default, so a setter that did
    // nothing would fail.
    for (const Case& c :
         {Case{"plain", &QorEd::setParameterPlain, kSemitone, 7.0f, 7.0f},
          Case{"plain group", &QorEd::setParameterPlainAsUndoGroup, kOctave, 24.0f, 24.0f},
          Case{"with edit", &QorEd::setParameterWithEdit, kLevel, 0.25f, 0.25f},
          Case{"group", &QorEd::setParameterAsUndoGroup, kSwitch, 1.0f, 1.0f}}) {
        // A new product for each setter, so the undo entry found below can only come from this one
        // edit.
        TestProduct product;
        (product.editor->*c.set)(c.index, c.value);
        EXPECT_FLOAT_EQ(product.plug->getParameterPlain(c.index), c.plain) << c.name;
        EXPECT_TRUE(product.plug->canUndo()) << c.name;
    }
}

// ---- The view lock ------------------------------------------------------------------------------

TEST_F(QorEdTest, TheEditorAnswersItsFramesViewLockWhileOpen) {
    TestProduct product;
    // Without a frame there is no lock, so callers must be ready for null before the first open
    // and after a close.
    EXPECT_EQ(product.editor->viewLock(), nullptr);
    ASSERT_TRUE(product.open());
    EXPECT_EQ(product.editor->viewLock(), &product.editor->getFrame()->getViewLock());
    product.editor->close();
    EXPECT_EQ(product.editor->viewLock(), nullptr);
}

TEST_F(QorEdTest, TheModelTickOfTheGuiTimerHoldsTheOpenFramesViewLock) {
    // Declared before the product, so the loop outlives it; the timer is taken off the loop again
    // before the test ends.
    platform::EventLoop loop;
    setInstanceTimerLoop(&loop, true);
    TestProduct product;
    registerInstance(product.plug.get());
    std::vector<bool> held;
    // Called from the plug-in's timer tick, so it sees the lock as the model sees it. A closed
    // editor has no frame and records false.
    product.plug->onTick = [&] {
        CFrame* frame = product.editor->getFrame();
        held.push_back(frame && !freeForOtherThreads(frame->getViewLock()));
    };
    runInstanceTimerPass(true);  // closed: no frame, no lock
    ASSERT_TRUE(product.open());
    runInstanceTimerPass(true);
    // Take the instance off the list while it still exists; the product deletes it at the end of
    // the test.
    unregisterInstance(product.plug.get());
    setInstanceTimerLoop(nullptr, false);
    EXPECT_EQ(held, (std::vector<bool>{false, true}));
}

TEST_F(QorEdTest, TheRefreshRunsUnderTheViewLock) {
    TestProduct product;
    bool lockHeld = false;
    ASSERT_TRUE(product.open());
    // The refresh reads the settings again, which gives the test a place to look from inside it.
    // The hook is set after the open, so only the refresh can report here.
    product.plug->onReadPreferences = [&] {
        lockHeld = !freeForOtherThreads(product.editor->getFrame()->getViewLock());
    };
    product.editor->refreshAllControls();
    EXPECT_TRUE(lockHeld);
}

}  // namespace
}  // namespace qoredtest
