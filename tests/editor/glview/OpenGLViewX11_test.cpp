// The OpenGL view on GLX: a frame's window on the test display (Mesa's software renderer under
// Xvfb in the test run), frames drawn by the render thread and read back before the swap, and
// the refusal of an OpenGL 1.x context.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "editor/CDIB.h"
#include "editor/OGLFrame.h"
#include "editor/OpenGLView.h"
#include "editor/PngWriter.h"
#include "kit/gui/CFrame.h"
#include "platform/GlSurface.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "support/OpenGLViewTesting.h"
#include "support/TestEnvironment.h"

extern char** environ;

namespace {

using testsupport::CountingGlView;
using testsupport::eventually;

// Why GL views cannot be tried here; empty when they can. The surface that finds out stays
// open until the process ends: it keeps the GL driver loaded, so that what the driver keeps for
// the life of a thread that drew is reported (and suppressed) under the driver's name instead
// of addresses of an unloaded library.
std::string whyNoGlx() {
    if (std::getenv("DISPLAY") == nullptr) return "no X display ($DISPLAY)";
    static platform::GlSurface* keeper = nullptr;
    if (keeper == nullptr) {
        auto surface = platform::createGlxSurface();
        if (!surface->open()) return "the display has no GLX 1.3";
        if (!surface->chooseConfig(0))
            return "the display has no double-buffered RGB configuration";
        keeper = surface.release();
    }
    return "";
}

// A frame with its own top-level window on the display.
struct WindowFrame {
    WindowFrame() {
        parent.loop = &loop;
        parent.title = "OpenGL view test";
        frame = std::make_unique<CFrame>(CRect(0, 0, 160, 120), &parent, nullptr);
    }
    platform::EventLoop loop;
    platform::WindowParent parent;
    std::unique_ptr<CFrame> frame;
};

std::string picturePath(const std::string& name) {
    const char* dir = std::getenv("QV_LOG_DIR");
    return std::string(dir && *dir ? dir : ::testing::TempDir().c_str()) + "/" + name;
}

TEST(X11OpenGLView, TheRenderThreadDrawsFramesIntoItsWindow) {
    if (const std::string why = whyNoGlx(); !why.empty()) GTEST_SKIP() << why;
    WindowFrame window;
    ASSERT_TRUE(window.frame->isOpen());

    constexpr int kWidth = 120;
    constexpr int kHeight = 80;
    auto* view = new CountingGlView(CRect(20, 10, 20 + kWidth, 10 + kHeight));
    view->onRender = [] {
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // A quarter in another colour, so the picture is not one flat colour by chance.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, kWidth / 2, kHeight / 2);  // bottom left
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    };
    std::mutex pictureLock;
    std::vector<unsigned char> picture;  // RGBA, bottom row first
    std::atomic<int> read{0};
    OpenGLView::setBeforeSwapHook([&](OpenGLView&) {
        std::vector<unsigned char> pixels(std::size_t(kWidth) * kHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::lock_guard guard(pictureLock);
        picture = std::move(pixels);
        ++read;
    });
    window.frame->addView(view);
    EXPECT_TRUE(view->contextReady);
    EXPECT_TRUE(view->hasRenderThread());
    EXPECT_EQ(view->inits.load(), 1);
    // Nothing changes after the first frame: it is the only one (an exposure may add one).
    const bool framesDrawn = eventually([&] { return read.load() >= 1; });
    window.frame->removeView(view, true);
    OpenGLView::setBeforeSwapHook(nullptr);
    ASSERT_TRUE(framesDrawn) << "the render thread drew " << read.load() << " frames";

    std::lock_guard guard(pictureLock);
    auto at = [&](int x, int y) {  // y from the top
        return &picture[(std::size_t(kHeight - 1 - y) * kWidth + x) * 4];
    };
    auto near = [](const unsigned char* p, int r, int g, int b) {
        return std::abs(p[0] - r) <= 1 && std::abs(p[1] - g) <= 1 && std::abs(p[2] - b) <= 1;
    };
    const bool right = near(at(90, 20), 51, 102, 153) && near(at(20, 60), 255, 0, 0) &&
                       near(at(90, 60), 51, 102, 153) && near(at(0, kHeight - 1), 255, 0, 0);
    if (!right) {
        CDIB image(kWidth, kHeight, true);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char* p = at(x, y);
                image.setPixel(
                    x, y,
                    0xff000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
            }
        }
        const std::string path = picturePath("glview-frame.png");
        writePng(image, path);
        ADD_FAILURE() << "the frame read back is not the one drawn; picture: " << path;
    }
}

// The editor's OpenGL frame where the GL is a software rasteriser: the kit's software frame
// unless the rasteriser is allowed, on scripted surfaces and on the display's own GL (Mesa's
// llvmpipe under Xvfb).
TEST(X11OpenGLFrameChoice, ASoftwareRasteriserGivesTheSoftwareFrameUnlessAllowed) {
    if (const std::string why = whyNoGlx(); !why.empty()) GTEST_SKIP() << why;
    using Policy = platform::SoftwareRasteriserPolicy;
    platform::EventLoop loop;
    platform::WindowParent parent;
    parent.loop = &loop;
    parent.title = "OpenGL frame choice test";
    auto made = [&](Policy policy) {
        platform::setSoftwareRasteriserPolicy(policy);
        CFrame* frame = createOglFrame(nullptr, CRect(0, 0, 160, 120), &parent, false);
        const bool gl = dynamic_cast<OGLFrame*>(frame) != nullptr;
        const bool open = frame->isOpen();
        delete frame;
        platform::setSoftwareRasteriserPolicy(Policy::FromEnvironment);
        EXPECT_TRUE(open);
        return gl;
    };
    {
        platform::ScriptedGl::Script script;
        script.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
        testsupport::ScriptedGlScope scripted(script);
        EXPECT_FALSE(made(Policy::Refuse));
        EXPECT_TRUE(made(Policy::Allow));
        EXPECT_EQ(scripted.gl->faults(), std::vector<std::string>{});
    }
    {
        testsupport::ScriptedGlScope scripted;  // a hardware renderer's name
        EXPECT_TRUE(made(Policy::Refuse));
    }
    // The display's own GL: refused only when it is a software rasteriser.
    std::string renderer;
    {
        WindowFrame window;
        auto surface = platform::createGlxSurface();
        ASSERT_TRUE(surface->open() && surface->chooseConfig(0));
        ASSERT_TRUE(surface->createWindow(window.frame->getSystemWindow(), {0, 0, 10, 10}));
        ASSERT_TRUE(surface->createContext() && surface->makeCurrent());
        renderer = surface->glRenderer();
        surface->releaseCurrent();
    }
    EXPECT_EQ(made(Policy::Refuse), !platform::isSoftwareRasteriser(renderer.c_str())) << renderer;
    EXPECT_TRUE(made(Policy::Allow)) << renderer;
}

// The frame's window goes first when a frame is destroyed with the view in it (and the GL
// window with it, on the server): the teardown that follows must neither hang nor end the
// process.
TEST(X11OpenGLView, AFrameDestroyedWithTheViewInItTearsDownAfterItsWindow) {
    if (const std::string why = whyNoGlx(); !why.empty()) GTEST_SKIP() << why;
    auto window = std::make_unique<WindowFrame>();
    ASSERT_TRUE(window->frame->isOpen());
    auto* view = new CountingGlView(CRect(0, 0, 100, 80));
    view->onRender = [view] { view->requestFrame(); };  // frames keep coming
    window->frame->addView(view);
    ASSERT_TRUE(view->contextReady);
    ASSERT_TRUE(eventually([&] { return view->renders.load() >= 2; }));
    window.reset();
    SUCCEED();
}

// Runs alone in a child process whose Mesa answers OpenGL 1.5 (the variable must be set before
// the driver loads): see the next test.
TEST(X11OpenGLViewChild, DISABLED_AnOpenGlOneContextIsRefused) {
    const char* forced = std::getenv("MESA_GL_VERSION_OVERRIDE");
    ASSERT_TRUE(forced && std::strcmp(forced, "1.5") == 0) << "run by the test below only";
    WindowFrame window;
    ASSERT_TRUE(window.frame->isOpen());
    {
        // The driver does answer 1.5 here: the refusal below is the version's.
        auto surface = platform::createGlxSurface();
        ASSERT_TRUE(surface->open() && surface->chooseConfig(0));
        ASSERT_TRUE(surface->createWindow(window.frame->getSystemWindow(), {0, 0, 10, 10}));
        ASSERT_TRUE(surface->createContext() && surface->makeCurrent());
        const std::string version = surface->glVersion();
        surface->releaseCurrent();
        ASSERT_EQ(version.rfind("1.5", 0), 0u) << version;
    }
    auto* view = new CountingGlView(CRect(0, 0, 100, 80));
    window.frame->addView(view);
    EXPECT_FALSE(view->contextReady);
    EXPECT_FALSE(view->hasRenderThread());
    EXPECT_FALSE(view->hasSurface());
    EXPECT_EQ(view->inits.load(), 0);
    window.frame->removeView(view, true);
}

TEST(X11OpenGLView, AnOpenGlOneContextIsRefused) {
    if (const std::string why = whyNoGlx(); !why.empty()) GTEST_SKIP() << why;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "MESA_GL_VERSION_OVERRIDE=", 25) != 0) env.emplace_back(*e);
    }
    env.emplace_back("MESA_GL_VERSION_OVERRIDE=1.5");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=X11OpenGLViewChild.DISABLED_AnOpenGlOneContextIsRefused";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's test failed (its output is above)";
}

}  // namespace
