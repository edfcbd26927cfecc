// The OpenGL frame on the test run's X display with Mesa's software renderer: the framework
// editor in a real host window drawn by the render thread. The display's Xft.dpi scales the
// window and the input; the render thread runs the editor's value cycle; removeAll and the
// destructor stop the thread before any view goes; the text-entry overlay; the fallback to the
// kit-drawn frame when GL cannot start; and a picture of the editor the GL frame drew (read back
// before the swap, written as a PNG into $QV_LOG_DIR).

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TestProduct.h"
#include "editor/CDIB.h"
#include "editor/CGFrame.h"
#include "editor/OGLFrame.h"
#include "editor/PngWriter.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COnOffButton.h"
#include "kit/gui/CTextEdit.h"
#include "kit/gui/CTextLabel.h"
#include "platform/Resources.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "support/GlFrameCapture.h"
#include "support/HostWindow.h"
#include "support/XTestSupport.h"
#include "support/XftDpi.h"

// Open Sans, embedded for these tests: the frame draws its texts and entry overlay with it.
const platform::ResourceTable& fontTestResources();

namespace qoredtest {
namespace {

constexpr int kHostX = 30;
constexpr int kHostY = 30;

// The pixel's bytes (blue, green, red, alpha).
const std::uint8_t* pixelAt(CDIB& image, int x, int y) {
    return image.getPixels() + (std::size_t(y) * image.getWidth() + x) * 4;
}

std::string logDir() {
    const char* dir = std::getenv("QV_LOG_DIR");
    return dir && *dir ? dir : ".";
}

// A host window on the display and the GUI thread's loop.
class GlFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
        platform::setModuleResources(&::fontTestResources());
        platform::setConnectionFactory(nullptr);
        opened = xtest::openHostWindow({kHostX, kHostY, 1184, 828}, "OpenGL frame host");
        ASSERT_NE(hostWindow, nullptr);
        parent.window = hostWindow->id();
        parent.loop = &loop;
        picture.watch(hostWindow->id());
    }
    void TearDown() override {
        picture.writeIfFailed();
        platform::setModuleResources(nullptr);
    }

    // One round of the GUI thread: the frame's and the host's events, the editor's GUI idle.
    void pump(const std::function<void()>& idle = {}) {
        loop.runOnce(20);
        host->dispatch();
        if (idle) idle();
    }
    bool pumpUntil(const std::function<bool()>& done, const std::function<void()>& idle = {}) {
        return xtest::waitUntil(done, [&] { pump(idle); });
    }

    xtest::HostWindow opened;
    std::unique_ptr<platform::WindowConnection>& host = opened.connection;
    std::unique_ptr<platform::Window>& hostWindow = opened.window;
    platform::EventLoop loop;
    platform::WindowParent parent;
    xtest::FailurePicture picture;
};

// Closes the editor before the product (and the test editor's members) goes: the render thread
// calls into the editor until the frame is gone.
struct ClosingProduct : TestProduct {
    using TestProduct::TestProduct;
    ~ClosingProduct() {
        if (editor) editor->close();
    }
};

// A control that records the point of each press (its parent's coordinates).
class PressProbe : public CControl {
public:
    explicit PressProbe(const CRect& r) : CControl(r, nullptr, -1) {}
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t&) override {
        std::lock_guard guard(lock_);
        presses_.push_back(where);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    std::vector<CPoint> presses() {
        std::lock_guard guard(lock_);
        return presses_;
    }

private:
    std::mutex lock_;
    std::vector<CPoint> presses_;
};

TEST_F(GlFrameTest, At144DpiTheWindowIsOneAndAHalfTimesLargerAndAClickLandsInLayoutUnits) {
    xtest::XftDpi dpi(144);
    ClosingProduct product;
    PressProbe* probe = nullptr;
    product.editor->buildViews = [&](TestEditor&, CFrame& frame) {
        probe = new PressProbe(CRect(90, 190, 110, 210));
        frame.addView(probe);
    };
    ASSERT_TRUE(product.editor->open(&parent));
    auto* frame = dynamic_cast<OGLFrame*>(product.editor->getFrame());
    if (!frame) GTEST_SKIP() << "no OpenGL frame on this display (GLX 1.3 and GL 2 needed)";
    ASSERT_NE(frame->getRenderView(), nullptr);
    EXPECT_TRUE(product.editor->openGLMode);

    // The render thread reads the scale, the frame hands it to the editor, and the GUI idle
    // resizes frame and window.
    const auto windowIs = [&](int w, int h) {
        const platform::WindowRect r = frame->getWindow()->screenRect();
        return r.width == w && r.height == h;
    };
    ASSERT_TRUE(pumpUntil([&] { return windowIs(1776, 1242); }, [&] { product.idleCycle(); }))
        << frame->getWindow()->screenRect().width;
    EXPECT_FLOAT_EQ(frame->getFrameContentScale(), 1.5f);
    EXPECT_FLOAT_EQ(frame->getFrameBaseScale(), 1.0f);
    EXPECT_FLOAT_EQ(frame->getFrameScale(), 1.0f);
    EXPECT_FLOAT_EQ(product.editor->getZoom(), 1.5f);
    EXPECT_EQ(frame->getRenderView()->getViewSize(), CRect(0, 0, 1776, 1242));
    ERect* r = nullptr;
    product.editor->getRect(&r);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->right, 1776);

    // A real click at window pixel (150, 300).
    const std::string x = std::to_string(kHostX + 150);
    const std::string y = std::to_string(kHostY + 300);
    bool clicked = true;
    xtest::waitUntil([&] { return !probe->presses().empty() || !clicked; },
                     [&] {
                         clicked = xtest::xdotool({"mousemove", x, y, "click", "1"});
                         pumpUntil([&] { return !probe->presses().empty(); });
                     });
    ASSERT_TRUE(clicked);
    ASSERT_FALSE(probe->presses().empty());
    EXPECT_EQ(probe->presses().front(), CPoint(100, 200));
}

TEST_F(GlFrameTest, TheRenderThreadRunsTheValueCycleWithoutTheGuiIdle) {
    ClosingProduct product;
    product.editor->buildViews = [&](TestEditor& e, CFrame& frame) {
        frame.addView(new CControl(CRect(10, 40, 30, 60), &e, kSwitch));
    };
    ASSERT_TRUE(product.editor->open(&parent));
    if (!dynamic_cast<OGLFrame*>(product.editor->getFrame()))
        GTEST_SKIP() << "no OpenGL frame on this display";
    // Only the clock moves on this thread (the cycle runs once per millisecond tick).
    const auto tick = [&] { product.clock.advance(1); };
    const auto wasShown = [&](float value) {
        const auto shown = product.editor->shown();
        return std::find(shown.begin(), shown.end(),
                         std::make_pair(std::int32_t(kSwitch), value)) != shown.end();
    };
    // The first layout puts every device value through the cache; the flush shows them.
    ASSERT_TRUE(pumpUntil([&] { return wasShown(0.0f); }, tick));
    product.editor->setParameter(kSwitch, 1.0f);
    EXPECT_TRUE(pumpUntil([&] { return wasShown(1.0f); }, tick));
}

// A view that notes, when it leaves the tree and when it goes, whether the render thread still
// runs, and counts the frames that drew it. Each of its frames asks for the next, so frames
// keep coming while it is in the tree.
class ThreadProbe : public CView {
public:
    ThreadProbe(const CRect& r, OGLRender* render, std::vector<std::string>& log)
        : CView(r), render_(render), log_(log) {}
    ~ThreadProbe() override { note("deleted"); }
    void draw(CDrawContext*) override {
        ++draws;
        render_->requestFrame();
    }
    bool removed(CView* parent) override {
        note("removed");
        return CView::removed(parent);
    }
    std::atomic<int> draws{0};

private:
    void note(const char* what) {
        log_.push_back(std::string(what) + (render_->hasRenderThread() ? " while drawing" : ""));
    }
    OGLRender* render_;
    std::vector<std::string>& log_;
};

TEST_F(GlFrameTest, RemoveAllAndTheDestructorStopTheRenderThreadBeforeAnyViewGoes) {
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<OGLFrame>&)> end;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"removeAll", [](auto& f) { f->removeAll(true); }, {"removed", "deleted"}},
        {"removeAll without forget", [](auto& f) { f->removeAll(false); }, {"removed"}},
        {"destructor", [](auto& f) { f.reset(); }, {"removed", "deleted"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame =
            std::make_unique<OGLFrame>(CRect(0, 0, 300, 200), &parent, nullptr, false, nullptr, 0);
        OGLRender* render = frame->getRenderView();
        if (!render) GTEST_SKIP() << "no OpenGL frame on this display";
        std::vector<std::string> log;
        auto* probe = new ThreadProbe(CRect(10, 10, 50, 50), render, log);
        {
            std::lock_guard guard(frame->getViewLock());
            frame->addView(probe);
        }
        ASSERT_TRUE(pumpUntil([&] { return probe->draws.load() > 1; }));
        c.end(frame);
        EXPECT_EQ(log, c.expected);
        if (frame) {
            EXPECT_EQ(frame->getRenderView(), nullptr);
        }
        if (c.expected.size() == 1) delete probe;
    }
}

std::atomic<std::int64_t> testSeconds{0};
std::int64_t readTestSeconds() {
    return testSeconds.load();
}

TEST_F(GlFrameTest, TheOverlayOfAnEmptyFieldShowsOnlyTheCaretAtTheCentreOnOddSeconds) {
    xtest::XftDpi dpi(std::nullopt);  // one pixel a layout unit
    testsupport::GlFrameCapture capture;
    OGLFrame::setSecondsClockForTesting(&readTestSeconds);
    struct ClockReset {
        ~ClockReset() { OGLFrame::setSecondsClockForTesting(nullptr); }
    } reset;
    auto frame =
        std::make_unique<OGLFrame>(CRect(0, 0, 300, 200), &parent, nullptr, false, nullptr, 0);
    if (!frame->getRenderView()) GTEST_SKIP() << "no OpenGL frame on this display";
    const CRect box(100, 100, 200, 130);
    auto* edit = new CTextEdit(box, nullptr, 1, "");
    {
        std::lock_guard guard(frame->getViewLock());
        frame->addView(edit);
        frame->setFocusView(edit);
    }
    ASSERT_TRUE(edit->isEntryFieldOpen());

    // The white pixels strictly inside the box's white frame, of a frame drawn at this second.
    const auto insideWhite = [&](std::int64_t second) {
        testSeconds = second;
        EXPECT_TRUE(pumpUntil(testsupport::renderSettled(*frame->getRenderView())));
        std::vector<CPoint> white;
        std::unique_ptr<CDIB> picture = capture.picture();
        if (!picture) return white;
        for (int y = int(box.top) + 2; y < int(box.bottom) - 2; ++y)
            for (int x = int(box.left) + 2; x < int(box.right) - 2; ++x) {
                const std::uint8_t* p = pixelAt(*picture, x, y);
                if (p[0] > 128 && p[1] > 128 && p[2] > 128) white.push_back(CPoint(x, y));
            }
        return white;
    };
    for (const std::int64_t second : {1, 3}) {
        const std::vector<CPoint> caret = insideWhite(second);
        EXPECT_GE(caret.size(), 12u) << second;
        for (const CPoint& p : caret) EXPECT_NEAR(p.x, 150.0f, 1.0f) << p.y;
    }
    for (const std::int64_t second : {0, 2}) EXPECT_TRUE(insideWhite(second).empty()) << second;
    EXPECT_FALSE(CTextEdit::entryFieldDrawsItself());
    frame.reset();
    EXPECT_TRUE(CTextEdit::entryFieldDrawsItself());
}

// A rectangle of one colour.
class ColourField : public CView {
public:
    ColourField(const CRect& r, const CColor& colour) : CView(r), colour_(colour) {}
    void draw(CDrawContext* context) override {
        context->setFillColor(colour_);
        context->drawRect(size, kDrawFilled);
        setDirty(false);
    }

private:
    CColor colour_;
};

// In a child process: the environment turns GL off before anything starts it.
void openWithout(const char* variable, const char* value, const platform::WindowParent& parent) {
    setenv(variable, value, 1);
    bool ok = false;
    {
        TestProduct product;
        const bool opened = product.editor->open(const_cast<platform::WindowParent*>(&parent));
        CFrame* frame = product.editor->getFrame();
        ok = opened && frame && !dynamic_cast<OGLFrame*>(frame) && dynamic_cast<CGFrame*>(frame) &&
             !product.editor->openGLMode && frame->isOpen();
        product.editor->close();
    }
    std::exit(ok ? 0 : 1);
}

// The render thread draws on change only. One row a change: each is followed by one frame (the
// frame's view lock is held while changing, as every event does); a resize may also expose the
// window, which is drawn again.
TEST_F(GlFrameTest, TheRenderThreadDrawsOneFrameForEachChangeAndNoneWhileHidden) {
    xtest::XftDpi dpi(std::nullopt);
    OGLFrame::setSecondsClockForTesting(&readTestSeconds);
    struct ClockReset {
        ~ClockReset() { OGLFrame::setSecondsClockForTesting(nullptr); }
    } reset;
    testSeconds = 2;
    auto frame =
        std::make_unique<OGLFrame>(CRect(0, 0, 300, 200), &parent, nullptr, false, nullptr, 0);
    OGLRender* view = frame->getRenderView();
    if (!view) GTEST_SKIP() << "no OpenGL frame on this display";
    auto* label = new CTextLabel(CRect(10, 10, 110, 40), "label");
    auto* edit = new CTextEdit(CRect(100, 100, 200, 130), nullptr, 1, "");
    {
        std::lock_guard guard(frame->getViewLock());
        frame->addView(label);
        frame->addView(edit);
    }
    // Settled, then many idle cycles without a frame.
    const auto quiet = [&](const char* after) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(pumpUntil(testsupport::renderSettled(*view)));
        const std::uint64_t frames = view->framesDrawn();
        const std::uint64_t cycles = view->idleCycles();
        ASSERT_TRUE(pumpUntil([&] { return view->idleCycles() >= cycles + 30; }));
        EXPECT_EQ(view->framesDrawn(), frames) << "nothing changed: no frame";
    };
    ASSERT_NO_FATAL_FAILURE(quiet("opened"));

    struct Case {
        const char* name;
        std::function<void()> change;
        bool exposes = false;
    };
    const Case cases[] = {
        {"a view invalidated", [&] { label->invalid(); }},
        {"a label's text", [&] { label->setText("other"); }},
        {"the frame resized", [&] { frame->setSize(320, 210); }, true},
        {"the entry field opened", [&] { frame->setFocusView(edit); }},
        {"the caret blinks on", [&] { testSeconds = 3; }},
        {"the caret blinks off", [&] { testSeconds = 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = view->framesDrawn();
        {
            std::lock_guard guard(frame->getViewLock());
            c.change();
        }
        ASSERT_TRUE(pumpUntil([&] { return view->framesDrawn() > before; }));
        ASSERT_NO_FATAL_FAILURE(quiet(c.name));
        if (c.exposes)
            EXPECT_LE(view->framesDrawn(), before + 2);
        else
            EXPECT_EQ(view->framesDrawn(), before + 1);
    }
    // The caret's second changes, its phase does not: the picture is the same.
    {
        const std::uint64_t before = view->framesDrawn();
        testSeconds = 6;
        ASSERT_NO_FATAL_FAILURE(quiet("the same caret phase"));
        EXPECT_EQ(view->framesDrawn(), before);
    }

    // The host hides the window by unmapping its own: nothing is drawn, the idle goes on.
    hostWindow->hide();
    host->flush();
    ASSERT_TRUE(pumpUntil([&] { return !view->isViewable(); }));
    const std::uint64_t hiddenFrames = view->framesDrawn();
    {
        std::lock_guard guard(frame->getViewLock());
        label->setText("hidden");
        label->invalid();
    }
    testSeconds = 7;
    const std::uint64_t cycles = view->idleCycles();
    ASSERT_TRUE(pumpUntil([&] { return view->idleCycles() >= cycles + 30; }));
    EXPECT_EQ(view->framesDrawn(), hiddenFrames) << "hidden: nothing drawn";

    // Shown again: the window's picture is drawn whole once.
    hostWindow->show();
    host->flush();
    ASSERT_TRUE(pumpUntil([&] { return view->isViewable(); }));
    ASSERT_NO_FATAL_FAILURE(quiet("shown again"));
    EXPECT_GT(view->framesDrawn(), hiddenFrames);
    {
        std::lock_guard guard(frame->getViewLock());
        frame->setFocusView(nullptr);
    }
}

TEST_F(GlFrameTest, WithoutAUsableGlTheEditorOpensWithTheKitFrame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(openWithout("MESA_GL_VERSION_OVERRIDE", "1.5", parent),
                ::testing::ExitedWithCode(0), "")
        << "GL 1.5";
}

TEST_F(GlFrameTest, APictureOfTheFrameworkEditorDrawnByTheRenderThread) {
    testsupport::GlFrameCapture capture;
    ClosingProduct product;
    // Kit controls of the framework editor's own kinds, a colour field and a text.
    product.editor->buildViews = [&](TestEditor& e, CFrame& frame) {
        frame.setBackgroundColor(CColor(3, 3, 3, 255));
        frame.addView(new COnOffButton(CRect(100, 100, 180, 140), &e, kSwitch, nullptr));
        auto* label = new CTextLabel(CRect(100, 160, 400, 190), "OpenGL frame");
        label->setFontColor(CColor(255, 255, 255, 255));
        label->setBackColor(CColor(22, 46, 64, 255));
        frame.addView(label);
        frame.addView(new ColourField(CRect(420, 100, 620, 300), CColor(200, 60, 40, 255)));
        frame.addView(new CTextEdit(CRect(100, 220, 300, 250), &e, kLevel, "entry"));
    };
    ASSERT_TRUE(product.editor->open(&parent));
    auto* frame = dynamic_cast<OGLFrame*>(product.editor->getFrame());
    if (!frame) GTEST_SKIP() << "no OpenGL frame on this display";
    const auto idle = [&] { product.idleCycle(); };
    ASSERT_TRUE(pumpUntil([&] { return !product.editor->layoutDirty.load(); }, idle));
    ASSERT_TRUE(pumpUntil(testsupport::renderSettled(*frame->getRenderView()), idle));
    std::unique_ptr<CDIB> shot = capture.picture();
    ASSERT_NE(shot, nullptr);
    const std::string path = logDir() + "/" + xtest::failurePngName("gl-editor");
    EXPECT_TRUE(writePng(*shot, path)) << path;
    // The layout's background (3, 3, 3) and something drawn over it.
    int other = 0;
    for (int y = 0; y < shot->getHeight(); y += 4)
        for (int x = 0; x < shot->getWidth(); x += 4) {
            const std::uint8_t* p = pixelAt(*shot, x, y);
            if (p[0] > 40 || p[1] > 40 || p[2] > 40) ++other;
        }
    EXPECT_GT(other, 100) << path;
    // The label's white text on its dark blue ground.
    int ink = 0;
    for (int y = 160; y < 190; ++y)
        for (int x = 100; x < 400; ++x) {
            const std::uint8_t* p = pixelAt(*shot, x, y);
            if (p[0] > 150 && p[1] > 150 && p[2] > 150) ++ink;
        }
    EXPECT_GT(ink, 40) << path;
}

}  // namespace
}  // namespace qoredtest
