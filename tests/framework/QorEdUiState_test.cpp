// The framework editor's UI settings, its window state in the state document, the zoom limits of
// the monitor and the free resize of the grip.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TestProduct.h"
#include "editor/EditorGlobals.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/GuiTypes.h"
#include "platform/ScriptedWindow.h"
#include "platform/Window.h"

namespace qoredtest {
namespace {

// The test editor with the UI fields the tests look at.
class UiEditor : public TestEditor {
public:
    using QorEd::freeResize;
    using QorEd::hideMouse;
    using QorEd::preferenceCache;
    using QorEd::preferenceCount;
    using QorEd::sliderTooltipsOn;
    using QorEd::wheelSensitivity;
    using QorEd::zoomState;
    using TestEditor::TestEditor;
};

// The test product around a UiEditor (the same parts as TestProduct).
struct UiProduct {
    // The test clock is installed before the plug-in and editor are built, so neither sees the
    // real time. The editor is registered only when its constructor has not already done so.
    UiProduct() {
        platform::setClockForTesting(&clock);
        plug = std::make_unique<TestPlug>(home.dir().file("defaults/QorEdTest.json"));
        host.attach(plug->getAeffect());
        editor = new UiEditor(plug.get(), testProductDescription());
        if (plug->getEditor() != editor) plug->setEditor(editor);
    }
    // The plug-in is destroyed while the clock is still installed; the pointer to the clock is
    // cleared before the member itself goes.
    ~UiProduct() {
        plug.reset();
        platform::setClockForTesting(nullptr);
    }
    void idleCycle() {
        // 34 ms is just over a thirtieth of a second, so the rate limit of the cycle lets each
        // call through.
        clock.advance(34);
        editor->idle();
    }
    // Applies a state document text the way a host restores a project.
    void restore(const std::string& text) {
        // The size includes the terminating zero, and the plug-in has to answer that it took the
        // same number of bytes.
        ASSERT_EQ(plug->setChunk(const_cast<char*>(text.c_str()), VstInt32(text.size() + 1), false),
                  VstInt32(text.size() + 1))
            << text;
    }
    // Fetches the state twice: once as a host would get it, only to see that it is not empty, then
    // with compression off so that the bytes are plain JSON to parse. The compression level stays
    // at 0 on this plug-in afterwards.
    JsonPtr state() {
        void* data = nullptr;
        const VstInt32 size = plug->getChunk(&data, false);
        EXPECT_GT(size, 0);
        plug->setCompressionLevel(0);
        const VstInt32 plain = plug->getChunk(&data, false);
        return parseJson(std::string_view(static_cast<const char*>(data), std::size_t(plain)));
    }
    std::vector<std::string> sizeWindowCalls() { return host.trace(audioMasterSizeWindow); }

    testsupport::IsolatedHome home;
    testsupport::FakeHost host;
    platform::TestClock clock{1000000};
    std::unique_ptr<TestPlug> plug;
    UiEditor* editor = nullptr;
};

// ---- UI settings -------------------------------------------------------------------------------

TEST(QorEdUiPreferences, ProToolsSettingSwapsTheModifierMasks) {
    UiProduct p;
    struct Case {
        const char* text;
        std::int32_t reset, fine, link;
    };
    // "On" and other texts alternate, so each case has to change all three masks left by the one
    // before. "Yes" counts as off: only "on", in any capitals, selects the ProTools masks.
    const Case cases[] = {
        {"On", kAlt, kControl, kShift},
        {"Off", kControl, kShift, kAlt},
        {"ON", kAlt, kControl, kShift},  // any capitals
        {"Yes", kControl, kShift, kAlt},
    };
    for (const Case& c : cases) {
        p.plug->settings().setString("ProTools Opt/Shift", c.text);
        p.editor->applyUiPreferences();
        EXPECT_EQ(defaultValueModifier.load(), c.reset) << c.text;
        EXPECT_EQ(fineModifier.load(), c.fine) << c.text;
        EXPECT_EQ(linkModifier.load(), c.link) << c.text;
    }
}

TEST(QorEdUiPreferences, WheelSensitivityFollowsItsTextAndMarksOnlyAChange) {
    UiProduct p;
    struct Case {
        const char* text;
        float wheel;
    };
    // The names match in any capitals, and a text that is none of them, such as "Other", gives the
    // same 0.1 as "Fine".
    const Case cases[] = {
        {"Broad", 4.0f}, {"Med", 1.0f},   {"Fine", 0.1f}, {"broad", 4.0f},
        {"MED", 1.0f},   {"Other", 0.1f}, {"", 1.0f},
    };
    for (const Case& c : cases) {
        p.plug->settings().setString("MouseWheel Sensitivity", c.text);
        p.editor->applyUiPreferences();
        EXPECT_FLOAT_EQ(p.editor->wheelSensitivity.load(), c.wheel) << c.text;
        // Applying the same settings again hands nothing new to the controls.
        p.editor->wheelDirty = false;
        // The text has not changed since the last call, so the flag cleared just before must stay
        // clear. Otherwise the controls would be given the wheel step again and lose one set on
        // them directly.
        p.editor->applyUiPreferences();
        EXPECT_FALSE(p.editor->wheelDirty.load()) << c.text;
    }
    // Starts from a known value with the flag clear, so that only the step from 0.1 to 4 can set
    // it.
    p.plug->settings().setString("MouseWheel Sensitivity", "Fine");
    p.editor->applyUiPreferences();
    p.editor->wheelDirty = false;
    p.plug->settings().setString("MouseWheel Sensitivity", "Broad");
    p.editor->applyUiPreferences();
    EXPECT_TRUE(p.editor->wheelDirty.load());
}

TEST(QorEdUiPreferences, HiddenPointerAndSliderTooltipsFollowTheirSettings) {
    UiProduct p;
    p.plug->settings().setString("Hide Mouse", "Off");
    p.plug->settings().setString("Slider Tooltips", "On");
    p.editor->applyUiPreferences();
    EXPECT_FALSE(p.editor->hideMouse.load());
    EXPECT_TRUE(p.editor->sliderTooltipsOn.load());

    // First the same setting again, which must not raise the flag, then a real change from "Off"
    // to "on", which must.
    p.editor->hideMouseDirty = false;
    p.editor->applyUiPreferences();
    EXPECT_FALSE(p.editor->hideMouseDirty.load());
    p.plug->settings().setString("Hide Mouse", "on");
    p.plug->settings().setString("Slider Tooltips", "Off");
    p.editor->applyUiPreferences();
    EXPECT_TRUE(p.editor->hideMouse.load());
    EXPECT_TRUE(p.editor->hideMouseDirty.load());
    EXPECT_FALSE(p.editor->sliderTooltipsOn.load());
}

// A plug-in object without a settings store: every setting is missing.
class NoSettingsPlug : public TestPlug {
public:
    using TestPlug::TestPlug;
    // The null has to be handled by the editor's constructor as well as by applyUiPreferences().
    GlobalPreferences* getGlobalPreferences() override { return nullptr; }
};

TEST(QorEdUiPreferences, MissingSettingsGiveTheDefaults) {
    UiProduct p;  // the temporary home and clock
    // The modifier masks are shared by the whole process. They are moved off their defaults
    // through the first editor, so the second one visibly has to put them back.
    p.plug->settings().setString("ProTools Opt/Shift", "On");
    p.editor->applyUiPreferences();
    ASSERT_EQ(defaultValueModifier.load(), kAlt);

    // Declared after p and therefore destroyed before it, while p's home and clock still exist.
    NoSettingsPlug plug(p.home.dir().file("other.json"));
    auto* editor = new UiEditor(&plug, testProductDescription());
    if (plug.getEditor() != editor) plug.setEditor(editor);
    // The fields start away from their defaults, so the checks below cannot pass just because
    // nothing was touched. The wheel goes from 4 back to 1, which is a change and raises its flag.
    editor->wheelSensitivity = 4.0f;
    editor->hideMouse = true;
    editor->sliderTooltipsOn = true;
    editor->applyUiPreferences();
    EXPECT_EQ(defaultValueModifier.load(), kControl);
    EXPECT_EQ(fineModifier.load(), kShift);
    EXPECT_EQ(linkModifier.load(), kAlt);
    EXPECT_FLOAT_EQ(editor->wheelSensitivity.load(), 1.0f);
    EXPECT_TRUE(editor->wheelDirty.load());
    EXPECT_FALSE(editor->hideMouse.load());
    EXPECT_FALSE(editor->sliderTooltipsOn.load());
}

// A plug-in object whose settings store comes after its editor was made.
class LateSettingsPlug : public TestPlug {
public:
    using TestPlug::TestPlug;
    // Acts like a missing store until the test sets ready, so the editor is built without settings
    // and meets them later.
    GlobalPreferences* getGlobalPreferences() override {
        return ready ? TestPlug::getGlobalPreferences() : nullptr;
    }
    bool ready = false;
};

TEST(QorEdUiPreferences, EverySettingGetsAPreferenceValueThatStaysInPlace) {
    UiProduct p;  // the temporary home and clock
    LateSettingsPlug plug(p.home.dir().file("other.json"));
    auto* editor = new UiEditor(&plug, testProductDescription());
    if (plug.getEditor() != editor) plug.setEditor(editor);
    EXPECT_EQ(editor->preferenceCount.load(), 0);
    // The array exists before there is a single setting. Its address is kept to show that later
    // calls fill it in place.
    const auto* cache = editor->preferenceCache.get();
    ASSERT_NE(cache, nullptr);

    plug.ready = true;
    editor->applyUiPreferences();
    const std::int32_t settings = plug.settings().getNumSettings();
    ASSERT_GT(settings, 0);
    EXPECT_EQ(editor->preferenceCount.load(), settings);
    // Other threads may hold on to the values: the settings never replace them.
    EXPECT_EQ(editor->preferenceCache.get(), cache);
    // A second pass must neither add the settings again nor move the array.
    editor->applyUiPreferences();
    EXPECT_EQ(editor->preferenceCache.get(), cache);
    EXPECT_EQ(editor->preferenceCount.load(), settings);
}

// ---- Window state in the state document --------------------------------------------------------

TEST(QorEdUiState, TheStateCarriesPageModeZoomStateAndFreeSize) {
    UiProduct p;
    // Four different values, so a field written under another's name would be noticed.
    p.editor->appliedUiMode = 3;
    p.editor->uiMode = 5;  // asked for but not laid out yet: the laid-out mode is written
    p.editor->zoomState = 2;
    p.editor->freeWidth = 1300;
    p.editor->freeHeight = 909;
    JsonPtr state = p.state();
    const cJSON* settings = jsonObjectMember(state.get(), "settings");
    ASSERT_TRUE(settings);
    std::vector<std::string> names;
    // cJSON chains the members of an object through next in document order, so this checks the
    // order of the names as well as their presence.
    for (const cJSON* m = settings->child; m; m = m->next) names.push_back(m->string);
    EXPECT_EQ(names, (std::vector<std::string>{"uimode", "zoomState", "freeWidth", "freeHeight"}));
    EXPECT_EQ(printJson(settings, false),
              R"({"uimode":3,"zoomState":2,"freeWidth":1300,"freeHeight":909})");

    // Another instance restoring it takes every field.
    UiProduct q;
    // Building q made its clock the process's test clock, so p's idle cycle should not be driven
    // from here on.
    q.restore(printJson(state.get(), false));
    EXPECT_EQ(q.editor->uiMode.load(), 3);
    EXPECT_EQ(q.editor->zoomState.load(), 2);
    EXPECT_EQ(q.editor->freeWidth.load(), 1300);
    EXPECT_EQ(q.editor->freeHeight.load(), 909);
    EXPECT_TRUE(q.editor->layoutDirty.load());

    // A null document has to be accepted by both directions without a crash.
    p.editor->writeUiState(nullptr);
    p.editor->readUiState(nullptr);
}

// Only the width is in the document: 1480 / 1184 gives a zoom of 1.25, and the height follows as
// 828 * 1.25 = 1035. The restore itself only sets fields and the dirty flag; the idle cycles
// resize the frame and tell the host.
TEST(QorEdUiState, AHostRestoreBringsBackTheWindowSize) {
    UiProduct p;
    ASSERT_TRUE(p.editor->open(nullptr));
    p.idleCycle();
    p.restore(R"({"settings": {"uimode": 2, "freeWidth": 1480}})");
    EXPECT_EQ(p.editor->uiMode.load(), 2);
    EXPECT_FLOAT_EQ(p.editor->userZoom.load(), 1.25f);
    EXPECT_TRUE(p.editor->layoutDirty.load());
    // The GDI frame does not limit the zoom at the relayout.
    p.idleCycle();
    p.idleCycle();
    ERect* r = nullptr;
    ASSERT_TRUE(p.editor->getRect(&r));
    EXPECT_EQ(r->right - r->left, 1480);
    EXPECT_EQ(r->bottom - r->top, 1035);
    EXPECT_EQ(p.editor->appliedUiMode, 2);
    ASSERT_NE(p.editor->getFrame(), nullptr);
    EXPECT_EQ(p.editor->getFrame()->getViewSize().getWidth(), 1480);
    EXPECT_EQ(p.editor->getFrame()->getViewSize().getHeight(), 1035);
    ASSERT_FALSE(p.sizeWindowCalls().empty());
    EXPECT_EQ(p.sizeWindowCalls().back(), "sizeWindow 1480 1035");
}

TEST(QorEdUiState, APresetKeepsTheWindowSizeButTakesThePageMode) {
    UiProduct p;
    p.editor->freeWidth = 1300;
    p.editor->freeHeight = 909;
    p.editor->userZoom = 1.1f;
    // This flag is what makes the same document count as a preset. With it set, the size members
    // are skipped although they are valid and differ from the current 1300 x 909.
    p.editor->applyingState = true;
    p.restore(R"({"settings": {"uimode": 2, "freeWidth": 1480, "freeHeight": 1035}})");
    EXPECT_EQ(p.editor->uiMode.load(), 2);
    EXPECT_EQ(p.editor->freeWidth.load(), 1300);
    EXPECT_EQ(p.editor->freeHeight.load(), 909);
    EXPECT_FLOAT_EQ(p.editor->userZoom.load(), 1.1f);
}

TEST(QorEdUiState, AStateWithoutSettingsChangesNothing) {
    UiProduct p;
    for (const char* text : {R"({"other": 1})", R"({"settings": 5})", R"({"settings": "x"})",
                             R"({"settings": [1480]})"}) {
        // Cleared for each text, so a flag left by the construction or an earlier case cannot hide
        // a relayout. The texts have no settings member, or one that is a number, a string or an
        // array instead of an object.
        p.editor->layoutDirty = false;
        p.restore(text);
        EXPECT_FALSE(p.editor->layoutDirty.load()) << text;
        EXPECT_EQ(p.editor->freeWidth.load(), 1184) << text;
        EXPECT_FLOAT_EQ(p.editor->userZoom.load(), 1.0f) << text;
    }
}

TEST(QorEdUiState, HostileMembersKeepTheirFields) {
    struct Case {
        const char* settings;
        std::int32_t uiMode, zoomState, freeWidth, freeHeight;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // Sizes count from 1 to 32767; outside that range, or with a value that is no number, the
    // field keeps its default. Mode and zoom state take any number that fits 32 bits, so -5 is
    // kept but 2147483648 is not. Fractions are cut off (4.75 gives 4), and names match in any
    // capitals.
    const Case cases[] = {
        {R"({"uimode": "2", "freeWidth": "1480"})", 0, 0, 1184, 828},
        {R"({"uimode": -5, "freeWidth": -5, "freeHeight": 0})", -5, 0, 1184, 828},
        {R"({"uimode": 1e308, "zoomState": -1e308, "freeWidth": 1e308})", 0, 0, 1184, 828},
        {R"({"freeWidth": 70000, "freeHeight": 32768})", 0, 0, 1184, 828},
        {R"({"freeWidth": 32767, "freeHeight": 1})", 0, 0, 32767, 1},
        {R"({"uimode": 2147483647, "zoomState": 2147483648})", kMax, 0, 1184, 828},
        {R"({"uimode": {"uimode": 2}, "freeWidth": [1480], "freeHeight": true})", 0, 0, 1184, 828},
        {R"({"freeWidth": null, "zoomState": 1e999})", 0, 0, 1184, 828},
        {R"({"UIMODE": 4.75, "FreeWIDTH": 1300.5, "zoomstate": 1})", 4, 1, 1300, 828},
        // The first member of a name counts.
        {R"({"uimode": 1, "uimode": 3})", 1, 0, 1184, 828},
    };
    for (const Case& c : cases) {
        UiProduct p;
        p.restore(std::string(R"({"Settings": )") + c.settings + "}");
        EXPECT_EQ(p.editor->uiMode.load(), c.uiMode) << c.settings;
        EXPECT_EQ(p.editor->zoomState.load(), c.zoomState) << c.settings;
        EXPECT_EQ(p.editor->freeWidth.load(), c.freeWidth) << c.settings;
        EXPECT_EQ(p.editor->freeHeight.load(), c.freeHeight) << c.settings;
        // Whatever the state held, the window fits the sizes the host is told.
        const float zoom = p.editor->userZoom.load();
        // The zoom is derived from the restored width, so the widest case gives 32767 / 1184,
        // about 27.7. The height is checked with 876, the layout's 828 plus the 48 of the help
        // bar, because that is the tallest window at this zoom.
        EXPECT_TRUE(std::isfinite(zoom)) << c.settings;
        EXPECT_LE(zoom * 1184.0f, 32767.0f) << c.settings;
        EXPECT_LE(zoom * 876.0f, 32767.0f) << c.settings;
    }
}

// ---- Zoom on a scripted window system ----------------------------------------------------------

class QorEdZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The editor's open calls this factory, and monitors is read at that moment. A test that
        // wants other monitors has to assign them before openAt().
        platform::setConnectionFactory([this]() -> std::unique_ptr<platform::WindowConnection> {
            auto c = std::make_unique<platform::ScriptedConnection>();
            c->setMonitors(monitors);
            // A plain pointer kept on the side: ownership goes to the caller with the return, so
            // it is valid only while that caller keeps the connection.
            connection = c.get();
            return c;
        });
    }
    // The factory captures this fixture, so it must not stay installed after the test.
    void TearDown() override { platform::setConnectionFactory({}); }

    // Opens the editor in a top-level window at (x, y) on the screen.
    void openAt(int x, int y) {
        parent.x = x;
        parent.y = y;
        ASSERT_TRUE(p.editor->open(&parent));
        ASSERT_NE(p.editor->getFrame(), nullptr);
        ASSERT_NE(p.editor->getFrame()->getWindow(), nullptr);
        // Runs the first layout, so that sizes read afterwards are settled.
        p.idleCycle();
    }
    // Drags the grip: the pointer at (x, y) on the screen, then the grip's resize.
    void dragGripTo(int x, int y) {
        // The pointer has to be moved first, because freeResize() takes no position and looks it
        // up itself.
        connection->setPointer(x, y, kLButton);
        p.editor->freeResize();
    }
    std::pair<int, int> windowSize() {
        ERect* r = nullptr;
        p.editor->getRect(&r);
        return {r->right - r->left, r->bottom - r->top};
    }

    UiProduct p;
    std::vector<platform::WindowRect> monitors{{0, 0, 1920, 1080}};
    platform::WindowParent parent;
    // Null until an open has called the factory, so openAt() must come before dragGripTo().
    platform::ScriptedConnection* connection = nullptr;
};

TEST_F(QorEdZoomTest, TheZoomStaysWithinTheMonitorAndAboveOne) {
    openAt(100, 50);
    const CRect monitor = p.editor->getMonitorRect(p.editor->getFrame());
    EXPECT_EQ(monitor, CRect(0, 0, 1920, 1080));

    struct Case {
        float zoom, answer;
    };
    const float limit = 980.0f / 828.0f;  // min(1820 / 1184, 980 / 828)
    // Of the two ratios 1820 / 1184, about 1.54, and 980 / 828, about 1.18, the smaller one is the
    // ceiling. 1.18 lies just under it and passes unchanged, 2 is cut down to it, and 0.5 and -3
    // are raised to 1.
    for (const Case& c : {Case{2.0f, limit}, Case{1.1f, 1.1f}, Case{0.5f, 1.0f}, Case{-3.0f, 1.0f},
                          Case{1.18f, 1.18f}}) {
        p.editor->userZoom = c.zoom;
        // clampZoom() both answers the corrected zoom and stores it in userZoom, which the next
        // check relies on.
        EXPECT_FLOAT_EQ(p.editor->clampZoom(), c.answer) << c.zoom;
        EXPECT_FLOAT_EQ(p.editor->userZoom.load(), c.answer) << c.zoom;
    }
    EXPECT_NEAR(limit, 1.1836f, 0.0001f);
}

TEST_F(QorEdZoomTest, AMonitorTooSmallForTheLayoutKeepsZoomOne) {
    // The width allows only (1200 - 100) / 1184, about 0.93. The lower bound of 1 wins over the
    // monitor's limit, so the window may be larger than the limit asks for.
    monitors = {{0, 0, 1200, 1600}};
    openAt(0, 0);
    p.editor->userZoom = 1.4f;
    EXPECT_FLOAT_EQ(p.editor->clampZoom(), 1.0f);
    EXPECT_FLOAT_EQ(p.editor->userZoom.load(), 1.0f);
}

TEST_F(QorEdZoomTest, TheMonitorUnderTheWindowsCentreCounts) {
    monitors = {{0, 0, 1280, 1024}, {1280, 0, 2560, 1440}};
    openAt(1300, 100);  // centre at about (1892, 514): on the second monitor
    // The answer gives the monitor's size from a zero origin, not its place at x = 1280.
    EXPECT_EQ(p.editor->getMonitorRect(p.editor->getFrame()), CRect(0, 0, 2560, 1440));
    p.editor->userZoom = 5.0f;
    // The height decides again: 1340 / 828 is about 1.62, while 2460 / 1184 would allow about
    // 2.08.
    EXPECT_FLOAT_EQ(p.editor->clampZoom(), 1340.0f / 828.0f);
}

TEST_F(QorEdZoomTest, AnEmptyMonitorLeavesTheZoomButAnswersAtLeastOne) {
    monitors = {{0, 0, 0, 0}};
    openAt(0, 0);
    EXPECT_EQ(p.editor->getMonitorRect(p.editor->getFrame()), CRect());
    for (const float zoom : {0.5f, 3.0f}) {
        p.editor->userZoom = zoom;
        // With no monitor size there is no upper limit, so 3 passes. For 0.5 the answer is 1 but
        // userZoom stays at 0.5, unlike on a real monitor, where the answer is stored.
        EXPECT_FLOAT_EQ(p.editor->clampZoom(), std::max(zoom, 1.0f));
        EXPECT_FLOAT_EQ(p.editor->userZoom.load(), zoom);
    }
}

TEST_F(QorEdZoomTest, DraggingTheGripSizesTheWindowInProportion) {
    // With the window's left edge at 0, the pointer's x is directly the width asked for. The
    // height comes from the width alone; the y of 400 plays no part.
    openAt(0, 0);
    struct Case {
        int x;
        int width, height;
    };
    const Case cases[] = {
        {900, 1184, 828},   // never below the layout's size
        {1300, 1300, 909},  // 1300 / 1184 of 828
        {1500, 1401, 980},  // the monitor's limit
        {-40, 1184, 828},
    };
    for (const Case& c : cases) {
        // Counted before each drag: one drag and one cycle make exactly one call to the host, even
        // where the size ends up at the layout's own.
        const std::size_t calls = p.sizeWindowCalls().size();
        dragGripTo(c.x, 400);
        EXPECT_TRUE(p.editor->sizeDirty.load()) << c.x;
        EXPECT_EQ(p.editor->freeWidth.load(), c.width) << c.x;
        p.idleCycle();
        EXPECT_EQ(windowSize(), std::make_pair(c.width, c.height)) << c.x;
        EXPECT_EQ(p.editor->getFrame()->getViewSize().getWidth(), c.width) << c.x;
        EXPECT_EQ(p.editor->getFrame()->getViewSize().getHeight(), c.height) << c.x;
        ASSERT_EQ(p.sizeWindowCalls().size(), calls + 1) << c.x;
        EXPECT_EQ(p.sizeWindowCalls().back(),
                  "sizeWindow " + std::to_string(c.width) + " " + std::to_string(c.height));
    }
}

TEST_F(QorEdZoomTest, TheHelpBarIsAddedToTheHeightTheGripGives) {
    openAt(0, 0);
    // Set before the drag, because the grip works out the height with the help bar in it: 1300 /
    // 1184 * 876 is 961.8, cut to 961.
    p.editor->helpBarShown = true;
    dragGripTo(1300, 400);
    p.idleCycle();
    EXPECT_EQ(windowSize(), std::make_pair(1300, 961));  // 1300 / 1184 of 876
}

TEST_F(QorEdZoomTest, WithoutAMonitorSizeTheGripStillKeepsTheWindowSane) {
    monitors = {{0, 0, 0, 0}};
    openAt(0, 0);
    // A pointer left of the window would give a negative width; even without a monitor limit the
    // zoom stops at 1.
    dragGripTo(-500, 10);
    p.idleCycle();
    EXPECT_EQ(windowSize(), std::make_pair(1184, 828));
    EXPECT_FLOAT_EQ(p.editor->userZoom.load(), 1.0f);

    // At the edge of the largest screen: the window still fits the 16-bit sizes the host is told.
    dragGripTo(32767, 10);
    // Read without an idle cycle in between: freeResize() itself writes the rectangle. 32767 is
    // the largest value a signed 16-bit side can hold, so one more pixel would turn negative.
    EXPECT_EQ(p.editor->rect.right, 32767);
    EXPECT_EQ(p.editor->rect.bottom, 22914);  // 32767 / 1184 of 828, truncated
    EXPECT_EQ(p.editor->freeWidth.load(), 32767);
}

TEST_F(QorEdZoomTest, TheGdiFrameHasNoZoomOfItsOwn) {
    EXPECT_FLOAT_EQ(p.editor->getZoom(), 1.0f);  // no frame
    openAt(0, 0);
    EXPECT_FLOAT_EQ(p.editor->getZoom(), 1.0f);
    const auto before = windowSize();
    // Both are set to recognisable values first, so that any effect of setZoom() on the user's
    // zoom or the size flag would be seen.
    p.editor->userZoom = 1.1f;
    p.editor->sizeDirty = false;
    p.editor->setZoom(2.0f);
    EXPECT_FLOAT_EQ(p.editor->getZoom(), 1.0f);
    EXPECT_FALSE(p.editor->sizeDirty.load());
    EXPECT_FLOAT_EQ(p.editor->userZoom.load(), 1.1f);
    EXPECT_EQ(windowSize(), before);
}

// Covers both ways to have no window: no frame at all, and a frame opened without a parent. Each
// gives an empty rectangle, which leaves the zoom without an upper limit but still answers at
// least 1.
TEST(QorEdZoom, AFrameWithoutAWindowHasNoMonitor) {
    UiProduct p;
    EXPECT_EQ(p.editor->getMonitorRect(nullptr), CRect());
    ASSERT_TRUE(p.editor->open(nullptr));
    EXPECT_EQ(p.editor->getMonitorRect(p.editor->getFrame()), CRect());
    p.editor->userZoom = 0.25f;
    EXPECT_FLOAT_EQ(p.editor->clampZoom(), 1.0f);
    // The grip of an offscreen frame: the window keeps the layout's size.
    p.editor->freeResize();
    p.idleCycle();
    ERect* r = nullptr;
    p.editor->getRect(&r);
    EXPECT_EQ(r->right - r->left, 1184);
    EXPECT_EQ(r->bottom - r->top, 828);
}

}  // namespace
}  // namespace qoredtest
