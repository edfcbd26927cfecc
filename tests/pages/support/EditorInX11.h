#pragma once
// A product's editor opened in a real X11 window, drawn by the kit or through OpenGL (the test's
// parameter): the host window, the GUI thread's pump, and the pictures of the screen the X11
// tests of either product take.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LayoutViews.h"
#include "PageEditorAccess.h"
#include "core/GlobalPreferences.h"
#include "editor/OGLFrame.h"
#include "editor/OpenGLView.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CFrame.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "support/GlFrameCapture.h"
#include "support/HostWindow.h"
#include "support/XTestSupport.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

namespace pagestest {

struct DrawingPath {
    const char* name;
    bool openGL;
};

// The two drawing paths every X11 editor test runs on, and their names as test names.
inline auto drawingPaths() {
    return ::testing::Values(DrawingPath{"software", false}, DrawingPath{"opengl", true});
}
inline std::string drawingPathName(const ::testing::TestParamInfo<DrawingPath>& info) {
    return info.param.name;
}

// EditorTestT is the product's editor fixture (ProductEditorTest<...>). The pictures are named
// "<prefix>-<path>-<what>.png" in the build's screenshots folder; "<prefix>-empty.png" is the
// window before the editor opens.
template <class EditorTestT>
class EditorInX11 : public EditorTestT, public ::testing::WithParamInterface<DrawingPath> {
protected:
    static constexpr int kHostX = 20;
    static constexpr int kHostY = 20;
    static constexpr int kWidth = 1184;
    static constexpr int kHeight = 828 + 112;  // with the keyboard strip

    void beforeEditor() override {
        GlobalPreferences::writeRegistryStringAt(QorEd::kOpenGLKey, QorEd::kOpenGLValue,
                                                 GetParam().openGL ? "false" : "true");
    }

    // Opens the host window titled `title`, pictures it empty, opens the editor into it and
    // waits until it has settled. Call under ASSERT_NO_FATAL_FAILURE.
    void openInWindow(const char* title, const std::string& prefix) {
        platform::setConnectionFactory(nullptr);
        opened = xtest::openHostWindow({kHostX, kHostY, kWidth, kHeight}, title);
        ASSERT_NE(opened.window, nullptr);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        failure.watch(opened.window->id());

        std::filesystem::create_directories(folder);
        picturePrefix = folder + "/" + prefix;
        parent.window = opened.window->id();
        parent.loop = &loop;
        ASSERT_TRUE(xtest::writeScreenPng(display, area, picturePrefix + "-empty.png"));

        ASSERT_TRUE(this->editor->open(&parent));
        ASSERT_NE(this->editor->getFrame(), nullptr);
        EXPECT_EQ(dynamic_cast<OGLFrame*>(this->editor->getFrame()) != nullptr,
                  GetParam().openGL);
        ASSERT_TRUE(settle());
    }

    // The GUI thread: the frame's connection, the host's, and the editor's idle cycle.
    bool pumpUntil(const std::function<bool()>& done) {
        return xtest::waitUntil(done, [&] {
            loop.runOnce(20);
            opened.connection->dispatch();
            this->idleCycle();
        });
    }
    bool settle() {
        // A few GUI cycles after the last change and, through OpenGL, the render thread has run
        // a whole cycle since the layout came clean and has swapped a frame holding every change
        // made until then (it draws only on change), however late it runs on a busy machine.
        int cycles = 0;
        std::function<bool()> drawn;
        return pumpUntil([&] {
            if (PageEditorTestAccess::layoutDirty(*this->editor)) {
                drawn = nullptr;
                return false;
            }
            if (++cycles <= 12) return false;
            if (!GetParam().openGL) return true;
            auto* frame = dynamic_cast<OGLFrame*>(this->editor->getFrame());
            if (!frame || !frame->getRenderView()) return false;
            if (!drawn) drawn = testsupport::renderSettled(*frame->getRenderView());
            return drawn();
        });
    }

    void showPages(std::int32_t tag, int number) {
        showPagesIn(this->editor->getFrame(), tag, number);
    }
    void command(std::int32_t tag, float value) {
        CTagUpdate update(tag, value);
        this->editor->valueChanged(&update);
    }

    // Pictures the screen as `what` once settled; with `inspect`, hands it the picture too.
    void shoot(const std::string& what,
               const std::function<void(const CDIB&)>& inspect = nullptr) {
        ASSERT_TRUE(settle()) << what;
        const std::string path = picturePrefix + "-" + GetParam().name + "-" + what + ".png";
        std::unique_ptr<CDIB> screen;
        if (inspect) {
            screen = xtest::screenPicture(display, area);
            ASSERT_NE(screen, nullptr) << what;
        }
        ASSERT_TRUE(xtest::writeScreenPng(display, area, path)) << path;
        written.push_back(path);
        if (inspect) inspect(*screen);
    }

    // Closes the editor and checks that no two pictures are the same and none is the empty
    // window.
    void closeAndComparePictures() {
        this->editor->close();
        XCloseDisplay(display);
        display = nullptr;

        // No two pictures are the same, and none is the empty window.
        xtest::expectDistinctPictures(picturePrefix + "-empty.png", written);
        failure.writeIfFailed();
    }

    void TearDown() override {
        if (display) XCloseDisplay(display);
        display = nullptr;
        EditorTestT::TearDown();
    }

    const std::string folder = QV_SCREENSHOT_DIR;
    const xtest::ScreenRect area{kHostX, kHostY, kWidth, kHeight};
    xtest::HostWindow opened;
    Display* display = nullptr;
    xtest::FailurePicture failure;
    platform::EventLoop loop;
    platform::WindowParent parent;
    std::string picturePrefix;
    std::vector<std::string> written;
};

}  // namespace pagestest
