// The framework editor's OpenGL branches without a display: an OpenGL frame made without a
// window (no render view, but its scales) stands in for the one GLX would give. Which mode an
// open ends in, the host's content scale, the relayout's zoom limit and the idle cycle left to
// the render thread.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestProduct.h"
#include "editor/CGFrame.h"
#include "editor/EditorGlobals.h"
#include "editor/OGLFrame.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CFrame.h"

namespace qoredtest {
namespace {

// Runs one editor on two kinds of frame, chosen by the factory hook installed before the editor is
// built. The tests call doIdleStuff() themselves in the role of the render thread, and idleCycle()
// in the role of the host's GUI idle, so both sides run in a fixed order on one thread. A change
// of layout or scale first sets a dirty flag; the next cycle applies it and the host hears the new
// size. Hooks and clock are globals that GlProduct installs and clears again.
CFrame* windowlessOglFrame(VGEditor* editor, const CRect& r, void*, bool flag) {
    return new OGLFrame(r, nullptr, editor, flag, editor, 0);
}
// The counterpart that passes the parent on and makes the ordinary frame, for which the editor has
// to stay out of OpenGL mode.
CFrame* kitFrame(VGEditor* editor, const CRect& r, void* parent, bool flag) {
    return new CGFrame(r, parent, editor, flag, editor);
}

// The test editor on a monitor of a size the test chooses.
class GlEditor : public TestEditor {
public:
    using TestEditor::TestEditor;
    // Replaces the lookup through the frame's window, which the windowless frame does not have.
    CRect getMonitorRect(CFrame*) override { return monitor; }
    // Empty unless a test sets it; set it before the relayout that is to use it.
    CRect monitor;
};

struct GlProduct {
    // Hooks and clock are in place before the plug-in and editor exist, so nothing is built with
    // the default factory or the real time. The editor is registered only if its constructor has
    // not already done that.
    explicit GlProduct(FrameFactoryHook factory) {
        setOpenGLHooks(factory, nullptr);
        platform::setClockForTesting(&clock);
        plug = std::make_unique<TestPlug>(home.dir().file("defaults/QorEdTest.json"));
        host.attach(plug->getAeffect());
        editor = new GlEditor(plug.get(), testProductDescription());
        if (plug->getEditor() != editor) plug->setEditor(editor);
    }
    // The plug-in goes first, while clock, hooks and home still exist. The two hook variables are
    // cleared as well, so the next test does not inherit them.
    ~GlProduct() {
        plug.reset();
        platform::setClockForTesting(nullptr);
        setOpenGLHooks(nullptr, nullptr);
        frameFactoryHook.store(nullptr);
        bitmapDrawHook.store(nullptr);
    }
    bool open() {
        editor->buildViews = [](TestEditor& e, CFrame& frame) {
            frame.addView(new CControl(CRect(10, 40, 30, 60), &e, kSwitch));
        };
        return editor->open(nullptr);
    }
    void idleCycle() {
        // 34 ms is just over a thirtieth of a second (33.3 ms), so a cycle limited to thirty a
        // second is due on each call.
        clock.advance(34);
        editor->idle();
    }
    // Null when the open ended with the kit frame.
    OGLFrame* glFrame() const { return dynamic_cast<OGLFrame*>(editor->getFrame()); }
    std::vector<std::string> sizeWindowCalls() { return host.trace(audioMasterSizeWindow); }

    testsupport::IsolatedHome home;
    testsupport::FakeHost host;
    platform::TestClock clock{1000000};
    std::unique_ptr<TestPlug> plug;
    GlEditor* editor = nullptr;
};

TEST(QorEdOpenGL, TheModeFollowsTheFrameTheFactoryMade) {
    struct Case {
        FrameFactoryHook factory;
        bool openGL;
    };
    for (const Case& c : {Case{&windowlessOglFrame, true}, Case{&kitFrame, false}}) {
        GlProduct p(c.factory);
        ASSERT_TRUE(p.open());
        EXPECT_EQ(p.editor->openGLMode, c.openGL);
        EXPECT_EQ(p.glFrame() != nullptr, c.openGL);
    }
}

TEST(QorEdOpenGL, TheHostsContentScaleSizesTheOpenGLFrameAndItsHostWindow) {
    GlProduct p(&windowlessOglFrame);
    ASSERT_TRUE(p.open());
    OGLFrame* frame = p.glFrame();
    ASSERT_NE(frame, nullptr);
    p.editor->doIdleStuff();  // the render thread's cycle: the first layout
    p.idleCycle();
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 1184, 828));

    // setZoom() changes the scales at once but only marks the size as dirty; the window follows at
    // the next idle cycle, with 1184 * 1.5 = 1776 and 828 * 1.5 = 1242.
    p.editor->setZoom(1.5f);
    EXPECT_FLOAT_EQ(frame->getFrameContentScale(), 1.5f);
    EXPECT_FLOAT_EQ(frame->getInverseScale(), 1.0f / 1.5f);
    EXPECT_FLOAT_EQ(p.editor->getZoom(), 1.5f);
    EXPECT_TRUE(p.editor->sizeDirty.load());
    p.idleCycle();
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 1776, 1242));
    ERect* r = nullptr;
    p.editor->getRect(&r);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->right - r->left, 1776);
    EXPECT_EQ(r->bottom - r->top, 1242);
    ASSERT_FALSE(p.sizeWindowCalls().empty());
    EXPECT_EQ(p.sizeWindowCalls().back(), "sizeWindow 1776 1242");

    // Nonsense from a host changes nothing.
    p.editor->sizeDirty = false;
    // Zero, a negative and infinity are refused. The flag was cleared just before, so accepting
    // one of them would show.
    for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::infinity()}) p.editor->setZoom(bad);
    EXPECT_FALSE(p.editor->sizeDirty.load());
    EXPECT_FLOAT_EQ(p.editor->getZoom(), 1.5f);
}

TEST(QorEdOpenGL, TheKitFrameIgnoresTheContentScale) {
    GlProduct p(&kitFrame);
    ASSERT_TRUE(p.open());
    // Both cycles run first so that the opening layout is done and the flag checked below can only
    // come from setZoom().
    p.editor->doIdleStuff();
    p.idleCycle();
    p.editor->setZoom(1.5f);
    EXPECT_FALSE(p.editor->sizeDirty.load());
    EXPECT_FLOAT_EQ(p.editor->getZoom(), 1.0f);
}

TEST(QorEdOpenGL, TheRelayoutKeepsTheOpenGLZoomWithinTheMonitor) {
    // The relayout leaves 100 pixels of the monitor free in each direction: 1820 / 1184 is about
    // 1.54 and 980 / 828 about 1.18, so the height decides. The free width is the zoomed 1184,
    // truncated: 1401.3 gives 1401 and 1302.4 gives 1302. A zoom of 0.5 is raised to 1.
    const float limit = 980.0f / 828.0f;  // a 1920 x 1080 monitor
    struct Case {
        float userZoom;
        float frameZoom;
        int width;
    };
    for (const Case& c :
         {Case{1.5f, limit, 1401}, Case{1.1f, 1.1f, 1302}, Case{0.5f, 1.0f, 1184}}) {
        GlProduct p(&windowlessOglFrame);
        p.editor->monitor = CRect(0, 0, 1920, 1080);
        ASSERT_TRUE(p.open());
        p.editor->userZoom = c.userZoom;
        // The new zoom is only looked at by a relayout, so one is asked for here.
        p.editor->layoutDirty = true;
        p.editor->doIdleStuff();
        EXPECT_FLOAT_EQ(p.glFrame()->getZoom(), c.frameZoom) << c.userZoom;
        EXPECT_FLOAT_EQ(p.glFrame()->getFrameScale(), c.frameZoom) << c.userZoom;
        EXPECT_FLOAT_EQ(p.glFrame()->getInverseScale(), 1.0f / c.frameZoom) << c.userZoom;
        EXPECT_EQ(p.editor->freeWidth.load(), c.width) << c.userZoom;
    }
}

TEST(QorEdOpenGL, TheGuiIdleLeavesTheValueCycleToTheRenderThread) {
    GlProduct p(&windowlessOglFrame);
    ASSERT_TRUE(p.open());
    // The first cycle shows values of its own; they are run and cleared so that only kSwitch can
    // appear afterwards.
    p.editor->doIdleStuff();
    p.editor->clearShown();
    p.editor->setParameter(kSwitch, 1.0f);
    // 68 ms pass here, enough for two cycles at the kit frame's rate, yet the value has to stay
    // waiting in the cache.
    p.idleCycle();
    p.idleCycle();
    EXPECT_TRUE(p.editor->shown().empty());
    p.clock.advance(1);  // the render thread's rate: one cycle per millisecond tick
    p.editor->doIdleStuff();
    EXPECT_EQ(p.editor->shown(), (std::vector<std::pair<std::int32_t, float>>{{kSwitch, 1.0f}}));
}

}  // namespace
}  // namespace qoredtest
