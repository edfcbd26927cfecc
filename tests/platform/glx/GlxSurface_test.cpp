// The GLX surface: the pieces that need no display, and the whole path on a real display
// (Mesa's software renderer under Xvfb in the test run).

#include <gtest/gtest.h>

#include "platform/GlSurface.h"
#include "support/XftDpi.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <GL/gl.h>
// clang-format on

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

TEST(GlxPieces, ExtensionsMatchWholeWordsOnly) {
    struct Case {
        const char* list;
        const char* name;
        bool listed;
    };
    const Case cases[] = {
        {"GLX_ARB_multisample GLX_EXT_swap_control GLX_SGI_make_current_read",
         "GLX_EXT_swap_control", true},
        {"GLX_EXT_swap_control", "GLX_EXT_swap_control", true},
        {"  GLX_EXT_swap_control  ", "GLX_EXT_swap_control", true},
        {"GLX_EXT_swap_control_tear", "GLX_EXT_swap_control", false},
        {"GLX_XEXT_swap_control", "GLX_EXT_swap_control", false},
        {"GLX_MESA_swap_control", "GLX_EXT_swap_control", false},
        {"", "GLX_EXT_swap_control", false},
        {nullptr, "GLX_EXT_swap_control", false},
        {"GLX_EXT_swap_control", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::extensionListed(c.list, c.name), c.listed)
            << "list \"" << (c.list ? c.list : "(null)") << "\" name \"" << c.name << "\"";
    }
}

TEST(GlxPieces, WindowScaleIsXftDpiOver96) {
    struct Case {
        const char* resources;
        double scale;
    };
    const Case cases[] = {
        {nullptr, 1.0},
        {"", 1.0},
        {"Xft.dpi:\t144\n", 1.5},
        {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2.0},
        {"Xft.dpi: 120", 1.25},  // no final newline
        {"*dpi:\t144\n", 1.5},   // a wildcard reaches Xft.dpi as in the resource manager
        {"Xft.dpi:\tlarge\n", 1.0},
        {"Xft.dpi:\t0\n", 1.0},
        {"Xft.dpi:\t-96\n", 1.0},
        {"Xft.dpi:\t144x\n", 1.0},
        {"Xcursor.size:\t48\n", 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(platform::windowScaleFromResources(c.resources), c.scale)
            << (c.resources ? c.resources : "(null)");
    }
}

TEST(GlxPieces, VersionTwoOrLaterIsAccepted) {
    struct Case {
        const char* version;
        bool accepted;
    };
    const Case cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", true},
        {"2.1 Mesa", true},
        {"2.0", true},
        {"10.0", true},
        {"1.5 Mesa 22.3.6", false},
        {"1.1", false},
        {"0.9", false},
        {"", false},
        {nullptr, false},
        {"OpenGL ES 3.2", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::glVersionAtLeast2(c.version), c.accepted)
            << (c.version ? c.version : "(null)");
    }
}

// A parent window of the test's own on $DISPLAY, and a GLX surface; skips when either cannot
// be had.
class X11GlxSurface : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) GTEST_SKIP() << "no X display ($DISPLAY)";
        surface_ = platform::createGlxSurface();
        if (!surface_->open()) GTEST_SKIP() << "the display has no GLX 1.3";
        parent_ =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 150, 0, 0, 0);
        XSync(display_, False);
    }

    void TearDown() override {
        surface_.reset();
        if (display_ != nullptr) {
            if (parent_ != 0) XDestroyWindow(display_, parent_);
            XCloseDisplay(display_);
        }
    }

    // The GL window: the parent's one child.
    ::Window glWindow() {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        ::Window child = 0;
        if (XQueryTree(display_, parent_, &root, &parent, &children, &count) && count == 1)
            child = children[0];
        if (children) XFree(children);
        return child;
    }

    platform::WindowRect geometry(::Window window) {
        ::Window root = 0;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        XGetGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth);
        return {x, y, int(width), int(height)};
    }

    Display* display_ = nullptr;
    ::Window parent_ = 0;
    std::unique_ptr<platform::GlSurface> surface_;
};

TEST_F(X11GlxSurface, MakesAChildWindowAndAContextThatDraws) {
    ASSERT_TRUE(surface_->chooseConfig(0));
    ASSERT_TRUE(surface_->createWindow(parent_, {10, 20, 64, 48}));
    ASSERT_TRUE(surface_->createContext());
    ASSERT_TRUE(surface_->makeCurrent());
    EXPECT_TRUE(platform::glVersionAtLeast2(surface_->glVersion().c_str()))
        << surface_->glVersion();

    const ::Window window = glWindow();
    ASSERT_NE(window, 0u) << "the GL window is not the parent's child";
    const platform::WindowRect at = geometry(window);
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(at.y, 20);
    EXPECT_EQ(at.width, 64);
    EXPECT_EQ(at.height, 48);
    // No client selects input on it: pointer and keys reach the parent (the frame's window). The
    // surface hears only of its exposures and its own mapping.
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display_, window, &attributes));
    EXPECT_EQ(attributes.all_event_masks, ExposureMask | StructureNotifyMask);
    EXPECT_EQ(attributes.map_state == IsUnmapped, false);

    glViewport(0, 0, 64, 48);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_NEAR(pixel[0], 51, 1);
    EXPECT_NEAR(pixel[1], 102, 1);
    EXPECT_NEAR(pixel[2], 153, 1);
    if (surface_->hasSwapControl()) surface_->setSwapInterval(1);
    surface_->swapBuffers();
    surface_->releaseCurrent();

    surface_->setWindowRect({5, 6, 32, 0});
    XSync(display_, False);
    const platform::WindowRect moved = geometry(window);
    EXPECT_EQ(moved.x, 5);
    EXPECT_EQ(moved.y, 6);
    EXPECT_EQ(moved.width, 32);
    EXPECT_EQ(moved.height, 1);  // no zero-sized X window

    surface_.reset();
    XSync(display_, False);
    EXPECT_EQ(glWindow(), 0u) << "the GL window outlived its surface";
}

// Whether the GL window can be seen follows the mapping of every window above it, also after
// it moved under another parent; being shown again counts as an exposure (its picture is gone).
TEST_F(X11GlxSurface, TheWindowStateFollowsTheMappingOfEveryWindowAboveIt) {
    ASSERT_TRUE(surface_->chooseConfig(0));
    ASSERT_TRUE(surface_->createWindow(parent_, {0, 0, 64, 48}));
    // Polls the surface until its window's viewability is `viewable`; answers whether it was
    // exposed meanwhile.
    const auto until = [&](bool viewable, bool& exposed) {
        exposed = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            const platform::GlSurface::WindowState state = surface_->pollWindowState();
            exposed = exposed || state.exposed;
            if (state.viewable == viewable) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    bool exposed = false;
    EXPECT_FALSE(surface_->pollWindowState().viewable) << "the parent is not mapped yet";
    XMapWindow(display_, parent_);
    XSync(display_, False);
    ASSERT_TRUE(until(true, exposed));
    EXPECT_TRUE(exposed);

    // Moved into a window of its own that is mapped: still viewable; that window unmapped: not.
    const ::Window outer =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 300, 200, 0, 0, 0);
    XMapWindow(display_, outer);
    XReparentWindow(display_, parent_, outer, 0, 0);
    XMapWindow(display_, parent_);
    XSync(display_, False);
    ASSERT_TRUE(until(true, exposed));
    XUnmapWindow(display_, outer);
    XSync(display_, False);
    ASSERT_TRUE(until(false, exposed));
    XMapWindow(display_, outer);
    XSync(display_, False);
    ASSERT_TRUE(until(true, exposed));
    EXPECT_TRUE(exposed) << "shown again: drawn again";
    surface_.reset();
    XDestroyWindow(display_, outer);
    parent_ = 0;  // went with outer
    XSync(display_, False);
}

TEST_F(X11GlxSurface, RefusesAWindowWithoutAParentOrAConfiguration) {
    EXPECT_FALSE(surface_->createWindow(parent_, {0, 0, 10, 10})) << "no configuration yet";
    ASSERT_TRUE(surface_->chooseConfig(0));
    EXPECT_FALSE(surface_->createWindow(0, {0, 0, 10, 10}));
    // A parent that no longer exists: the server's error is the surface's answer, not the end
    // of the process.
    ::Window gone = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 5, 5, 0, 0, 0);
    XDestroyWindow(display_, gone);
    XSync(display_, False);
    EXPECT_FALSE(surface_->createWindow(gone, {0, 0, 10, 10}));
    EXPECT_FALSE(surface_->makeCurrent());
    EXPECT_TRUE(surface_->createWindow(parent_, {0, 0, 10, 10}));
}

TEST_F(X11GlxSurface, OutlivesItsParentWindow) {
    ASSERT_TRUE(surface_->chooseConfig(0));
    ASSERT_TRUE(surface_->createWindow(parent_, {0, 0, 30, 30}));
    ASSERT_TRUE(surface_->createContext());
    // The frame's window goes first (and the GL window with it, on the server).
    XDestroyWindow(display_, parent_);
    XSync(display_, False);
    parent_ = 0;
    surface_->setWindowRect({1, 1, 20, 20});
    surface_.reset();  // destroying what the server already destroyed must not end the process
    SUCCEED();
}

TEST_F(X11GlxSurface, AMultisampledConfigurationIsOnlyWhatExists) {
    // No renderer offers 64 samples a pixel: the view asks again without.
    EXPECT_FALSE(surface_->chooseConfig(64));
    EXPECT_FALSE(surface_->createWindow(parent_, {0, 0, 10, 10}))
        << "a refused choice is forgotten";
    EXPECT_TRUE(surface_->chooseConfig(0));
}

// The display's Xft.dpi, read when the surface opens.
TEST_F(X11GlxSurface, WindowScaleComesFromTheDisplaysResources) {
    bool opened = false;
    double scale = 0.0;
    {
        const xtest::XftDpi dpi(144);
        auto scaled = platform::createGlxSurface();
        opened = scaled->open();
        scale = scaled->windowScale();
    }
    ASSERT_TRUE(opened);
    EXPECT_DOUBLE_EQ(scale, 1.5);
}

}  // namespace
